import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// A one-line text field with an outlined border and a label that floats into
// the border while the field has focus or text.
TextField {
    id: control

    property string label
    // Drawn behind the floating label so that it cuts the border: the colour
    // of the card the field stands on.
    property color labelBackground: Themes.of(Material.theme).cardColor
    property TextHolder holder
    property FocusHolder focusHolder
    property FocusHolder nextFocusHolder
    property alias rules: ruleBinding.rules
    readonly property bool floated: activeFocus || text.length > 0 || preeditText.length > 0

    Accessible.name: label
    font.pixelSize: 16
    topPadding: 12
    bottomPadding: 12
    leftPadding: 12
    rightPadding: 12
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

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        color: "transparent"
        radius: 4
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? control.Material.accentColor : control.Material.hintTextColor
    }

    Label {
        id: floatingLabel
        objectName: "floatingLabel"
        text: control.label
        x: control.leftPadding - leftPadding
        leftPadding: 4
        rightPadding: 4
        y: control.floated ? -height / 2 : (control.height - height) / 2
        font.pixelSize: control.floated ? 12 : 16
        // The style's hint shade reads at about 2.5 : 1: the label names the
        // field, so it takes the secondary text shade, and the primary one
        // while the pilot types (the accent reads at less than 4.5 : 1).
        color: control.activeFocus && !control.readOnly ? control.Material.foreground : control.Material.secondaryTextColor
        // A strip across the border lines only (this field's, and the one of
        // a field just above): a box as tall as the label would also hide
        // the descenders of a text above the field.
        background: Rectangle {
            y: (floatingLabel.height - height) / 2
            height: 6
            color: control.floated ? control.labelBackground : "transparent"
        }
        Behavior on y { NumberAnimation { duration: 120 } }
    }

    // Made from its file on the first right-click: most runs open no field's
    // menu, and then the menu and its controls are never even loaded (typed
    // loosely for that: naming its type would load it with this file).
    property var editMenu: null
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            if (!control.editMenu)
                control.editMenu = Qt.createComponent("TextFieldMenu.qml").createObject(
                            control, { field: control, history: ruleBinding })
            control.editMenu.openAt(point.position)
        }
    }
}
