import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Skyquill.Widgets

// Keeps the window above all others, or no longer: a filled pin while it
// is kept on top, an outlined one while not.
IconButton {
    id: button
    property bool kept: false

    objectName: "keepOnTopButton"
    glyph: "\uf10d"
    checked: kept
    // A toggle with its state: a screen reader speaks it, and its change.
    Accessible.role: Accessible.CheckBox
    Accessible.name: "Keep on top"
    Accessible.checkable: true
    Accessible.checked: kept
    // The attached tool tip of the template type: the same shared tip of the
    // style, made when first shown, without the style's ToolTip file loaded
    // with the button at every start.
    T.ToolTip.visible: hovered || visualFocus
    T.ToolTip.delay: 600
    T.ToolTip.text: "Keep on top"

    // The font has the filled pin only; the outlined one is that glyph's
    // rim in the icon colour, its inside in the colour behind it.
    contentItem: Text {
        objectName: "keepOnTopGlyph"
        readonly property bool filled: button.kept
        readonly property color bar: Themes.of(button.Material.theme).topBarBackground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: button.glyph
        font: button.font
        style: filled ? Text.Normal : Text.Outline
        styleColor: button.Material.foreground
        // Over the hover disc, its colour on the bar's.
        color: filled ? button.Material.foreground
                      : button.hovered || button.down || button.visualFocus
                        ? Qt.tint(bar, button.Material.rippleColor) : bar
    }
}
