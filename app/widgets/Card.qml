import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Skyquill

// A raised card in the theme's card colour.
Pane {
    id: card

    padding: 16
    background: Rectangle {
        radius: 4
        color: (card.Material.theme === Material.Dark ? Themes.dark : Themes.light).cardColor
        Behavior on color { ColorAnimation { duration: Themes.changeDuration } }
        layer.enabled: true
        layer.effect: ElevationEffect { elevation: 2 }
    }
}
