import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// The right-click menu of a text field. Cut, Paste and Delete are the
// field's own edits, so they pass its input rules as typing does; Undo and
// Redo go to the field's history. The menu takes no focus: the field keeps
// it, and a field that acts when the pilot leaves it does not act on a menu.
Menu {
    id: menu
    objectName: "textFieldMenu"

    property TextField field
    property InputRuleBinding history: null
    readonly property bool editable: !field.readOnly
    readonly property bool hasSelection: field.selectedText.length > 0

    component Entry: MenuItem {
        focusPolicy: Qt.NoFocus
    }

    focus: false

    Entry {
        text: "Undo"
        enabled: menu.editable && menu.history !== null && menu.history.canUndo
        onTriggered: menu.history.undo()
    }
    Entry {
        text: "Redo"
        enabled: menu.editable && menu.history !== null && menu.history.canRedo
        onTriggered: menu.history.redo()
    }
    MenuSeparator {}
    Entry {
        text: "Cut"
        enabled: menu.editable && menu.hasSelection
        onTriggered: menu.field.cut()
    }
    Entry {
        text: "Copy"
        enabled: menu.hasSelection
        onTriggered: menu.field.copy()
    }
    Entry {
        text: "Paste"
        enabled: menu.editable && menu.field.canPaste
        onTriggered: menu.field.paste()
    }
    Entry {
        text: "Delete"
        enabled: menu.editable && menu.hasSelection
        onTriggered: menu.field.remove(menu.field.selectionStart, menu.field.selectionEnd)
    }
    MenuSeparator {}
    Entry {
        text: "Select All"
        enabled: menu.field.length > 0 && menu.field.selectedText.length < menu.field.length
        onTriggered: menu.field.selectAll()
    }

    // Opens at a point of the field, which takes the focus first when it is
    // a field to type into, as a click would give it.
    function openAt(point) {
        if (field.activeFocusOnPress && !field.activeFocus) field.forceActiveFocus(Qt.MouseFocusReason)
        popup(point.x, point.y)
    }
}
