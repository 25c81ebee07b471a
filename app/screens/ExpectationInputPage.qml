import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill

// The home screen: the clearance the pilot expects, and the SimBrief import.
Page {
    id: page
    objectName: "expectationInputPage"

    property ScreenContext context
    readonly property bool dark: context ? context.darkMode : false
    readonly property alias state: pageState

    ExpectationInputPageState {
        id: pageState
        onTransientMessage: (text, durationMs) => TransientMessages.show(text, durationMs)
    }

    background: Rectangle {
        color: Themes.pageBackground(page.dark)
        Behavior on color { ColorAnimation { duration: Themes.changeDuration } }
    }

    header: TopBar {
        dark: page.dark
        RowLayout {
            anchors.fill: parent
            Item { Layout.fillWidth: true }
            ThemeButton {
                dark: page.dark
                onClicked: page.context.toggleDarkMode()
            }
        }
    }

    // Holds the focus when it has left every control.
    Item {
        id: spareFocusItem
        objectName: "spareFocus"
        Component.onCompleted: pageState.spareFocus.item = spareFocusItem
    }

    Flickable {
        id: body
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // A tap on the body outside any control takes the focus away.
        MouseArea {
            objectName: "bodyBackground"
            width: body.width
            height: Math.max(body.height, body.contentHeight)
            onPressed: pageState.spareFocus.requestFocus()
        }

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16

            RowLayout {
                id: cardRow
                Layout.fillWidth: true
                spacing: 16

                Card {
                    objectName: "welcomeCard"
                    dark: page.dark
                    Layout.preferredWidth: (content.width - cardRow.spacing) * 3 / 5
                    Layout.fillHeight: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 8
                        Label {
                            text: "Welcome to Skyquill!"
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Just an easy tool for writing down IFR clearances without a pen."
                            font.pixelSize: 16
                            wrapMode: Text.Wrap
                        }
                        Item { Layout.fillHeight: true }
                    }
                }

                Card {
                    id: importCard
                    dark: page.dark
                    Layout.preferredWidth: (content.width - cardRow.spacing) * 2 / 5
                    Layout.fillHeight: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 8
                        Label {
                            text: "SimBrief Import"
                            font.pixelSize: 18
                            font.bold: true
                        }
                        OutlinedTextField {
                            objectName: "simbriefIdField"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            label: "SimBrief Pilot ID"
                            labelBackground: Themes.cardColor(page.dark)
                            holder: pageState.simbriefId
                        }
                        RowLayout {
                            spacing: 0
                            CheckBox {
                                id: saveIdBox
                                objectName: "saveSimbriefIdBox"
                                Accessible.name: "Save SimBrief ID"
                                onClicked: pageState.saveSimbriefIdClicked(checked)
                                Binding on checked { value: pageState.saveSimbriefId }
                            }
                            Label { text: "Save SimBrief ID" }
                        }
                        Button {
                            objectName: "loadSimbriefButton"
                            Layout.fillWidth: true
                            text: "Load SimBrief Data"
                            font.capitalization: Font.MixedCase
                            Accessible.name: text
                            highlighted: true
                            onClicked: pageState.loadSimbriefDataPressed()
                        }
                    }
                }
            }

            Card {
                dark: page.dark
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 16
                    Label {
                        text: "Expected Clearance"
                        font.pixelSize: 22
                        font.bold: true
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Enter your expected clearance information below (Or use the SimBrief import). Use the listening page or skip to the readback page."
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    ClearanceTextField {
                        objectName: "clearanceLimitField"
                        label: "Clearance Limit"
                        labelBackground: Themes.cardColor(page.dark)
                        holder: pageState.clearanceLimit
                        focusHolder: pageState.clearanceLimitFocus
                        nextFocusHolder: pageState.routeFocus
                        rules: [AlphanumericInputFormatter {}]
                    }
                    ClearanceTextField {
                        objectName: "routeField"
                        label: "Route/Sid"
                        labelBackground: Themes.cardColor(page.dark)
                        holder: pageState.route
                        focusHolder: pageState.routeFocus
                        nextFocusHolder: pageState.altitudeFocus
                        rules: [AlphanumericInputFormatter {}]
                    }
                    ClearanceTextField {
                        objectName: "altitudeField"
                        label: "Altitude"
                        labelBackground: Themes.cardColor(page.dark)
                        holder: pageState.altitude
                        focusHolder: pageState.altitudeFocus
                        nextFocusHolder: pageState.frequencyFocus
                    }
                    ClearanceTextField {
                        objectName: "frequencyField"
                        label: "Departure Frequency"
                        labelBackground: Themes.cardColor(page.dark)
                        holder: pageState.frequency
                        focusHolder: pageState.frequencyFocus
                        nextFocusHolder: pageState.spareFocus
                        rules: [FrequencyInputFormatter {}]
                    }
                    Button {
                        objectName: "nextButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Next"
                        font.capitalization: Font.MixedCase
                        Accessible.name: text
                        highlighted: true
                        onClicked: page.navigateToComparisonPage()
                    }
                    Button {
                        objectName: "skipToEndButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Skip to end"
                        font.capitalization: Font.MixedCase
                        Accessible.name: text
                        flat: true
                        onClicked: page.skipReadback()
                    }
                }
            }
        }
    }

    // Opened by address rather than by type: the summary's home button opens
    // this screen again, and QML types may not depend on each other in a circle.
    function navigateToComparisonPage() {
        StackView.view.push(Qt.resolvedUrl("ComparisonPage.qml"),
                            { expected: pageState.clearance(), context: page.context })
    }
    function skipReadback() {
        StackView.view.push(Qt.resolvedUrl("FinalClearanceDisplay.qml"),
                            { clearance: pageState.clearance(), context: page.context })
    }
}
