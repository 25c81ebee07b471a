import QtQuick
import Skyquill.Widgets

// The right-click menu of a text field. Cut, Paste and Delete are the
// field's own edits, so they pass its input rules as typing does; Undo and
// Redo go to the field's history. The menu takes no focus: the field keeps
// it, and a field that acts when the pilot leaves it does not act on a menu.
// It shows over the whole window; a press beside it, or Escape, closes it.
// Opened from the keyboard, Up and Down move between its entries and Enter
// chooses one.
Item {
    id: menu
    objectName: "textFieldMenu"

    property TextInput field
    property InputRuleBinding history: null
    readonly property bool editable: !field.readOnly
    readonly property bool hasSelection: field.selectedText.length > 0
    readonly property bool opened: visible
    readonly property int count: entries.children.length

    // The entry at an index, separators counted.
    function itemAt(index: int): Item {
        return index >= 0 && index < entries.children.length ? entries.children[index] : null
    }

    // The entry that Up, Down and Enter act on; none when opened by the pointer.
    property int current: -1
    // The screen the field is on, told while the menu shows over it.
    property ScreenScaffold screen: null

    // Opens at a point of the field, which takes the focus first when it is
    // a field to type into, as a click would give it. From the keyboard
    // (byKey), the first entry that can be chosen is the current one.
    function openAt(point: point, byKey: bool) {
        if (field.activeFocusOnPress && !field.activeFocus)
            field.forceActiveFocus(Qt.MouseFocusReason)
        const window = field.Window.window
        if (window === null)
            return
        screen = null
        for (let item = field.parent; item !== null && screen === null; item = item.parent)
            if (item instanceof ScreenScaffold)
                screen = item
        parent = window.contentItem
        const at = field.mapToItem(parent, point.x, point.y)
        box.x = Math.max(0, Math.min(at.x, parent.width - box.width))
        // Below the point, or above it (and above the caret's line when
        // opened at the caret) where the window ends too soon.
        const above = at.y - (byKey ? field.cursorRectangle.height : 0) - box.height
        box.y = at.y + box.height <= parent.height || above < 0 ? Math.max(0, Math.min(at.y, parent.height - box.height))
                                                               : above
        current = -1
        if (byKey)
            step(1)
        visible = true
        if (screen !== null)
            screen.shownMenu = menu
    }

    function close() {
        visible = false
        if (screen !== null && screen.shownMenu === menu)
            screen.shownMenu = null
    }

    onCurrentChanged: {
        for (let i = 0; i < entries.children.length; ++i) {
            const item = entries.children[i]
            if (item.chosen !== undefined)
                item.chosen = i === current
        }
    }

    // Moves the current entry to the next one that can be chosen that way.
    function step(direction: int) {
        const count = entries.children.length
        let index = current
        for (let i = 0; i < count; ++i) {
            index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count
            const item = entries.children[index]
            if (item.chosen !== undefined && item.enabled) {
                current = index
                return
            }
        }
    }

    // Each entry's action closes the menu first.
    component Entry: Rectangle {
        id: entry
        property string text
        property string shortcut
        signal triggered()
        // Whether it is the entry that the keys act on (set by the menu: an
        // inline component sees none of the file's ids).
        property bool chosen: false

        width: parent ? parent.width : 0
        height: 40
        color: (pointer.containsMouse || chosen) && enabled ? Themes.colors.hover : "transparent"
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        Accessible.onPressAction: if (enabled) entry.triggered()

        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            font.pixelSize: 14
            color: entry.enabled ? Themes.colors.foreground : Themes.colors.hintText
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: entry.shortcut
            font.pixelSize: 12
            color: Themes.colors.secondaryText
        }
        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            onClicked: entry.triggered()
        }
    }
    component Separator: Item {
        width: parent ? parent.width : 0
        height: 17
        Rectangle {
            y: 8
            width: parent.width
            height: 1
            color: Themes.colors.divider
        }
    }

    visible: false
    z: 100
    anchors.fill: parent

    // A press beside the menu closes it, and goes no further.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: menu.close()
    }

    Shortcut {
        sequence: "Escape"
        enabled: menu.visible
        onActivated: menu.close()
    }
    // The field takes neither of these keys, so they reach the menu.
    Shortcut {
        sequence: "Down"
        enabled: menu.visible
        onActivated: menu.step(1)
    }
    Shortcut {
        sequence: "Up"
        enabled: menu.visible
        onActivated: menu.step(-1)
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: menu.visible && menu.current >= 0
        onActivated: {
            const entry = menu.itemAt(menu.current)
            if (entry.enabled)
                entry.triggered()
        }
    }

    Item {
        id: box
        // Presses on the menu leave the focus in the field.
        readonly property bool keepsFocus: true
        width: 200
        height: entries.height + 16
        Accessible.role: Accessible.PopupMenu

        Shadow {
            groundColor: Themes.colors.cardColor
            boxRadius: 3
            opacities: [0.2, 0.1, 0.05, 0.025]
        }
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: Themes.colors.menuColor
        }
        // A press on a separator or a disabled entry does nothing.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
        Column {
            id: entries
            y: 8
            width: parent.width

            Entry {
                text: "Undo"
                shortcut: "Ctrl+Z"
                enabled: menu.editable && menu.history !== null && menu.history.canUndo
                onTriggered: { menu.close(); menu.history.undo() }
            }
            Entry {
                text: "Redo"
                shortcut: "Ctrl+Y"
                enabled: menu.editable && menu.history !== null && menu.history.canRedo
                onTriggered: { menu.close(); menu.history.redo() }
            }
            Separator {}
            Entry {
                text: "Cut"
                shortcut: "Ctrl+X"
                enabled: menu.editable && menu.hasSelection
                onTriggered: { menu.close(); menu.field.cut() }
            }
            Entry {
                text: "Copy"
                shortcut: "Ctrl+C"
                enabled: menu.hasSelection
                onTriggered: { menu.close(); menu.field.copy() }
            }
            Entry {
                text: "Paste"
                shortcut: "Ctrl+V"
                enabled: menu.editable && menu.field.canPaste
                onTriggered: { menu.close(); menu.field.paste() }
            }
            Entry {
                text: "Delete"
                shortcut: "Del"
                enabled: menu.editable && menu.hasSelection
                onTriggered: { menu.close(); menu.field.remove(menu.field.selectionStart, menu.field.selectionEnd) }
            }
            Separator {}
            Entry {
                text: "Select All"
                shortcut: "Ctrl+A"
                enabled: menu.field.length > 0 && menu.field.selectedText.length < menu.field.length
                onTriggered: { menu.close(); menu.field.selectAll() }
            }
        }
    }
}
