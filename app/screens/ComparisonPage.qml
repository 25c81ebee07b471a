import QtQuick
import Skyquill.Screens
import Skyquill.Widgets

// The listening screen: the actual clearance typed beside the expected one.
ScreenScaffold {
    id: screen
    objectName: "comparisonPage"
    Accessible.name: "Listening screen"
    firstItem: actualClearanceLimit

    // Handed over by whoever opens the screen: the root, or the screen before.
    required property ScreenContext context
    property var expected
    readonly property alias screenState: screenState

    ComparisonPageState {
        id: screenState
        expected: screen.expected
        Component.onCompleted: screen.context.draft.trackListening(screenState)
        onAltitudeCompleted: text => actualAltitude.announce("Altitude completed to " + text)
    }

    backControl: backButton
    leading: IconButton {
        id: backButton
        objectName: "backButton"
        glyph: "\ue5c4"
        Accessible.name: "Back"
        onClicked: screen.stack.pop()
    }
    trailing: [
        KeepOnTopButton {
            kept: screen.context.keepOnTop
            onClicked: screen.context.toggleKeepOnTop()
        },
        ThemeButton {
            dark: screen.context.darkMode
            onClicked: screen.context.toggleDarkMode()
        }
    ]

    Card {
        objectName: "listeningHint"
        width: screen.bodyWidth
        Label {
            anchors.left: parent.left
            anchors.right: parent.right
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 16
            text: "Use this Page while receiving your clearance.\nThe arrow button copies the expected value. If left empty, expected values are still copied. the arrow buttons are a help for the Brain :)"
        }
    }

    // In a narrow window the expected card gives way: each expected value
    // stands above its actual field instead.
    Row {
        id: cardRow
        width: screen.bodyWidth
        spacing: 16

        Card {
            objectName: "expectedCard"
            visible: !screen.narrow
            width: Math.round((screen.bodyWidth - cardRow.spacing) / 2)
            Column {
                width: parent.width
                spacing: 16
                Label { objectName: "expectedHeading"; text: "Expected"; font.pixelSize: 22; font.bold: true }
                Divider { width: parent.width }
                ExpectedClearanceField {
                    objectName: "expectedClearanceLimit"
                    label: "Clearance Limit"
                    value: screenState.expected.clearanceLimit
                }
                ExpectedClearanceField {
                    objectName: "expectedRoute"
                    label: "Route"
                    value: screenState.expected.route
                }
                ExpectedClearanceField {
                    objectName: "expectedAltitude"
                    label: "Altitude"
                    value: screenState.expected.altitude
                }
                ExpectedClearanceField {
                    objectName: "expectedFrequency"
                    label: "Frequency"
                    value: screenState.expected.frequency
                }
            }
        }

        Card {
            objectName: "actualCard"
            width: screen.narrow ? screen.bodyWidth : screen.bodyWidth - cardRow.spacing - Math.round((screen.bodyWidth - cardRow.spacing) / 2)
            Column {
                width: parent.width
                spacing: 16
                Label { objectName: "actualHeading"; text: "Clearance"; font.pixelSize: 22; font.bold: true }
                Divider { width: parent.width }
                ExpectedClearanceField {
                    objectName: "expectedClearanceLimitAbove"
                    visible: screen.narrow
                    label: "Expected Clearance Limit"
                    spokenLabel: label
                    value: screenState.expected.clearanceLimit
                }
                ActualClearanceField {
                    id: actualClearanceLimit
                    objectName: "actualClearanceLimit"
                    nextItem: actualRoute
                    label: "Clearance Limit"
                    holder: screenState.clearanceLimit
                    expectedValue: screenState.expected.clearanceLimit
                    differs: screenState.clearanceLimitComparison.differs
                    differenceNote: screenState.clearanceLimitComparison.description
                }
                ExpectedClearanceField {
                    objectName: "expectedRouteAbove"
                    visible: screen.narrow
                    label: "Expected Route"
                    spokenLabel: label
                    value: screenState.expected.route
                }
                ActualClearanceField {
                    id: actualRoute
                    objectName: "actualRoute"
                    nextItem: actualAltitude
                    label: "Route"
                    holder: screenState.route
                    expectedValue: screenState.expected.route
                    differs: screenState.routeComparison.differs
                    differenceNote: screenState.routeComparison.description
                }
                ExpectedClearanceField {
                    objectName: "expectedAltitudeAbove"
                    visible: screen.narrow
                    label: "Expected Altitude"
                    spokenLabel: label
                    value: screenState.expected.altitude
                }
                ActualClearanceField {
                    id: actualAltitude
                    objectName: "actualAltitude"
                    nextItem: actualFrequency
                    label: "Altitude"
                    holder: screenState.altitude
                    focusHolder: screenState.altitudeFocus
                    expectedValue: screenState.expected.altitude
                    differs: screenState.altitudeComparison.differs
                    differenceNote: screenState.altitudeComparison.description
                }
                ExpectedClearanceField {
                    objectName: "expectedFrequencyAbove"
                    visible: screen.narrow
                    label: "Expected Frequency"
                    spokenLabel: label
                    value: screenState.expected.frequency
                }
                ActualClearanceField {
                    id: actualFrequency
                    objectName: "actualFrequency"
                    nextItem: actualSquawk
                    label: "Frequency"
                    holder: screenState.frequency
                    expectedValue: screenState.expected.frequency
                    differs: screenState.frequencyComparison.differs
                    differenceNote: screenState.frequencyComparison.description
                    rules: [FrequencyInputFormatter {}]
                }
                ActualClearanceField {
                    id: actualSquawk
                    objectName: "actualSquawk"
                    nextItem: proceedButton
                    label: "Transponder (Squawk)"
                    holder: screenState.squawk
                    expectedValue: screenState.expected.squawk
                    differs: screenState.squawkComparison.differs
                    differenceNote: screenState.squawkComparison.description
                    rules: [SquawkInputFormatter {}]
                }
            }
        }
    }

    RaisedButton {
        id: proceedButton
        objectName: "proceedButton"
        anchors.horizontalCenter: parent.horizontalCenter
        // On the screen's background, not on a card, for its shadow.
        groundColor: Qt.tint(screen.Window.window ? screen.Window.window.color : "white", Themes.colors.screenBackground)
        text: "Proceed to Readback page"
        font.capitalization: Font.MixedCase
        Accessible.name: text
        highlighted: true
        // By Enter too, once the last field has handed the focus on.
        onClicked: screen._navigateToFinalClearance()
    }

    function _navigateToFinalClearance() {
        screen.stack.push(Qt.resolvedUrl("FinalClearanceDisplay.qml"),
                          { clearance: screenState.fillEmptyFieldsFromExpected(), expected: screenState.expected,
                            context: screen.context })
    }
}
