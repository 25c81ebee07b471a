import QtQuick
import Skyquill.Widgets

// The text cursor of a field. It blinks while the pilot works in the field
// and stays solid once the field has been left alone for a few seconds, as
// desktop editors do: a focused field left alone draws no frames.
Rectangle {
    id: caret
    objectName: "caret"

    readonly property TextInput field: parent as TextInput
    // How long the caret keeps blinking after the last change in the field.
    readonly property int blinkingFor: 5000
    // The platform's flash time comes from here; typed loosely, for the linter
    // knows Qt.styleHints only as a QObject.
    readonly property var styleHints: Qt.styleHints

    width: 2
    color: Themes.colors.accent
    visible: field !== null && field.activeFocus && !field.readOnly && field.selectionStart === field.selectionEnd
    onVisibleChanged: wake()
    // The field makes its caret when it first takes the focus, already visible.
    Component.onCompleted: wake()

    function wake() {
        opacity = 1
        if (visible && blinkTimer.interval > 0) {
            blinkTimer.restart()
            idleTimer.restart()
        } else {
            blinkTimer.stop()
            idleTimer.stop()
        }
    }

    Connections {
        target: caret.field
        function onCursorPositionChanged() { caret.wake() }
        function onTextChanged() { caret.wake() }
    }

    Timer {
        id: blinkTimer
        interval: caret.styleHints.cursorFlashTime / 2
        repeat: true
        onTriggered: caret.opacity = caret.opacity > 0 ? 0 : 1
    }
    Timer {
        id: idleTimer
        interval: caret.blinkingFor
        onTriggered: {
            blinkTimer.stop()
            caret.opacity = 1
        }
    }
}
