import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill

// The listening screen: the actual clearance typed beside the expected one.
Page {
    id: page
    objectName: "comparisonPage"

    property ScreenContext context
    property var expected
    readonly property bool dark: context ? context.darkMode : false
    readonly property alias state: pageState

    ComparisonPageState {
        id: pageState
        expected: page.expected
    }

    background: Rectangle {
        color: Themes.pageBackground(page.dark)
        Behavior on color { ColorAnimation { duration: Themes.changeDuration } }
    }

    header: TopBar {
        dark: page.dark
        RowLayout {
            anchors.fill: parent
            IconButton {
                objectName: "backButton"
                glyph: "\ue5c4"
                Accessible.name: "Back"
                onClicked: page.StackView.view.pop()
            }
            Item { Layout.fillWidth: true }
            ThemeButton {
                dark: page.dark
                onClicked: page.context.toggleDarkMode()
            }
        }
    }

    Flickable {
        id: body
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16

            Card {
                dark: page.dark
                Layout.fillWidth: true
                Label {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    text: "Use this Page while receiving your clearance.\nThe arrow button copies the expected value. If left empty, expected values are still copied. the arrow buttons are a help for the Brain :)"
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16

                Card {
                    dark: page.dark
                    Layout.preferredWidth: (content.width - 16) / 2
                    Layout.alignment: Qt.AlignTop
                    ColumnLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 16
                        Label { text: "Expected"; font.pixelSize: 22; font.bold: true }
                        MenuSeparator { Layout.fillWidth: true; padding: 0 }
                        ExpectedClearanceField {
                            objectName: "expectedClearanceLimit"
                            label: "Clearance Limit"
                            labelBackground: Themes.cardColor(page.dark)
                            value: pageState.expected.clearanceLimit
                        }
                        ExpectedClearanceField {
                            objectName: "expectedRoute"
                            label: "Route"
                            labelBackground: Themes.cardColor(page.dark)
                            value: pageState.expected.route
                        }
                        ExpectedClearanceField {
                            objectName: "expectedAltitude"
                            label: "Altitude"
                            labelBackground: Themes.cardColor(page.dark)
                            value: pageState.expected.altitude
                        }
                        ExpectedClearanceField {
                            objectName: "expectedFrequency"
                            label: "Frequency"
                            labelBackground: Themes.cardColor(page.dark)
                            value: pageState.expected.frequency
                        }
                    }
                }

                Card {
                    dark: page.dark
                    Layout.preferredWidth: (content.width - 16) / 2
                    Layout.alignment: Qt.AlignTop
                    ColumnLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 16
                        Label { text: "Clearance"; font.pixelSize: 22; font.bold: true }
                        MenuSeparator { Layout.fillWidth: true; padding: 0 }
                        ActualClearanceField {
                            objectName: "actualClearanceLimit"
                            label: "Clearance Limit"
                            labelBackground: Themes.cardColor(page.dark)
                            holder: pageState.clearanceLimit
                            expectedValue: pageState.expected.clearanceLimit
                        }
                        ActualClearanceField {
                            objectName: "actualRoute"
                            label: "Route"
                            labelBackground: Themes.cardColor(page.dark)
                            holder: pageState.route
                            expectedValue: pageState.expected.route
                        }
                        ActualClearanceField {
                            objectName: "actualAltitude"
                            label: "Altitude"
                            labelBackground: Themes.cardColor(page.dark)
                            holder: pageState.altitude
                            focusHolder: pageState.altitudeFocus
                            expectedValue: pageState.expected.altitude
                        }
                        ActualClearanceField {
                            objectName: "actualFrequency"
                            label: "Frequency"
                            labelBackground: Themes.cardColor(page.dark)
                            holder: pageState.frequency
                            expectedValue: pageState.expected.frequency
                            rules: [FrequencyInputFormatter {}]
                        }
                        ActualClearanceField {
                            objectName: "actualSquawk"
                            label: "Transponder (Squawk)"
                            labelBackground: Themes.cardColor(page.dark)
                            holder: pageState.squawk
                            expectedValue: pageState.expected.squawk
                            rules: [SquawkInputFormatter {}]
                        }
                    }
                }
            }

            Button {
                objectName: "proceedButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Proceed to Readback page"
                font.capitalization: Font.MixedCase
                Accessible.name: text
                highlighted: true
                onClicked: page.StackView.view.push(Qt.resolvedUrl("FinalClearanceDisplay.qml"), {
                    clearance: pageState._navigateToFinalClearance(),
                    context: page.context
                })
            }
        }
    }
}
