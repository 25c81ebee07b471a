import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// A raised card in the theme's card colour. Its shadow is a few translucent
// rings, a pixel low, instead of an offscreen layer with a blur: a card costs
// no more to draw than its rectangles. With the software renderer each ring
// is the shadow's black already blended over what the card sits on, drawn
// opaque: that renderer blends a translucent ring's sides row by row, split
// over a pool of threads once they are taller than 96 rows. (With OpenGL the
// translucent rings stay: at a fraction of a pixel two of them share a
// pixel, which opaque rings would draw lighter.)
Pane {
    id: card

    // What the card lies on: the screen's background colour (painted by the
    // application root as the opaque colour it gives over the window's), or
    // the card colour for a card laid on another card.
    property color groundColor: Qt.tint(card.Window.window ? card.Window.window.color : "white",
                                        Themes.of(card.Material.theme).screenBackground)

    // Black of that opacity, or with the software renderer the ground
    // darkened by it.
    function shadowColor(opacity) {
        return Themes.softwareRenderer ? Qt.tint(card.groundColor, Qt.rgba(0, 0, 0, opacity))
                                       : Qt.rgba(0, 0, 0, opacity)
    }

    component ShadowRing: Rectangle {
        property int spread
        x: -spread
        y: 1 - spread
        width: parent.width + 2 * spread
        height: parent.height + 2 * spread
        radius: 4 + spread
        color: "transparent"
        border.width: 1
    }

    padding: 12
    background: Item {
        // The innermost ring is two pixels wide: below the card it shows both.
        ShadowRing { spread: 1; border.width: 2; border.color: card.shadowColor(0.15) }
        ShadowRing { spread: 2; border.color: card.shadowColor(0.08) }
        ShadowRing { spread: 3; border.color: card.shadowColor(0.045) }
        ShadowRing { spread: 4; border.color: card.shadowColor(0.02) }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Themes.of(card.Material.theme).cardColor
        }
    }
}
