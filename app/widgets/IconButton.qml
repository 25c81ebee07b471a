import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// An icon from the Material icon font that ships with the application.
ToolButton {
    property string glyph: ""

    text: glyph
    font.family: "Material Icons"
    font.pixelSize: 24
    Accessible.role: Accessible.Button
}
