import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Skyquill.Widgets

// Material's check box with its tick drawn from two rectangles. The style
// draws the tick as a picture, and the first picture loaded opens every image
// format plugin Qt has: a few libraries at each start for one tick.
CheckBox {
    id: control

    // The indicator's items carry no id: an id would make the style build
    // its own indicator as well.
    indicator: Rectangle {
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 2
        color: "transparent"
        // A ticked box is filled by its border, as the style fills it.
        border.width: control.checked ? width / 2 : 2
        border.color: !control.enabled ? control.Material.hintTextColor
                    : control.checked ? control.Material.accentColor : control.Material.secondaryTextColor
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

        // Each change of state dips the box by two pixels and back.
        states: State { name: "checked"; when: control.checked }
        transitions: Transition {
            SequentialAnimation {
                NumberAnimation { target: control.indicator; property: "scale"; to: 1 - 2 / control.indicator.width; duration: 120 }
                NumberAnimation { target: control.indicator; property: "scale"; to: 1; duration: 120 }
            }
        }

        FocusRing {
            anchors.fill: parent
            shown: control.visualFocus
        }

        Ripple {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: 28
            height: 28
            z: -1
            anchor: control
            pressed: control.pressed
            active: enabled && (control.down || control.visualFocus || control.hovered)
            color: control.checked ? control.Material.highlightedRippleColor : control.Material.rippleColor
        }
    }
}
