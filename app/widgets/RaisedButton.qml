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

    implicitWidth: Math.max(64, label.implicitWidth + 16)
    implicitHeight: 48
    Accessible.name: text

    // The button's box, between the insets that keep buttons apart.
    Item {
        id: box
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6

        Shadow {
            visible: !control.flat && control.enabled
            groundColor: control.groundColor
            boxRadius: 2
            opacities: [0.15, 0.06]
        }
        Rectangle {
            anchors.fill: parent
            radius: 2
            visible: !control.flat
            color: !control.enabled ? Themes.colors.divider
                 : control.highlighted ? Themes.colors.accent : Themes.colors.buttonColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 2
            visible: control.enabled && (control.hovered || control.down)
            color: control.highlighted && !control.flat
                   ? (control.down ? Themes.colors.pressOnAccent : Themes.colors.hoverOnAccent)
                   : (control.down ? Themes.colors.press : Themes.colors.hover)
        }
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
