import QtQuick

// A short message at the bottom of the window, over whatever screen is on top.
// It takes no input, so a click on it reaches what lies beneath, and the root
// keeps the screens clear of it while it shows.
Rectangle {
    id: bar
    objectName: "transientMessage"
    property string text

    function show(text, durationMs) {
        bar.text = text
        hideTimer.interval = durationMs
        hideTimer.restart()
        // Shown again, a message that is showing is spoken again.
        visible = false
        visible = true
    }

    visible: false
    x: (parent.width - width) / 2
    y: parent.height - height - 16
    width: Math.min(parent.width - 32, 640)
    height: message.implicitHeight + 28
    color: "#323232"
    radius: 4
    // A screen reader speaks a notification as it shows.
    Accessible.role: Accessible.Notification
    Accessible.name: text

    Text {
        id: message
        anchors.fill: parent
        anchors.margins: 14
        text: bar.text
        color: "white"
        wrapMode: Text.Wrap
        font.pixelSize: 14
    }

    Timer {
        id: hideTimer
        onTriggered: bar.visible = false
    }
}
