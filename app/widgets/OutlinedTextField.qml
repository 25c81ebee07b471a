import QtQuick
import Skyquill.Widgets

// A one-line text field with an outlined border and a label that floats into
// the border while the field has focus or text.
TextInput {
    id: control

    property string label
    // Drawn behind the floating label so that it cuts the border: the colour
    // of the card the field stands on.
    property color labelBackground: Themes.colors.cardColor
    property TextHolder holder
    property FocusHolder focusHolder
    property FocusHolder nextFocusHolder
    property alias rules: ruleBinding.rules
    readonly property bool floated: activeFocus || text.length > 0 || preeditText.length > 0
    readonly property alias background: frame
    readonly property alias hovered: pointer.hovered
    // Room above and below the line, for a field 48 high.
    readonly property real verticalRoom: Math.max(12, (48 - contentHeight) / 2)

    Accessible.role: Accessible.EditableText
    Accessible.name: label
    Accessible.focusable: true
    activeFocusOnTab: true
    // A clearance value is shown in the cockpit face, which keeps 1, I and l,
    // 0 and O, 5 and S, 8 and B apart.
    property bool holdsClearance: false
    font.pixelSize: 16
    Binding on font.family {
        when: control.holdsClearance
        value: "B612"
    }
    topPadding: verticalRoom
    bottomPadding: verticalRoom
    leftPadding: 12
    rightPadding: 12
    color: Themes.colors.foreground
    selectionColor: Themes.colors.selection
    selectedTextColor: Themes.colors.foreground
    selectByMouse: true
    cursorDelegate: Caret {}
    // No autocorrection, no suggestions, nothing learnt by the input method.
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
    EnterKey.type: Qt.EnterKeyNext
    onAccepted: if (nextFocusHolder) nextFocusHolder.requestFocus()

    InputRuleBinding {
        id: ruleBinding
        field: control
        holder: control.holder
        onRefused: typed => control.announce(typed + " not accepted")
    }

    // Tells a screen reader user what changed without being typed here.
    function announce(text) { announcement.say(text) }
    Announcement { id: announcement }

    Binding {
        when: control.focusHolder !== null
        target: control.focusHolder
        property: "item"
        value: control
    }

    // The pointer over a field shows as the text cursor; the border keeps
    // its colour, so that passing over the fields draws no frame.
    HoverHandler {
        id: pointer
        cursorShape: Qt.IBeamCursor
    }

    Rectangle {
        id: frame
        z: -1
        anchors.fill: parent
        color: "transparent"
        radius: 4
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Themes.colors.accent : Themes.colors.fieldOutline
    }

    Text {
        id: floatingLabel
        objectName: "floatingLabel"
        // What is painted behind the label.
        readonly property alias background: strip
        text: control.label
        x: control.leftPadding - leftPadding
        leftPadding: 4
        rightPadding: 4
        y: control.floated ? -height / 2 : (control.height - height) / 2
        font.pixelSize: control.floated ? 12 : 16
        // The hint shade reads at about 2.5 : 1: the label names the field,
        // so it takes the secondary text shade, and the primary one while
        // the pilot types (the accent reads at less than 4.5 : 1).
        color: control.activeFocus && !control.readOnly ? Themes.colors.foreground : Themes.colors.secondaryText
        Behavior on y { NumberAnimation { duration: 120 } }

        // A strip across the border lines only (this field's, and the one of
        // a field just above): a box as tall as the label would also hide
        // the descenders of a text above the field.
        Rectangle {
            id: strip
            z: -1
            width: floatingLabel.width
            y: (floatingLabel.height - height) / 2
            height: 6
            color: control.floated ? control.labelBackground : "transparent"
        }
    }

    // Made from its file when first opened: most runs open no field's menu,
    // and then the menu is never even loaded (typed loosely for that: naming
    // its type would load it with this file).
    property var editMenu: null
    function openEditMenu(point: point, byKey: bool) {
        if (!editMenu)
            editMenu = Qt.createComponent("TextFieldMenu.qml").createObject(
                        control, { field: control, history: ruleBinding })
        editMenu.openAt(point, byKey)
    }

    // The menu key and Shift+F10 open the menu at the caret.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            event.accepted = true
            const caret = cursorRectangle
            openEditMenu(Qt.point(caret.x, caret.y + caret.height), true)
        }
    }

    // Over the field, for the right button only: the field's own press
    // would move the caret and drop the selection the menu acts on. A press
    // outside the selection moves the caret there, as desktop editors do.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: (mouse) => {
            const at = control.positionAt(mouse.x, mouse.y)
            if (control.selectionStart === control.selectionEnd || at < control.selectionStart
                    || at > control.selectionEnd)
                control.cursorPosition = at
        }
        onClicked: (mouse) => control.openEditMenu(Qt.point(mouse.x, mouse.y), false)
    }
}
