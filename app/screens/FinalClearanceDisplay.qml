import QtQuick
import Skyquill.Screens
import Skyquill.Widgets

// The summary screen: the final clearance in large read-only text.
ScreenScaffold {
    id: screen
    objectName: "finalClearanceDisplay"
    Accessible.name: "Summary screen"
    firstItem: firstSummaryItem

    // Handed over by whoever opens the screen: the root, or the screen before.
    required property ScreenContext context
    property var clearance
    // What the pilot expected, when the listening screen opens the summary.
    property var expected
    readonly property alias screenState: screenState

    FinalClearanceDisplayState {
        id: screenState
        clearance: screen.clearance
        expected: screen.expected ?? screen.clearance
    }

    leading: IconButton {
        objectName: "homeButton"
        glyph: "\ue88a"
        Accessible.name: "Home"
        onClicked: screen._navigateHome()
    }

    // A fresh expected-clearance screen becomes the only screen on the stack.
    function _navigateHome() {
        screen.stack.replaceAll(Qt.resolvedUrl("ExpectationInputPage.qml"), { context: screen.context })
    }

    // Centred in the window while it fits.
    bodyTopPadding: Math.max(0, (screen.availableHeight - 32 - summary.implicitHeight) / 2)

    Card {
        id: summary
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(screen.bodyWidth, 720)

        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                text: "Clearance Summary"
                font.pixelSize: 28
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            ClearanceField { id: firstSummaryItem; objectName: "summaryClearanceLimit"; label: "Clearance Limit"; value: screenState.clearanceLimit; note: screenState.clearanceLimitNote }
            ClearanceField { objectName: "summaryRoute"; label: "Route"; value: screenState.route; note: screenState.routeNote }
            ClearanceField { objectName: "summaryAltitude"; label: "Altitude"; value: screenState.altitude; note: screenState.altitudeNote }
            ClearanceField { objectName: "summaryFrequency"; label: "Frequency"; value: screenState.frequency; note: screenState.frequencyNote }
            ClearanceField { objectName: "summarySquawk"; label: "Transponder (Squawk)"; value: screenState.squawk; note: screenState.squawkNote }
            RaisedButton {
                objectName: "copyReadbackButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Copy readback"
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: {
                    screenState.copyReadback()
                    copiedLine.text = "Copied: " + screenState.readback
                    copiedAnnouncement.say("Readback copied")
                }
                Announcement { id: copiedAnnouncement }
            }
            // What went to the clipboard, shown once it went.
            Label {
                id: copiedLine
                objectName: "readbackCopied"
                width: parent.width
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Themes.colors.secondaryText
            }
        }
    }
}
