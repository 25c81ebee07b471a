import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill

// The readback summary: the final clearance in large read-only text.
Page {
    id: page
    objectName: "finalClearanceDisplay"

    property ScreenContext context
    property var clearance
    readonly property bool dark: context ? context.darkMode : false
    readonly property alias state: pageState

    FinalClearanceDisplayState {
        id: pageState
        clearance: page.clearance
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
                objectName: "homeButton"
                glyph: "\ue88a"
                Accessible.name: "Home"
                // A fresh home screen becomes the only screen on the stack.
                onClicked: page.StackView.view.replace(null, Qt.resolvedUrl("ExpectationInputPage.qml"),
                                                       { context: page.context })
            }
            Item { Layout.fillWidth: true }
        }
    }

    Flickable {
        id: body
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, summary.implicitHeight + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Card {
            id: summary
            dark: page.dark
            width: Math.min(body.width - 32, 720)
            x: (body.width - width) / 2
            y: Math.max(16, (body.height - height) / 2)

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
                ClearanceField { objectName: "summaryClearanceLimit"; dark: page.dark; label: "Clearance Limit"; value: pageState.clearanceLimit }
                ClearanceField { objectName: "summaryRoute"; dark: page.dark; label: "Route"; value: pageState.route }
                ClearanceField { objectName: "summaryAltitude"; dark: page.dark; label: "Altitude"; value: pageState.altitude }
                ClearanceField { objectName: "summaryFrequency"; dark: page.dark; label: "Frequency"; value: pageState.frequency }
                ClearanceField { objectName: "summarySquawk"; dark: page.dark; label: "Transponder (Squawk)"; value: pageState.squawk }
            }
        }
    }
}
