import QtQuick

// What every button shares: a click, the pointer on it, a press by mouse or
// by key (Space, and Enter where enterPresses), the Tab stop, and the
// accessible action. A click leaves the focus where it is. The buttons draw
// themselves over it.
Item {
    id: button
    property string text
    property bool checked: false
    // Whether a click toggles checked (before clicked is told).
    property bool checkable: false
    property bool enterPresses: true
    readonly property bool hovered: pointer.containsMouse
    readonly property bool down: pointer.pressed || keyDown
    // The focus of a button only ever comes by keyboard or program.
    readonly property bool visualFocus: activeFocus
    property bool keyDown: false
    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.name: text
    Accessible.onPressAction: if (enabled) button.press()

    function press() {
        if (checkable)
            checked = !checked
        clicked()
    }

    function pressesBy(event: KeyEvent): bool {
        return !event.isAutoRepeat && (event.key === Qt.Key_Space
                || (button.enterPresses && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)))
    }

    Keys.onPressed: (event) => {
        if (button.pressesBy(event)) {
            button.keyDown = true
            event.accepted = true
        }
    }
    Keys.onReleased: (event) => {
        if (button.keyDown && button.pressesBy(event)) {
            button.keyDown = false
            event.accepted = true
            button.press()
        }
    }
    onActiveFocusChanged: if (!activeFocus) keyDown = false

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.press()
    }
}
