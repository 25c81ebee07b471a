import QtQuick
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
    Accessible.onToggleAction: if (enabled) press()
    tipText: "Keep on top"
    tip.delay: 600
    // The font has the filled pin only; the outlined one is that glyph's
    // rim in the icon colour, its inside the colour of the bar, or of the
    // hover disc on the bar.
    glyphObjectName: "keepOnTopGlyph"
    outlined: !kept
    outlineInside: down ? Qt.tint(Themes.colors.topBarBackground, Themes.colors.press)
                 : hovered || visualFocus ? Qt.tint(Themes.colors.topBarBackground, Themes.colors.hover)
                 : Themes.colors.topBarBackground
}
