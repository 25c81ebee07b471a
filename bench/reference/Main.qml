import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1280
    height: 720
    visible: true
    title: "reference"

    Button {
        anchors.centerIn: parent
        text: "Button"
    }
}
