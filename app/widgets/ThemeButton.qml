import QtQuick
import Skyquill.Widgets

// Names the theme in force: a moon while dark, a sun while light.
IconButton {
    property bool dark: false

    objectName: "themeButton"
    glyph: dark ? "\ue51c" : "\ue518"
    Accessible.name: dark ? "Dark theme" : "Light theme"
}
