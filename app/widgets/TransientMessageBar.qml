import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A short message at the bottom of the window, over whatever screen is on top.
Popup {
    id: bar
    objectName: "transientMessage"
    property string text

    function show(text, durationMs) {
        bar.text = text
        hideTimer.interval = durationMs
        hideTimer.restart()
        open()
    }

    x: (parent.width - width) / 2
    y: parent.height - height - 16
    width: Math.min(parent.width - 32, 640)
    padding: 14
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false
    Material.theme: Material.Dark

    background: Rectangle { color: "#323232"; radius: 4 }
    contentItem: Label {
        text: bar.text
        color: "white"
        wrapMode: Text.Wrap
        font.pixelSize: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Timer {
        id: hideTimer
        onTriggered: bar.close()
    }
}
