import QtQuick

// A tool tip: a short text in a dark box, shown a moment after the pointer
// (or the keyboard's focus) came onto its control, hidden as it leaves. The
// control places it; it is drawn over the control's neighbours.
Rectangle {
    id: tip
    property string text
    // Whether the pointer or the focus is on the control.
    property bool wanted: false
    property int delay: 500

    visible: false
    z: 10
    width: label.implicitWidth + 32
    height: Math.max(32, label.implicitHeight + 16)
    radius: 2
    color: "#616161"
    opacity: 0.9
    onWantedChanged: {
        if (wanted) {
            waiting.restart()
        } else {
            waiting.stop()
            visible = false
        }
    }

    Text {
        id: label
        anchors.centerIn: parent
        // Laid out only once shown: most tips never are.
        text: tip.visible ? tip.text : ""
        color: "white"
        font.pixelSize: 14
    }
    Timer {
        id: waiting
        interval: tip.delay
        onTriggered: tip.visible = tip.wanted
    }
}
