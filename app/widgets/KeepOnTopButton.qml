import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyquill

// Keeps the window above all others, or no longer: a filled pin while it
// is kept on top, an outlined one while not.
IconButton {
    id: button
    property bool kept: false

    objectName: "keepOnTopButton"
    glyph: "\uf10d"
    checked: kept
    Accessible.name: "Keep on top"
    Accessible.checkable: true
    Accessible.checked: kept
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 600
    ToolTip.text: "Keep on top"

    // The font has the filled pin only; the outlined one is that glyph's
    // rim, its inside painted over in the bar's colour.
    contentItem: Text {
        objectName: "keepOnTopGlyph"
        text: button.glyph
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        style: button.kept ? Text.Normal : Text.Outline
        styleColor: button.Material.foreground
        color: button.kept ? button.Material.foreground
                           : (button.Material.theme === Material.Dark ? Themes.dark : Themes.light).topBarBackground
    }
}
