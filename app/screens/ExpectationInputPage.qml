import QtQuick
import Skyquill.Screens
import Skyquill.Widgets

// The expected-clearance screen: the clearance the pilot expects, and the
// SimBrief import.
ScreenScaffold {
    id: screen
    objectName: "expectationInputPage"
    Accessible.name: "Expected clearance screen"
    firstItem: clearanceLimitField

    // Handed over by whoever opens the screen: the root, or the screen before.
    required property ScreenContext context
    readonly property alias screenState: screenState

    ExpectationInputPageState {
        id: screenState
        onMessagePosted: (text, durationMs) => screen.context.showMessage(text, durationMs)
        Component.onCompleted: screen.context.draft.trackExpected(screenState)
    }
    Binding { target: screenState.spareFocus; property: "item"; value: screen.spareFocus }
    // A draft restored that was typed on the listening screen opens it again.
    Connections {
        target: screen.context.draft
        function onListeningRestored() { if (screen.active) screen._navigateToComparisonPage() }
    }

    // The draft an earlier run left, offered in the top bar, where the first
    // screen has room to spare: the screen below shows as it always does.
    // One click restores it, another lets it go.
    leading: [
        Row {
            id: draftOffer
            objectName: "draftOffer"
            readonly property var draft: screen.context.draft
            // The top bar's width less its trailing buttons.
            readonly property real room: screen.width - 2 * 48 - 24
            visible: draft.offered
            leftPadding: 8
            spacing: 8
            Accessible.name: draft.offerText
            RaisedButton {
                objectName: "restoreDraftButton"
                highlighted: true
                groundColor: Themes.colors.topBarBackground
                width: Math.min(implicitWidth, draftOffer.room - dismissDraftButton.width - draftOffer.spacing)
                text: draftOffer.draft.offerText
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: draftOffer.draft.restoreOffer()
            }
            RaisedButton {
                id: dismissDraftButton
                objectName: "dismissDraftButton"
                groundColor: Themes.colors.topBarBackground
                text: "Dismiss"
                font.capitalization: Font.MixedCase
                Accessible.name: "Dismiss the clearance typed earlier"
                onClicked: draftOffer.draft.dismissOffer()
            }
        }
    ]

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

    // Side by side in a wide window, one above the other in a narrow one.
    Grid {
        id: cardRow
        width: screen.bodyWidth
        columns: screen.narrow ? 1 : 2
        columnSpacing: 16
        rowSpacing: 16
        // Side by side, the two cards are as tall as the taller one.
        readonly property real rowHeight: Math.max(welcomeCard.implicitHeight, importCard.implicitHeight)

        Card {
            id: welcomeCard
            objectName: "welcomeCard"
            width: screen.narrow ? screen.bodyWidth : Math.round((screen.bodyWidth - cardRow.columnSpacing) * 3 / 5)
            height: screen.narrow ? implicitHeight : cardRow.rowHeight
            Column {
                width: parent.width
                spacing: 8
                Label {
                    objectName: "welcomeHeading"
                    text: "Welcome to Skyquill!"
                    font.pixelSize: 18
                    font.bold: true
                }
                Label {
                    width: parent.width
                    text: "Just an easy tool for writing down IFR clearances without a pen."
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }
            }
        }

        Card {
            id: importCard
            objectName: "importCard"
            width: screen.narrow ? screen.bodyWidth : screen.bodyWidth - cardRow.columnSpacing - welcomeCard.width
            height: screen.narrow ? implicitHeight : cardRow.rowHeight
            Column {
                width: parent.width
                spacing: 4
                Label {
                    objectName: "importHeading"
                    text: "SimBrief Import"
                    font.pixelSize: 18
                    font.bold: true
                }
                // Twelve apart from the heading, four from the rest.
                Item { width: 1; height: 4 }
                OutlinedTextField {
                    objectName: "simbriefIdField"
                    width: parent.width
                    label: "SimBrief Pilot ID"
                    holder: screenState.simbriefId
                }
                Row {
                    TickBox {
                        id: saveIdBox
                        objectName: "saveSimbriefIdBox"
                        // Its disc may reach past the row: room for the
                        // fields of the card below to stand apart.
                        verticalPadding: 0
                        Accessible.name: "Save SimBrief ID"
                        onClicked: screenState.saveSimbriefId = checked
                        Binding on checked { value: screenState.saveSimbriefId }
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Save SimBrief ID"
                    }
                }
                RaisedButton {
                    objectName: "loadSimbriefButton"
                    width: parent.width
                    text: "Load SimBrief Data"
                    font.capitalization: Font.MixedCase
                    highlighted: true
                    onClicked: screenState.importFlightPlan()
                }
            }
        }
    }

    Card {
        width: screen.bodyWidth
        Column {
            width: parent.width
            // Tight enough for the whole screen to fit the client area of
            // a 1280 x 720 window on Windows too (1264 x 681 with the frame
            // of Windows 10 and 11, 1272 x 693 under Wine).
            spacing: 1
            Label {
                objectName: "expectedClearanceHeading"
                text: "Expected Clearance"
                font.pixelSize: 22
                font.bold: true
            }
            Label {
                objectName: "expectedClearanceParagraph"
                width: parent.width
                text: "Enter your expected clearance information below (Or use the SimBrief import). Use the listening page or skip to the readback page."
                font.pixelSize: 16
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            // Apart enough that a floating label keeps clear of the field
            // above it, and what is painted behind it of the paragraph.
            Column {
                width: parent.width
                topPadding: 2
                spacing: 8
                OutlinedTextField {
                    id: clearanceLimitField
                    width: parent.width
                    objectName: "clearanceLimitField"
                    holdsClearance: true
                    label: "Clearance Limit"
                    holder: screenState.clearanceLimit
                    focusHolder: screenState.clearanceLimitFocus
                    nextFocusHolder: screenState.routeFocus
                    rules: [AlphanumericInputFormatter {}]
                }
                OutlinedTextField {
                    width: parent.width
                    objectName: "routeField"
                    holdsClearance: true
                    label: "Route/Sid"
                    holder: screenState.route
                    focusHolder: screenState.routeFocus
                    nextFocusHolder: screenState.altitudeFocus
                    rules: [AlphanumericInputFormatter {}]
                }
                OutlinedTextField {
                    width: parent.width
                    objectName: "altitudeField"
                    holdsClearance: true
                    label: "Altitude"
                    holder: screenState.altitude
                    focusHolder: screenState.altitudeFocus
                    nextFocusHolder: screenState.frequencyFocus
                }
                OutlinedTextField {
                    width: parent.width
                    objectName: "frequencyField"
                    holdsClearance: true
                    label: "Departure Frequency"
                    holder: screenState.frequency
                    focusHolder: screenState.frequencyFocus
                    nextFocusHolder: screenState.spareFocus
                    rules: [FrequencyInputFormatter {}]
                }
            }
            // The two buttons read as one group: their boxes touch, the
            // buttons within them are the insets apart.
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                RaisedButton {
                    objectName: "nextButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Next"
                    font.capitalization: Font.MixedCase
                    highlighted: true
                    onClicked: screen._navigateToComparisonPage()
                }
                RaisedButton {
                    objectName: "skipToEndButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Skip to end"
                    font.capitalization: Font.MixedCase
                    flat: true
                    onClicked: screen._skipReadback()
                }
            }
        }
    }

    // Opened by address rather than by type: the summary screen's home button
    // opens this screen again, and QML types may not depend on each other in a
    // circle.
    function _navigateToComparisonPage() {
        screen.stack.push(Qt.resolvedUrl("ComparisonPage.qml"),
                          { expected: screenState.clearance(), context: screen.context })
    }
    // Opens the summary screen directly, skipping the listening screen.
    function _skipReadback() {
        screen.stack.push(Qt.resolvedUrl("FinalClearanceDisplay.qml"),
                          { clearance: screenState.clearance(), context: screen.context })
    }
}
