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
        Component.onCompleted: screen.context.draft.readbackCompleted()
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

    // The values take the space the window gives: the five items in three
    // rows of two (one column in the narrow layout) share the height left
    // by the heading and the button.
    readonly property int itemRows: screen.narrow ? 5 : 3
    readonly property real valueSize: Math.max(28, Math.min(96, ((screen.availableHeight - 200) / itemRows - 56) / 1.3))

    Card {
        id: summary
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(screen.bodyWidth, 1400)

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
            // Read left to right, then down: in the order of the readback.
            Grid {
                id: items
                width: parent.width
                columns: screen.narrow ? 1 : 2
                spacing: 12
                readonly property real itemWidth: (width - (columns - 1) * spacing) / columns
                ClearanceField { id: firstSummaryItem; objectName: "summaryClearanceLimit"; width: items.itemWidth; valueSize: screen.valueSize; label: "Clearance Limit"; value: screenState.clearanceLimit; note: screenState.clearanceLimitNote }
                ClearanceField { objectName: "summaryRoute"; width: items.itemWidth; valueSize: screen.valueSize; label: "Route"; value: screenState.route; note: screenState.routeNote }
                ClearanceField { objectName: "summaryAltitude"; width: items.itemWidth; valueSize: screen.valueSize; label: "Altitude"; value: screenState.altitude; note: screenState.altitudeNote }
                ClearanceField { objectName: "summaryFrequency"; width: items.itemWidth; valueSize: screen.valueSize; label: "Frequency"; value: screenState.frequency; note: screenState.frequencyNote }
                ClearanceField { objectName: "summarySquawk"; width: items.itemWidth; valueSize: screen.valueSize; label: "Transponder (Squawk)"; value: screenState.squawk; note: screenState.squawkNote }
            }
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
