import QtQuick
import Skyquill.Widgets

// A raised card in the theme's card colour, its items inside the padding.
// Sized by its one item, as the layouts ask.
Item {
    id: card

    default property alias content: inner.data
    property real padding: 12
    // What the card lies on: the screen's background colour (painted by the
    // application root as the opaque colour it gives over the window's), or
    // the card colour for a card laid on another card.
    property color groundColor: Qt.tint(card.Window.window ? card.Window.window.color : "white",
                                        Themes.colors.screenBackground)

    implicitWidth: (inner.children.length > 0 ? inner.children[0].implicitWidth : 0) + 2 * padding
    implicitHeight: (inner.children.length > 0 ? inner.children[0].implicitHeight : 0) + 2 * padding
    Accessible.role: Accessible.Pane

    Shadow {
        groundColor: card.groundColor
    }
    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Themes.colors.cardColor
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
    }
}
