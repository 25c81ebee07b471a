import QtQuick
import Skyquill.Widgets

// A thin line between the parts of a card.
Rectangle {
    implicitHeight: 1
    color: Themes.colors.divider
}
