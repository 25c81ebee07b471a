import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// The top bar of a screen, without a title.
ToolBar {
    id: bar

    background: Rectangle {
        implicitHeight: 56
        color: Themes.of(bar.Material.theme).topBarBackground
    }
}
