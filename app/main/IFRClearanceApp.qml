import QtQuick
import Skyquill
import Skyquill.Widgets

// The application root: the theme in force, the navigation stack with the
// expected-clearance screen first, and the transient message bar.
Item {
    id: root
    objectName: "applicationRoot"

    IFRClearanceAppState { id: appState }

    // The theme drawn follows the context's flag. Every colour of the window
    // hangs on the themes' colours, so each step of a change is one repaint
    // in which text and what it stands on change together. The state starts
    // with the stored flag, so the first frame is already in the stored
    // theme, without a fade.
    Binding {
        target: Themes
        property: "darkTheme"
        value: appState.context.darkMode
    }
    // Every later change of theme fades from one to the other.
    Component.onCompleted: Themes.transitionMs = 200
    // The engine keeps the first frame for the next start under this key
    // (none while it is empty).
    readonly property string firstLookKey: appState.firstLookKey
    // The engine keeps the window above all others while this holds: from
    // its first showing when the stored choice says so, and after each click
    // on the pin.
    readonly property bool keepAbove: appState.context.keepOnTop
    // The engine takes this system-wide shortcut for the window (empty:
    // none), and calls the two functions below.
    readonly property string globalShortcut: appState.globalShortcut
    function broughtForward() { appState._focusFirstEmptyField(navigation.currentItem) }
    function globalShortcutTaken() { appState._reportShortcutTaken() }
    Accessible.name: appState.title

    // The background colour, painted here once for every screen: the screens
    // themselves are transparent. A translucent background is painted as the
    // opaque colour it gives over the window's own: a fill, where blending
    // it into every pixel of each full repaint costs as much as the rest of
    // the frame with the software renderer.
    Rectangle {
        id: page
        anchors.fill: parent
        color: Qt.tint(root.Window.window ? root.Window.window.color : "white", Themes.colors.screenBackground)
    }
    // The host paints its window in this colour until the first frame is in.
    readonly property color pageColour: page.color

    // The text zoom scales the whole content: the screens are laid out in
    // the window's size divided by it, so that the narrow layout takes over
    // as the content grows, and never narrower than the narrowest window the
    // screens are made for, so that nothing is cut.
    readonly property real zoom: Math.min(appState.textZoom / 100, Math.max(1, root.width / 420))
    function zoomIn() { appState._zoomIn() }
    function zoomOut() { appState._zoomOut() }
    function resetZoom() { appState._resetZoom() }
    Item {
        id: zoomed
        objectName: "zoomedContent"
        width: root.width / root.zoom
        height: root.height / root.zoom
        scale: root.zoom
        transformOrigin: Item.TopLeft

        NavigationStack {
            id: navigation
            objectName: "navigation"
            anchors.fill: parent
            // The screens end above a message while it shows: it covers nothing.
            anchors.bottomMargin: messageBar.visible ? messageBar.height + 32 : 0
            // Created by the stack, not handed to it: the stack owns the screens
            // it creates, and the home button discards this one with the rest.
            Component.onCompleted: start(Qt.resolvedUrl("Screens/ExpectationInputPage.qml"), { context: appState.context })
        }

        TransientMessageBar {
            id: messageBar
        }
    }
    Shortcut {
        sequences: ["Ctrl++", "Ctrl+="]
        onActivated: root.zoomIn()
    }
    // Each sequence named once in the window: one named twice would be
    // ambiguous, and then not taken.
    Shortcut {
        sequence: "Ctrl+-"
        onActivated: root.zoomOut()
    }
    Shortcut {
        sequence: "Ctrl+0"
        onActivated: root.resetZoom()
    }

    // The desktop's keys to close a window: closed as by its close button,
    // so that what is pending is written.
    Shortcut {
        sequences: ["Ctrl+W", "Ctrl+Q"]
        onActivated: root.Window.window.close()
    }

    // What the screens hand up through their context.
    Connections {
        target: appState.context
        function onMessageRequested(text, durationMs) { messageBar.show(text, durationMs) }
    }
}
