import QtQuick

// The stack of screens: push one on top, go back to the one below, or push
// one that replaces them all. The screen coming in slides in from half the
// width and fades in while the one going out slides the other way and fades
// out. Screens below the top one are kept, hidden. Every screen (a
// ScreenScaffold, named here as Item: the scaffold names this type) is created
// from its file here and handed this stack.
FocusScope {
    id: stack

    readonly property int depth: screens.length
    readonly property Item currentItem: screens.length > 0 ? screens[screens.length - 1] : null
    // Whether a change of screens is running.
    readonly property bool busy: entering.running || leaving.running
    // Bottom to top; replaced whole at each change, so that it tells them.
    property var screens: []

    function get(index: int): Item {
        return index >= 0 && index < screens.length ? screens[index] : null
    }

    // Opens the screen of the file on top.
    function push(url: url, properties: var): void {
        const screen = make(url, properties)
        if (screen === null)
            return
        const below = currentItem
        screens = screens.concat([screen])
        show(screen, below, 1, false, false)
    }

    // Opens the first screen, at once.
    function start(url: url, properties: var): void {
        const screen = make(url, properties)
        if (screen === null)
            return
        screens = [screen]
        show(screen, null, 1, true, false)
    }

    // Back to the screen below the top one.
    function pop(): void {
        if (screens.length < 2)
            return
        const top = currentItem
        screens = screens.slice(0, -1)
        show(currentItem, top, -1, false, true)
    }

    // Opens the screen of the file as the only one on the stack.
    function replaceAll(url: url, properties: var): void {
        const screen = make(url, properties)
        if (screen === null)
            return
        const top = currentItem
        const rest = []
        for (let i = 0; i < screens.length - 1; ++i)
            rest.push(screens[i])
        screens = [screen]
        for (const old of rest)
            old.destroy()
        show(screen, top, 1, false, true)
    }

    function make(url: url, properties: var): Item {
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const made = Object.assign({ stack: stack, visible: false }, properties)
        const screen = component.createObject(stack, made) as Item
        if (screen !== null) {
            screen.width = Qt.binding(() => stack.width)
            screen.height = Qt.binding(() => stack.height)
        }
        return screen
    }

    // Brings `incoming` in over `outgoing`, from the right (direction 1) or
    // the left (-1); `outgoing` is destroyed after when discard.
    function show(incoming: Item, outgoing: Item, direction: int, immediate: bool,
                  discard: bool): void {
        entering.complete()
        leaving.complete()
        incoming.visible = true
        incoming.focus = true
        if (outgoing !== null)
            outgoing.focus = false
        if (immediate || outgoing === null) {
            incoming.x = 0
            incoming.opacity = 1
            if (outgoing !== null)
                finishLeaving(outgoing, discard)
            return
        }
        entering.target = incoming
        entering.from = direction * stack.width / 2
        leaving.target = outgoing
        leaving.to = -direction * stack.width / 2
        leaving.discard = discard
        entering.restart()
        leaving.restart()
    }

    function finishLeaving(screen: Item, discard: bool): void {
        if (discard) {
            screen.destroy()
        } else {
            screen.visible = false
            screen.x = 0
            screen.opacity = 1
        }
    }

    ParallelAnimation {
        id: entering
        property Item target
        property real from
        NumberAnimation { target: entering.target; property: "x"; from: entering.from; to: 0; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: entering.target; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    ParallelAnimation {
        id: leaving
        property Item target
        property real to
        property bool discard
        NumberAnimation { target: leaving.target; property: "x"; from: 0; to: leaving.to; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: leaving.target; property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.OutCubic }
        // Also when cut short by the next change.
        onRunningChanged: {
            if (!running && leaving.target !== null) {
                stack.finishLeaving(leaving.target, leaving.discard)
                leaving.target = null
            }
        }
    }
}
