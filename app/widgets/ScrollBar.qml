import QtQuick
import Skyquill.Widgets

// A vertical scroll bar along the right edge of a flickable: in sight while
// there is more to scroll to, hidden while everything fits. The handle can
// be dragged; a press beside it moves it there. A press on it leaves the
// keyboard's focus where it is (keepsFocus).
Item {
    id: bar
    property Flickable target
    readonly property bool keepsFocus: true
    readonly property bool needed: target !== null && target.height > 0 && target.contentHeight > target.height
    // As the stock bar tells it: 2 while always shown, 0 otherwise.
    readonly property int policy: needed ? 2 : 0
    readonly property alias contentItem: handle
    readonly property bool pressed: pointer.pressed
    // What the bar lies on: the screen's background colour, as the root
    // paints it. With the software renderer the handle is drawn as the
    // opaque colour it gives over that: a translucent fill as tall as this
    // one is blended row by row, split over a pool of threads.
    property color groundColor: Qt.tint(bar.Window.window ? bar.Window.window.color : "white",
                                        Themes.colors.screenBackground)

    function shown(colour: color): color {
        return Themes.softwareRenderer ? Qt.tint(bar.groundColor, colour) : colour
    }

    width: 13
    visible: needed
    Accessible.role: Accessible.ScrollBar

    // The part of the content that is shown, and where it starts.
    readonly property real shownFraction: needed ? target.height / target.contentHeight : 1
    readonly property real shownStart: needed ? target.contentY / target.contentHeight : 0

    function scrollTo(handleY: real) {
        const room = height - handle.height
        const fraction = room > 0 ? Math.max(0, Math.min(1, handleY / room)) : 0
        target.contentY = fraction * (target.contentHeight - target.height)
    }

    Rectangle {
        id: handle
        x: 1
        width: bar.width - 2
        y: bar.shownStart * bar.height
        height: Math.max(24, bar.shownFraction * bar.height)
        radius: width / 2
        opacity: bar.needed ? 1 : 0
        color: bar.shown(bar.pressed || pointer.containsMouse ? Themes.colors.scrollHandleActive
                                                              : Themes.colors.scrollHandle)
    }

    MouseArea {
        id: pointer
        property real grip: 0
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPressed: (mouse) => {
            // Held where it was taken, or by its middle when taken beside it.
            grip = mouse.y >= handle.y && mouse.y <= handle.y + handle.height ? mouse.y - handle.y : handle.height / 2
            bar.scrollTo(mouse.y - grip)
        }
        onPositionChanged: (mouse) => { if (pressed) bar.scrollTo(mouse.y - grip) }
    }
}
