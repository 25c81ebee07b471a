import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// A raised card in the theme's card colour. Its shadow is a few translucent
// rings, a pixel low, instead of an offscreen layer with a blur: a card
// costs no more to draw than its rectangles.
Pane {
    id: card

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
        ShadowRing { spread: 1; border.width: 2; border.color: Qt.rgba(0, 0, 0, 0.15) }
        ShadowRing { spread: 2; border.color: Qt.rgba(0, 0, 0, 0.08) }
        ShadowRing { spread: 3; border.color: Qt.rgba(0, 0, 0, 0.045) }
        ShadowRing { spread: 4; border.color: Qt.rgba(0, 0, 0, 0.02) }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Themes.of(card.Material.theme).cardColor
        }
    }
}
