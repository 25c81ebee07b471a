import QtQuick

// Speaks a short text through the screen reader, as a notification that
// shows and draws nothing: what a sighted pilot sees change without a word.
Item {
    id: announcement
    visible: false
    Accessible.role: Accessible.Notification

    property string pending
    function say(text) {
        // Texts said within the moment are spoken together.
        pending = showing.running ? pending + ", " + text : text
        showing.restart()
    }
    // Shown a moment later: after the focus move that came with the change
    // (leaving the altitude field completes it), which the screen reader
    // would otherwise speak in its place.
    Timer {
        id: showing
        interval: 100
        onTriggered: {
            announcement.visible = false
            announcement.Accessible.name = announcement.pending
            // Shown again, the notification is spoken again.
            announcement.visible = true
            hiding.restart()
        }
    }
    // Hidden once spoken: shown with a screen that comes back, it would be
    // spoken again.
    Timer {
        id: hiding
        interval: 1000
        onTriggered: announcement.visible = false
    }
}
