import QtQuick
import Skyquill.Widgets

// The keyboard focus indicator: a ring a little apart from the control, so
// that it stands against the card or bar around it, whatever the control's
// own colour. Shown only while the focus came by keyboard.
Rectangle {
    objectName: "focusRing"
    property bool shown: false
    // Space between the control's edge and the ring.
    property real gap: 2
    // The corner radius of what the ring surrounds.
    property real innerRadius: 2

    anchors.margins: -(gap + border.width)
    radius: innerRadius + gap + border.width
    color: "transparent"
    border.width: 2
    border.color: Themes.colors.focusRing
    visible: shown
}
