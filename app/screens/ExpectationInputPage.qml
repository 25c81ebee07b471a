import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill.Screens
import Skyquill.Widgets

// The home screen: the clearance the pilot expects, and the SimBrief import.
ScreenScaffold {
    id: page
    objectName: "expectationInputPage"

    property ScreenContext context
    readonly property alias screenState: pageState

    ExpectationInputPageState {
        id: pageState
        onMessagePosted: (text, durationMs) => page.context.showMessage(text, durationMs)
    }
    Binding { target: pageState.spareFocus; property: "item"; value: page.spareFocus }

    trailing: [
        KeepOnTopButton {
            kept: page.context ? page.context.keepOnTop : false
            onClicked: page.context.toggleKeepOnTop()
        },
        ThemeButton {
            dark: page.context ? page.context.darkMode : false
            onClicked: page.context.toggleDarkMode()
        }
    ]

    // Side by side from 900 wide, one above the other below.
    readonly property bool narrow: width < 900

    GridLayout {
        id: cardRow
        Layout.fillWidth: true
        columns: page.narrow ? 1 : 2
        columnSpacing: 16
        rowSpacing: 16

        Card {
            objectName: "welcomeCard"
            Layout.preferredWidth: page.narrow ? page.bodyWidth : (page.bodyWidth - cardRow.columnSpacing) * 3 / 5
            Layout.fillHeight: true
            ColumnLayout {
                anchors.fill: parent
                spacing: 8
                Label {
                    objectName: "welcomeHeading"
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
            objectName: "importCard"
            Layout.preferredWidth: page.narrow ? page.bodyWidth : (page.bodyWidth - cardRow.columnSpacing) * 2 / 5
            Layout.fillHeight: true
            ColumnLayout {
                anchors.fill: parent
                spacing: 4
                Label {
                    objectName: "importHeading"
                    text: "SimBrief Import"
                    font.pixelSize: 18
                    font.bold: true
                }
                OutlinedTextField {
                    objectName: "simbriefIdField"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    label: "SimBrief Pilot ID"
                    holder: pageState.simbriefId
                }
                RowLayout {
                    spacing: 0
                    TickBox {
                        id: saveIdBox
                        objectName: "saveSimbriefIdBox"
                        verticalPadding: 8
                        Accessible.name: "Save SimBrief ID"
                        onClicked: pageState.saveSimbriefId = checked
                        Binding on checked { value: pageState.saveSimbriefId }
                    }
                    Label { text: "Save SimBrief ID" }
                }
                RaisedButton {
                    objectName: "loadSimbriefButton"
                    Layout.fillWidth: true
                    text: "Load SimBrief Data"
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    highlighted: true
                    onClicked: pageState.importFlightPlan()
                }
            }
        }
    }

    Card {
        Layout.fillWidth: true
        ColumnLayout {
            anchors.fill: parent
            // Tight enough for the whole screen to fit the client area of
            // a 1280 x 720 window on Windows too (1264 x 681 with the frame
            // of Windows 10 and 11, 1272 x 693 under Wine).
            spacing: 2
            Label {
                objectName: "expectedClearanceHeading"
                text: "Expected Clearance"
                font.pixelSize: 22
                font.bold: true
            }
            Label {
                objectName: "expectedClearanceParagraph"
                Layout.fillWidth: true
                text: "Enter your expected clearance information below (Or use the SimBrief import). Use the listening page or skip to the readback page."
                font.pixelSize: 16
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            OutlinedTextField {
                Layout.fillWidth: true
                // Room for the floating label's strip below the paragraph.
                Layout.topMargin: 1
                objectName: "clearanceLimitField"
                label: "Clearance Limit"
                holder: pageState.clearanceLimit
                focusHolder: pageState.clearanceLimitFocus
                nextFocusHolder: pageState.routeFocus
                rules: [AlphanumericInputFormatter {}]
            }
            OutlinedTextField {
                Layout.fillWidth: true
                objectName: "routeField"
                label: "Route/Sid"
                holder: pageState.route
                focusHolder: pageState.routeFocus
                nextFocusHolder: pageState.altitudeFocus
                rules: [AlphanumericInputFormatter {}]
            }
            OutlinedTextField {
                Layout.fillWidth: true
                objectName: "altitudeField"
                label: "Altitude"
                holder: pageState.altitude
                focusHolder: pageState.altitudeFocus
                nextFocusHolder: pageState.frequencyFocus
            }
            OutlinedTextField {
                Layout.fillWidth: true
                objectName: "frequencyField"
                label: "Departure Frequency"
                holder: pageState.frequency
                focusHolder: pageState.frequencyFocus
                nextFocusHolder: pageState.spareFocus
                rules: [FrequencyInputFormatter {}]
            }
            RaisedButton {
                objectName: "nextButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Next"
                font.capitalization: Font.MixedCase
                Accessible.name: text
                highlighted: true
                onClicked: page._navigateToComparisonPage()
            }
            RaisedButton {
                objectName: "skipToEndButton"
                Layout.alignment: Qt.AlignHCenter
                // The two buttons read as one group: their boxes touch, the
                // buttons within them are the insets apart.
                Layout.topMargin: -2
                text: "Skip to end"
                font.capitalization: Font.MixedCase
                Accessible.name: text
                flat: true
                onClicked: page._skipReadback()
            }
        }
    }

    // Opened by address rather than by type: the summary's home button opens
    // this screen again, and QML types may not depend on each other in a circle.
    function _navigateToComparisonPage() {
        StackView.view.push(Qt.resolvedUrl("ComparisonPage.qml"),
                            { expected: pageState.clearance(), context: page.context })
    }
    // Opens the readback summary directly, skipping the listening screen.
    function _skipReadback() {
        StackView.view.push(Qt.resolvedUrl("FinalClearanceDisplay.qml"),
                            { clearance: pageState.clearance(), context: page.context })
    }
}
