import QtQuick
import Skyquill.Widgets

// Text of a screen, in the theme's text colour.
Text {
    color: Themes.colors.foreground
    font.pixelSize: 14
}
