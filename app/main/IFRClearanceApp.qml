import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyquill

// The application root: the theme in force, the navigation stack with the
// expected-clearance screen first, and the transient message bar.
Item {
    id: root
    objectName: "applicationRoot"

    IFRClearanceAppState { id: appState }

    // The theme drawn follows the state's flag; each change is faded in
    // from a picture of the window as it was. The state starts with the
    // stored flag, so the first frame is already in the stored theme.
    property bool drawnDark: false
    Component.onCompleted: drawnDark = appState.darkMode
    Material.theme: drawnDark ? Material.Dark : Material.Light
    // The engine keeps the first frame for the next start under this key.
    readonly property string firstLookKey: drawnDark ? "dark" : "light"
    Accessible.name: appState.title

    Connections {
        target: appState
        function onDarkModeChanged() {
            if (crossfade.capture()) {
                crossfade.opacity = 1
                fade.restart()
            }
            root.drawnDark = appState.darkMode
        }
    }

    // The page colour, painted here once for every screen: the screens
    // themselves are transparent.
    Rectangle {
        anchors.fill: parent
        color: (root.Material.theme === Material.Dark ? Themes.dark : Themes.light).pageBackground
    }

    StackView {
        id: navigation
        objectName: "navigation"
        anchors.fill: parent
        // The screens end above a message while it shows: it covers nothing.
        anchors.bottomMargin: messageBar.visible ? messageBar.height + 32 : 0
        // Created by the stack, not handed to it: the stack owns only screens
        // it creates, and the home button must discard this one with the rest.
        Component.onCompleted: push(Qt.resolvedUrl("../screens/ExpectationInputPage.qml"),
                                    { context: appState.context }, StackView.Immediate)
    }

    ThemeCrossfade {
        id: crossfade
        anchors.fill: parent
        opacity: 0
    }
    NumberAnimation {
        id: fade
        target: crossfade
        property: "opacity"
        to: 0
        duration: Themes.changeDuration
        onFinished: crossfade.release()
    }

    TransientMessageBar {
        id: messageBar
        parent: root
    }

    Connections {
        target: TransientMessages
        function onRequested(text, durationMs) { messageBar.show(text, durationMs) }
    }
}
