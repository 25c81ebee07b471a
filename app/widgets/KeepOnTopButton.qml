import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyquill

// Keeps the window above all others, or no longer: a filled pin while it
// is kept on top, an outlined one while not.
IconButton {
    id: button
    property bool kept: false

    objectName: "keepOnTopButton"
    glyph: "\uf10d"
    checked: kept
    Accessible.name: "Keep on top"
    Accessible.checkable: true
    Accessible.checked: kept
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 600
    ToolTip.text: "Keep on top"

    // The font has the filled pin only; the outlined one is that glyph
    // drawn eight times a pixel apart in the icon colour, its inside then
    // painted over in the bar's colour.
    contentItem: Item {
        objectName: "keepOnTopGlyph"
        readonly property bool filled: button.kept
        // The glyph and its rim.
        implicitWidth: button.font.pixelSize + 2
        implicitHeight: button.font.pixelSize + 2

        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -1
            anchors.verticalCenterOffset: -1
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 0
            anchors.verticalCenterOffset: -1
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 1
            anchors.verticalCenterOffset: -1
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -1
            anchors.verticalCenterOffset: 0
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 1
            anchors.verticalCenterOffset: 0
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -1
            anchors.verticalCenterOffset: 1
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 0
            anchors.verticalCenterOffset: 1
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            visible: !button.kept
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 1
            anchors.verticalCenterOffset: 1
            text: button.glyph
            font: button.font
            color: button.Material.foreground
        }
        Text {
            anchors.centerIn: parent
            text: button.glyph
            font: button.font
            // Over the hover disc, its colour on the bar's.
            readonly property color bar: (button.Material.theme === Material.Dark ? Themes.dark
                                                                                 : Themes.light).topBarBackground
            color: button.kept ? button.Material.foreground
                               : button.hovered || button.down || button.visualFocus
                                 ? Qt.tint(bar, button.Material.rippleColor) : bar
        }
    }
}
