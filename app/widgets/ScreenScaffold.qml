import QtQuick
import Skyquill.Widgets

// The frame of every screen: the top bar with its leading and trailing
// buttons, and a body that scrolls vertically as one piece, its items laid
// out top to bottom.
Item {
    id: scaffold

    default property alias content: column.data
    property alias leading: topBar.leading
    property alias trailing: topBar.trailing
    // The stack the screen is on; set by the stack.
    property NavigationStack stack: null
    // Whether this is the screen on top of its stack.
    readonly property bool active: stack !== null && stack.currentItem === scaffold
    // The width the body's items share.
    readonly property alias bodyWidth: column.width
    // Space above the body's first item, beyond the margin.
    property alias bodyTopPadding: column.topPadding
    // The height of the body, below the top bar.
    readonly property alias availableHeight: body.height
    // The screen's back button, when it has one: Escape and Alt+Left press
    // it, as on the desktop.
    property ButtonBase backControl: null
    // The edit menu open over this screen, if any: its Escape closes it.
    property Item shownMenu: null
    // Holds the focus when it has left every control.
    readonly property alias spareFocus: spareFocusItem
    // Below this width a screen stacks its cards and fields in one column.
    readonly property int narrowBelow: 900
    readonly property bool narrow: width < narrowBelow
    // Takes the focus when the screen opens while a screen reader reads the
    // program, which then speaks the screen's name (Accessible.name) and
    // this item.
    property Item firstItem

    // In a window not yet active the focus would come without a word: it
    // is given once the window is.
    property bool firstItemPending: false
    function focusFirstItem() {
        firstItemPending = !(scaffold.Window.window && scaffold.Window.window.active)
        if (!firstItemPending && ScreenReader.active && firstItem)
            firstItem.forceActiveFocus(Qt.OtherFocusReason)
    }
    onActiveChanged: if (active) firstItemLater.restart()
    // After the stack has settled its own focus.
    Timer {
        id: firstItemLater
        interval: 0
        onTriggered: scaffold.focusFirstItem()
    }
    Connections {
        target: scaffold.Window.window
        enabled: scaffold.firstItemPending
        function onActiveChanged() { scaffold.focusFirstItem() }
    }

    Accessible.role: Accessible.PageTab

    // First on the Tab path; drawn over the body, so that a tool tip of its
    // buttons shows over the screen.
    TopBar {
        id: topBar
        z: 1
        anchors.left: parent.left
        anchors.right: parent.right
    }

    Item {
        id: spareFocusItem
        objectName: "spareFocus"
    }

    Shortcut {
        sequences: ["Escape", "Alt+Left"]
        enabled: scaffold.active && scaffold.backControl !== null && scaffold.shownMenu === null
        onActivated: scaffold.backControl.press()
    }

    // A tap outside the focused control takes the focus away first.
    TapFocusRelease {
        spareFocus: spareFocusItem
        active: scaffold.active
    }

    // The control that takes the focus, by Tab for one, is scrolled into
    // sight with a margin: a focus the pilot cannot see is no focus.
    Connections {
        target: scaffold.Window
        enabled: scaffold.active
        function onActiveFocusItemChanged() {
            const focused = scaffold.Window.activeFocusItem
            let inBody = false
            for (let item = focused; item !== null && !inBody; item = item.parent)
                inBody = item === body.contentItem
            if (!inBody)
                return
            const shown = body.contentItem.mapFromItem(focused, 0, 0, focused.width, focused.height)
            if (shown.y - 16 < body.contentY)
                body.contentY = Math.max(0, shown.y - 16)
            else if (shown.y + shown.height + 16 > body.contentY + body.height)
                body.contentY = Math.min(body.contentHeight - body.height, shown.y + shown.height + 16 - body.height)
        }
    }

    Flickable {
        id: body
        objectName: "body"
        anchors.fill: parent
        anchors.topMargin: topBar.height
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16
        }
    }

    ScrollBar {
        objectName: "bodyScrollBar"
        target: body
        anchors.right: parent.right
        anchors.top: body.top
        anchors.bottom: body.bottom
    }
}
