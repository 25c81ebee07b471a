import QtQuick
import Skyquill.Widgets

// A check box: an outlined square that fills with the accent colour and
// shows a white tick while checked. A click or Space toggles it; a disc
// shows around it while the pointer or the focus is on it.
ButtonBase {
    id: control
    property real verticalPadding: 15
    property real horizontalPadding: 8
    readonly property alias indicator: box

    enterPresses: false
    checkable: true
    implicitWidth: box.width + 2 * horizontalPadding
    implicitHeight: box.height + 2 * verticalPadding
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: if (enabled) press()

    Rectangle {
        anchors.centerIn: box
        width: 28
        height: 28
        radius: 14
        z: -1
        visible: control.enabled && (control.hovered || control.down || control.visualFocus)
        color: control.down ? Themes.colors.press : Themes.colors.hover
    }

    Rectangle {
        id: box
        x: control.horizontalPadding
        y: (control.height - height) / 2
        width: 18
        height: 18
        radius: 2
        color: "transparent"
        // A ticked box is filled by its border.
        border.width: control.checked ? width / 2 : 2
        border.color: !control.enabled ? Themes.colors.hintText
                    : control.checked ? Themes.colors.accent : Themes.colors.secondaryText
        Behavior on border.width { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }

        // The tick: an L of two bars, turned 45 degrees to the left.
        Item {
            readonly property real stroke: 2.4
            x: 2.3
            y: 3.35
            width: 13
            height: 6.5
            rotation: -45
            scale: control.checked ? 1 : 0
            // The software renderer still draws a speck at scale 0.
            visible: scale > 0
            Behavior on scale { NumberAnimation { duration: 100 } }
            Rectangle { width: parent.stroke; height: parent.height; color: "white"; antialiasing: true }
            Rectangle {
                y: parent.height - parent.stroke
                width: parent.width
                height: parent.stroke
                color: "white"
                antialiasing: true
            }
        }

        FocusRing {
            anchors.fill: parent
            shown: control.visualFocus
        }
    }
}
