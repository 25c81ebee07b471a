import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill.Screens
import Skyquill.Widgets

// The listening screen: the actual clearance typed beside the expected one.
ScreenScaffold {
    id: page
    objectName: "comparisonPage"

    property ScreenContext context
    property var expected
    readonly property alias screenState: pageState

    ComparisonPageState {
        id: pageState
        expected: page.expected
    }

    leading: IconButton {
        objectName: "backButton"
        glyph: "\ue5c4"
        Accessible.name: "Back"
        onClicked: page.StackView.view.pop()
    }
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

    Card {
        objectName: "listeningHint"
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

    // Below 900 wide the expected card gives way: each expected value
    // stands above its actual field instead.
    readonly property bool narrow: width < 900

    RowLayout {
        id: cardRow
        Layout.fillWidth: true
        spacing: 16

        Card {
            objectName: "expectedCard"
            visible: !page.narrow
            Layout.preferredWidth: (page.bodyWidth - cardRow.spacing) / 2
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 16
                Label { objectName: "expectedHeading"; text: "Expected"; font.pixelSize: 22; font.bold: true }
                MenuSeparator { Layout.fillWidth: true; padding: 0 }
                ExpectedClearanceField {
                    objectName: "expectedClearanceLimit"
                    label: "Clearance Limit"
                    value: pageState.expected.clearanceLimit
                }
                ExpectedClearanceField {
                    objectName: "expectedRoute"
                    label: "Route"
                    value: pageState.expected.route
                }
                ExpectedClearanceField {
                    objectName: "expectedAltitude"
                    label: "Altitude"
                    value: pageState.expected.altitude
                }
                ExpectedClearanceField {
                    objectName: "expectedFrequency"
                    label: "Frequency"
                    value: pageState.expected.frequency
                }
            }
        }

        Card {
            objectName: "actualCard"
            Layout.preferredWidth: page.narrow ? page.bodyWidth : (page.bodyWidth - cardRow.spacing) / 2
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 16
                Label { objectName: "actualHeading"; text: "Clearance"; font.pixelSize: 22; font.bold: true }
                MenuSeparator { Layout.fillWidth: true; padding: 0 }
                ExpectedClearanceField {
                    objectName: "expectedClearanceLimitAbove"
                    visible: page.narrow
                    label: "Expected Clearance Limit"
                    value: pageState.expected.clearanceLimit
                }
                ActualClearanceField {
                    objectName: "actualClearanceLimit"
                    nextItem: actualRoute
                    label: "Clearance Limit"
                    holder: pageState.clearanceLimit
                    expectedValue: pageState.expected.clearanceLimit
                }
                ExpectedClearanceField {
                    objectName: "expectedRouteAbove"
                    visible: page.narrow
                    label: "Expected Route"
                    value: pageState.expected.route
                }
                ActualClearanceField {
                    id: actualRoute
                    objectName: "actualRoute"
                    nextItem: actualAltitude
                    label: "Route"
                    holder: pageState.route
                    expectedValue: pageState.expected.route
                }
                ExpectedClearanceField {
                    objectName: "expectedAltitudeAbove"
                    visible: page.narrow
                    label: "Expected Altitude"
                    value: pageState.expected.altitude
                }
                ActualClearanceField {
                    id: actualAltitude
                    objectName: "actualAltitude"
                    nextItem: actualFrequency
                    label: "Altitude"
                    holder: pageState.altitude
                    focusHolder: pageState.altitudeFocus
                    expectedValue: pageState.expected.altitude
                }
                ExpectedClearanceField {
                    objectName: "expectedFrequencyAbove"
                    visible: page.narrow
                    label: "Expected Frequency"
                    value: pageState.expected.frequency
                }
                ActualClearanceField {
                    id: actualFrequency
                    objectName: "actualFrequency"
                    nextItem: actualSquawk
                    label: "Frequency"
                    holder: pageState.frequency
                    expectedValue: pageState.expected.frequency
                    rules: [FrequencyInputFormatter {}]
                }
                ActualClearanceField {
                    id: actualSquawk
                    objectName: "actualSquawk"
                    nextItem: proceedButton
                    label: "Transponder (Squawk)"
                    holder: pageState.squawk
                    expectedValue: pageState.expected.squawk
                    rules: [SquawkInputFormatter {}]
                }
            }
        }
    }

    RaisedButton {
        id: proceedButton
        objectName: "proceedButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Proceed to Readback page"
        font.capitalization: Font.MixedCase
        Accessible.name: text
        highlighted: true
        onClicked: page._navigateToFinalClearance()
        // Enter, too, once the last field has handed the focus on.
        Keys.onReturnPressed: page._navigateToFinalClearance()
        Keys.onEnterPressed: page._navigateToFinalClearance()
    }

    function _navigateToFinalClearance() {
        StackView.view.push(Qt.resolvedUrl("FinalClearanceDisplay.qml"),
                            { clearance: pageState.fillEmptyFieldsFromExpected(), context: page.context })
    }
}
