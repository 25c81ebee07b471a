import QtQuick
import Skyquill.Widgets

// One item of the summary screen: a card with a borderless, read-only
// field, its small label above the large, centred value, and beneath it, for
// a value that differs from the one expected, a small note naming that one.
Card {
    id: card
    property string label
    property string value
    // "expected KEPEK1A", or empty.
    property string note
    // The size of the value in the cockpit face B612, which keeps 1, I and
    // l, 0 and O, 5 and S, 8 and B apart; a value too long for the card at
    // this size is shown smaller, never cut.
    property real valueSize: 24
    readonly property real shownValueSize: Math.max(12, Math.min(card.valueSize, Math.floor(
        card.valueSize * (card.width - 2 * card.padding - 24) / Math.max(1, naturalValue.advanceWidth))))

    TextMetrics {
        id: naturalValue
        font.family: "B612"
        font.pixelSize: card.valueSize
        text: card.value
    }

    // The item is a Tab stop for a screen reader to read label and value;
    // the card rather than its field, which as a text would tell a screen
    // reader of its caret as the screen opens and be taken for the focus
    // without a word when it is the screen's first item.
    activeFocusOnTab: true
    Accessible.role: Accessible.StaticText
    Accessible.name: card.label + " " + (card.value.length > 0 ? card.value : "empty")
                     + (card.note.length > 0 ? ", " + card.note : "")
    FocusRing {
        // Around the card, not in its content: the card takes its size from
        // its one field.
        parent: card
        anchors.fill: parent
        innerRadius: 4
        shown: card.activeFocus
    }

    // As wide as the column it stands in.
    width: parent ? parent.width : implicitWidth
    padding: 8
    // Always laid on a card.
    groundColor: Themes.colors.cardColor

    TextInput {
        id: field
        objectName: card.objectName + "Value"
        anchors.left: parent.left
        anchors.right: parent.right
        readOnly: true
        // Read, never typed into: no Tab stop and no focus on a click.
        activeFocusOnTab: false
        activeFocusOnPress: false
        selectByMouse: true
        text: card.value
        color: Themes.colors.foreground
        selectionColor: Themes.colors.selection
        selectedTextColor: Themes.colors.foreground
        font.family: "B612"
        font.pixelSize: card.shownValueSize
        horizontalAlignment: TextInput.AlignHCenter
        leftPadding: 12
        rightPadding: 12
        topPadding: card.value.length > 0 ? itemLabel.height + 2 : 22
        // At least 64 high, value or not.
        bottomPadding: Math.max(8, 64 - topPadding - contentHeight) + (noteText.visible ? noteText.height + 4 : 0)
        Accessible.role: Accessible.StaticText
        Accessible.name: card.label + " " + (card.value.length > 0 ? card.value : "empty")
                         + (card.note.length > 0 ? ", " + card.note : "")

        Text {
            id: noteText
            objectName: card.objectName + "Note"
            visible: card.note.length > 0
            text: card.note
            anchors.horizontalCenter: parent.horizontalCenter
            y: field.topPadding + field.contentHeight + 4
            width: Math.min(implicitWidth, field.width - field.leftPadding - field.rightPadding)
            elide: Text.ElideRight
            font.pixelSize: 14
            color: Themes.colors.attention
        }

        // Small beside the value: the value is what is read out.
        Text {
            id: itemLabel
            text: card.label
            font.pixelSize: 15
            font.weight: Font.Medium
            // The secondary text shade: the hint shade reads at about 2.5 : 1.
            color: Themes.colors.secondaryText
            x: field.leftPadding
            // The label floats above a value and stands in its place when empty.
            y: card.value.length > 0 ? 0 : (field.height - height) / 2
        }

        // Made from its file on the first right-click: most runs open no
        // field's menu, and then the menu is never loaded (typed loosely
        // for that: naming its type would load it here).
        property var editMenu: null
        // Over the field, for the right button only: the field's own press
        // would move the caret and drop the selection the menu acts on.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: (mouse) => {
                if (!field.editMenu)
                    field.editMenu = Qt.createComponent("TextFieldMenu.qml").createObject(field, { field: field })
                field.editMenu.openAt(Qt.point(mouse.x, mouse.y), false)
            }
        }
    }
}
