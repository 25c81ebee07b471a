import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyquill

// The top bar of a screen, without a title.
ToolBar {
    id: bar
    property bool dark: false

    background: Rectangle {
        implicitHeight: 56
        color: Themes.topBarBackground(bar.dark)
        Behavior on color { ColorAnimation { duration: Themes.changeDuration } }
    }
}
