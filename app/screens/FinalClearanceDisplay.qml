import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill.Screens
import Skyquill.Widgets

// The readback summary: the final clearance in large read-only text.
ScreenScaffold {
    id: page
    objectName: "finalClearanceDisplay"

    property ScreenContext context
    property var clearance
    readonly property alias screenState: pageState

    FinalClearanceDisplayState {
        id: pageState
        clearance: page.clearance
    }

    leading: IconButton {
        objectName: "homeButton"
        glyph: "\ue88a"
        Accessible.name: "Home"
        onClicked: page._navigateHome()
    }

    // A fresh home screen becomes the only screen on the stack.
    function _navigateHome() {
        StackView.view.replace(null, Qt.resolvedUrl("ExpectationInputPage.qml"), { context: page.context })
    }

    Card {
        id: summary
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(page.bodyWidth, 720)
        // Centred in the window while it fits.
        Layout.topMargin: Math.max(0, (page.availableHeight - 32 - implicitHeight) / 2)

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
            ClearanceField { objectName: "summaryClearanceLimit"; label: "Clearance Limit"; value: pageState.clearanceLimit }
            ClearanceField { objectName: "summaryRoute"; label: "Route"; value: pageState.route }
            ClearanceField { objectName: "summaryAltitude"; label: "Altitude"; value: pageState.altitude }
            ClearanceField { objectName: "summaryFrequency"; label: "Frequency"; value: pageState.frequency }
            ClearanceField { objectName: "summarySquawk"; label: "Transponder (Squawk)"; value: pageState.squawk }
        }
    }
}
