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
    // hangs on this one property, so a change is one repaint in which text
    // and what it stands on change together. The state starts with the
    // stored flag, so the first frame is already in the stored theme.
    Binding {
        target: Themes
        property: "darkTheme"
        value: appState.context.darkMode
    }
    // The engine keeps the first frame for the next start under this key
    // (none while it is empty).
    readonly property string firstLookKey: appState.firstLookKey
    // The engine keeps the window above all others while this holds: from
    // its first showing when the stored choice says so, and after each click
    // on the pin.
    readonly property bool keepAbove: appState.context.keepOnTop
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

    // The desktop's keys to close a window: closed as by its close button,
    // so that what is pending is written.
    Shortcut {
        sequences: ["Ctrl+W", "Ctrl+Q"]
        onActivated: root.Window.window.close()
    }

    TransientMessageBar {
        id: messageBar
        parent: root
    }

    // What the screens hand up through their context.
    Connections {
        target: appState.context
        function onMessageRequested(text, durationMs) { messageBar.show(text, durationMs) }
    }
}
