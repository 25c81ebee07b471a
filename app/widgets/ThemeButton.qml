import QtQuick
import Skyquill.Widgets

// Names the theme in force: a moon while dark, a sun while light.
IconButton {
    property bool dark: false

    objectName: "themeButton"
    glyph: dark ? "\ue51c" : "\ue518"
    // A toggle whose state says the theme in force; a screen reader speaks
    // its change.
    Accessible.role: Accessible.CheckBox
    Accessible.name: "Dark theme"
    Accessible.checkable: true
    Accessible.checked: dark
    Accessible.onToggleAction: if (enabled) press()
}
