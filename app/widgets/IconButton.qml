import QtQuick
import Skyquill.Widgets

// An icon from the Material icon font that ships with the application, on a
// disc that shows while the pointer or the focus is on it, darker while
// pressed.
ButtonBase {
    id: button
    property string glyph: ""
    // Drawn as the glyph's rim in the foreground colour, its inside in the
    // colour behind it.
    property bool outlined: false
    property color outlineInside: "transparent"
    property alias glyphObjectName: glyphText.objectName
    property alias font: glyphText.font
    // The tool tip's text; none when empty.
    property alias tipText: tip.text
    property alias tip: tip

    text: glyph
    implicitWidth: 48
    implicitHeight: 48

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        visible: button.hovered || button.down || button.visualFocus
        color: button.down ? Themes.colors.press : Themes.colors.hover
    }

    Text {
        id: glyphText
        readonly property bool filled: !button.outlined
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: button.glyph
        font.family: "Skyquill Material Icons"
        font.pixelSize: 24
        style: button.outlined ? Text.Outline : Text.Normal
        styleColor: Themes.colors.foreground
        color: button.outlined ? button.outlineInside : Themes.colors.foreground
    }

    FocusRing {
        anchors.centerIn: parent
        width: 44
        height: 44
        gap: 0
        innerRadius: 20
        shown: button.visualFocus
    }

    Tip {
        id: tip
        objectName: button.objectName + "Tip"
        wanted: text.length > 0 && (button.hovered || button.visualFocus)
        // Below the button: the top bar's buttons have the window's edge above.
        x: (button.width - width) / 2
        y: button.height + 4
    }
}
