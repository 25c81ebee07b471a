import QtQuick
import Skyquill.Widgets

// The top bar of a screen, without a title: its buttons at the leading and
// the trailing end.
Rectangle {
    id: bar
    objectName: "topBar"
    property alias leading: leadingButtons.data
    property alias trailing: trailingButtons.data

    implicitHeight: 56
    color: Themes.colors.topBarBackground
    Accessible.role: Accessible.ToolBar

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Themes.colors.topBarEdge
    }
    Row {
        id: leadingButtons
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
    }
    Row {
        id: trailingButtons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
