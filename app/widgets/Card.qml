import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Skyquill

// A raised card in the theme's card colour.
Pane {
    id: card
    property bool dark: false

    padding: 16
    background: Rectangle {
        radius: 4
        color: Themes.cardColor(card.dark)
        Behavior on color { ColorAnimation { duration: Themes.changeDuration } }
        layer.enabled: true
        layer.effect: ElevationEffect { elevation: 2 }
    }
}
