import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill.Widgets

// The frame of every screen: the top bar with its
// leading and trailing buttons, and a body that scrolls vertically as one
// piece, its items laid out top to bottom.
Page {
    id: scaffold

    default property alias content: column.data
    property alias leading: leadingButtons.data
    property alias trailing: trailingButtons.data
    // The width the body's items share.
    readonly property alias bodyWidth: column.width
    // Holds the focus when it has left every control.
    readonly property alias spareFocus: spareFocusItem
    // Takes the focus when the screen opens while a screen reader reads the
    // program, which then speaks the screen's name (Accessible.name) and
    // this item.
    property Item firstItem

    Accessible.role: Accessible.Pane
    // In a window not yet active the focus would come without a word: it
    // is given once the window is.
    property bool firstItemPending: false
    function focusFirstItem() {
        firstItemPending = !(scaffold.Window.window && scaffold.Window.window.active)
        if (!firstItemPending && ScreenReader.active && firstItem)
            firstItem.forceActiveFocus(Qt.OtherFocusReason)
    }
    StackView.onActivated: firstItemLater.restart()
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

    // The root paints the background colour once beneath every screen.
    background: null

    header: TopBar {
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Row { id: leadingButtons }
            Item { Layout.fillWidth: true }
            Row { id: trailingButtons }
        }
    }

    Item {
        id: spareFocusItem
        objectName: "spareFocus"
    }

    // A tap outside the focused control takes the focus away first.
    TapFocusRelease {
        spareFocus: spareFocusItem
        active: scaffold.StackView.status === StackView.Active
    }

    // The control that takes the focus, by Tab for one, is scrolled into
    // sight with a margin: a focus the pilot cannot see is no focus.
    Connections {
        target: scaffold.Window
        enabled: scaffold.StackView.status === StackView.Active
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
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // In sight whenever there is more to scroll to, not only while
        // scrolling.
        ScrollBar.vertical: ScrollBar {
            objectName: "bodyScrollBar"
            policy: body.height > 0 && body.contentHeight > body.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16
        }
    }
}
