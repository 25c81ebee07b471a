import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyquill.Widgets

// The top bar of a screen, without a title.
ToolBar {
    id: bar

    background: Rectangle {
        implicitHeight: 56
        color: (bar.Material.theme === Material.Dark ? Themes.dark : Themes.light).topBarBackground
    }
}
