import QtQuick
import Skyquill.Widgets

// A raised button, filled with the accent colour when highlighted, or a
// flat one: its text alone on what it stands on. The pointer on it lays a
// shade over it, a press a darker one.
ButtonBase {
    id: control
    property bool highlighted: false
    property bool flat: false
    property alias font: label.font
    // What the button stands on, for its shadow.
    property color groundColor: Themes.colors.cardColor

    // Black of that opacity, or with the software renderer the ground
    // darkened by it (as a card's shadow).
    function shadowColor(opacity: real): color {
        return Themes.softwareRenderer ? Qt.tint(control.groundColor, Qt.rgba(0, 0, 0, opacity))
                                       : Qt.rgba(0, 0, 0, opacity)
    }

    implicitWidth: Math.max(64, label.implicitWidth + 16)
    implicitHeight: 48
    Accessible.name: text

    // The button's box, between the insets that keep buttons apart: its
    // colour with the shade of the pointer or the press laid over it (a flat
    // button has the shade alone), and two rings of shadow.
    readonly property color shade: !enabled || !(hovered || down) ? "transparent"
                                 : highlighted && !flat ? (down ? Themes.colors.pressOnAccent : Themes.colors.hoverOnAccent)
                                 : down ? Themes.colors.press : Themes.colors.hover
    readonly property color boxColor: flat ? shade
                                    : Qt.tint(!enabled ? Themes.colors.divider
                                                       : highlighted ? Themes.colors.accent : Themes.colors.buttonColor,
                                              shade)
    Rectangle {
        visible: !control.flat && control.enabled
        x: -1
        y: 6
        width: control.width + 2
        height: control.height - 10
        radius: 3
        color: "transparent"
        border.width: 2
        border.color: control.shadowColor(0.15)
    }
    Rectangle {
        visible: !control.flat && control.enabled
        x: -2
        y: 5
        width: control.width + 4
        height: control.height - 8
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: control.shadowColor(0.06)
    }
    Rectangle {
        id: box
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        radius: 2
        color: control.boxColor
    }

    // Dark text on the accent: white reads at less than 4.5 : 1 on both
    // themes' pink.
    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        text: control.text
        font.pixelSize: 14
        font.weight: Font.Medium
        font.capitalization: Font.AllUppercase
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? Themes.colors.hintText
             : control.flat && control.highlighted ? Themes.colors.accent
             : control.highlighted && !control.flat ? Themes.colors.textOnAccent
             : Themes.colors.foreground
    }

    FocusRing {
        anchors.fill: box
        shown: control.visualFocus
    }
}
