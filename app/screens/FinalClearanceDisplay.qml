import QtQuick
import QtQuick.Layouts
import Skyquill.Screens
import Skyquill.Widgets

// The summary screen: the final clearance in large read-only text.
ScreenScaffold {
    id: screen
    objectName: "finalClearanceDisplay"

    // Handed over by whoever opens the screen: the root, or the screen before.
    required property ScreenContext context
    property var clearance
    readonly property alias screenState: screenState

    FinalClearanceDisplayState {
        id: screenState
        clearance: screen.clearance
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

    Card {
        id: summary
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(screen.bodyWidth, 720)
        // Centred in the window while it fits.
        Layout.topMargin: Math.max(0, (screen.availableHeight - 32 - implicitHeight) / 2)

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: "Clearance Summary"
                font.pixelSize: 28
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            ClearanceField { objectName: "summaryClearanceLimit"; label: "Clearance Limit"; value: screenState.clearanceLimit }
            ClearanceField { objectName: "summaryRoute"; label: "Route"; value: screenState.route }
            ClearanceField { objectName: "summaryAltitude"; label: "Altitude"; value: screenState.altitude }
            ClearanceField { objectName: "summaryFrequency"; label: "Frequency"; value: screenState.frequency }
            ClearanceField { objectName: "summarySquawk"; label: "Transponder (Squawk)"; value: screenState.squawk }
        }
    }
}
