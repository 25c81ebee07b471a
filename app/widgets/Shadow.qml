import QtQuick
import Skyquill.Widgets

// The shadow of a raised box: a few translucent rings around it, a pixel
// low, instead of an offscreen layer with a blur: it costs no more to draw
// than its rectangles. With the software renderer each ring is the shadow's
// black already blended over what the box sits on, drawn opaque: that
// renderer blends a translucent ring's sides row by row, split over a pool
// of threads once they are taller than 96 rows. (With OpenGL the
// translucent rings stay: at a fraction of a pixel two of them share a
// pixel, which opaque rings would draw lighter.)
Item {
    id: shadow
    // What the box lies on.
    property color groundColor: Themes.colors.cardColor
    property real boxRadius: 4
    // The opacity of each ring, from the innermost out; the innermost is
    // two pixels wide, so that below the box it shows both.
    property list<real> opacities: [0.15, 0.08, 0.045, 0.02]

    anchors.fill: parent

    function strength(ring: int): real {
        return ring < opacities.length ? opacities[ring] : 0
    }

    function ringColor(opacity: real): color {
        return Themes.softwareRenderer ? Qt.tint(shadow.groundColor, Qt.rgba(0, 0, 0, opacity))
                                       : Qt.rgba(0, 0, 0, opacity)
    }

    component Ring: Rectangle {
        property int spread
        property real strength
        visible: strength > 0
        x: -spread
        y: 1 - spread
        width: (parent ? parent.width : 0) + 2 * spread
        height: (parent ? parent.height : 0) + 2 * spread
        color: "transparent"
        border.width: 1
    }

    Ring { spread: 1; strength: shadow.strength(0); radius: shadow.boxRadius + 1; border.width: 2; border.color: shadow.ringColor(strength) }
    Ring { spread: 2; strength: shadow.strength(1); radius: shadow.boxRadius + 2; border.color: shadow.ringColor(strength) }
    Ring { spread: 3; strength: shadow.strength(2); radius: shadow.boxRadius + 3; border.color: shadow.ringColor(strength) }
    Ring { spread: 4; strength: shadow.strength(3); radius: shadow.boxRadius + 4; border.color: shadow.ringColor(strength) }
}
