import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// An icon from the Material icon font that ships with the application.
ToolButton {
    id: button
    property string glyph: ""

    text: glyph
    font.family: "Skyquill Material Icons"
    font.pixelSize: 24
    Accessible.role: Accessible.Button

    // The software renderer draws Material's ripple at the window's corner
    // instead of under the button; there a plain disc shows hover and press.
    readonly property bool softwareRenderer: GraphicsInfo.api === GraphicsInfo.Software
    background.visible: !softwareRenderer
    Rectangle {
        z: -1
        visible: button.softwareRenderer && (button.hovered || button.down || button.visualFocus)
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: button.Material.rippleColor
    }

    FocusRing {
        anchors.centerIn: parent
        width: 44
        height: 44
        gap: 0
        innerRadius: 20
        shown: button.visualFocus
    }
}
