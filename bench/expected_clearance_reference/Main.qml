import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Skyquill's expected-clearance screen in stock Material controls: the same
// texts, controls, colours and window size. The theme button simply switches
// Material.theme.
ApplicationWindow {
    id: window
    width: 1280
    height: 720
    visible: true
    title: "expected-clearance reference"

    property bool dark: false
    readonly property color cardColor: dark ? "#424242" : "#ffffff"

    Material.theme: dark ? Material.Dark : Material.Light
    color: dark ? "#222222" : "#bfbfbf"

    header: ToolBar {
        implicitHeight: 56
        Material.elevation: 0
        Material.background: window.dark ? "#292929" : "#878787"
        RowLayout {
            anchors.fill: parent
            Item { Layout.fillWidth: true }
            ToolButton {
                text: window.dark ? "\ue51c" : "\ue518"
                font.family: "Skyquill Material Icons"
                font.pixelSize: 24
                onClicked: window.dark = !window.dark
            }
        }
    }

    Flickable {
        id: body
        // The software renderer cannot draw the style's shadow layers: there
        // the cards and buttons go without.
        readonly property int raised: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 1
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16

            RowLayout {
                id: cardRow
                Layout.fillWidth: true
                spacing: 16

                Pane {
                    Layout.preferredWidth: (column.width - cardRow.spacing) * 3 / 5
                    Layout.fillHeight: true
                    padding: 12
                    Material.background: window.cardColor
                    Material.elevation: body.raised
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 8
                        Label { text: "Welcome to Skyquill!"; font.pixelSize: 18; font.bold: true }
                        Label {
                            Layout.fillWidth: true
                            text: "Just an easy tool for writing down IFR clearances without a pen."
                            font.pixelSize: 16
                            wrapMode: Text.Wrap
                        }
                        Item { Layout.fillHeight: true }
                    }
                }

                Pane {
                    Layout.preferredWidth: (column.width - cardRow.spacing) * 2 / 5
                    Layout.fillHeight: true
                    padding: 12
                    Material.background: window.cardColor
                    Material.elevation: body.raised
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 4
                        Label { text: "SimBrief Import"; font.pixelSize: 18; font.bold: true }
                        TextField {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            placeholderText: "SimBrief Pilot ID"
                            font.pixelSize: 16
                        }
                        CheckBox { text: "Save SimBrief ID" }
                        Button {
                            Layout.fillWidth: true
                            text: "Load SimBrief Data"
                            font.capitalization: Font.MixedCase
                            highlighted: true
                            background.layer.enabled: body.raised > 0
                        }
                    }
                }
            }

            Pane {
                Layout.fillWidth: true
                padding: 12
                Material.background: window.cardColor
                Material.elevation: body.raised
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    Label { text: "Expected Clearance"; font.pixelSize: 22; font.bold: true }
                    Label {
                        Layout.fillWidth: true
                        text: "Enter your expected clearance information below (Or use the SimBrief import). Use the listening page or skip to the readback page."
                        font.pixelSize: 16
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: ["Clearance Limit", "Route/Sid", "Altitude", "Departure Frequency"]
                        TextField {
                            required property string modelData
                            Layout.fillWidth: true
                            placeholderText: modelData
                            font.pixelSize: 16
                        }
                    }
                    Button {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Next"
                        font.capitalization: Font.MixedCase
                        highlighted: true
                        background.layer.enabled: body.raised > 0
                    }
                    Button {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: -8
                        text: "Skip to end"
                        font.capitalization: Font.MixedCase
                        flat: true
                    }
                }
            }
        }
    }
}
