import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill.Widgets

// One item of the summary screen: a card with a borderless, read-only
// field, its label bold above the large, centred value.
Card {
    id: card
    property string label
    property string value

    // The item is a Tab stop for a screen reader to read label and value;
    // the card rather than its field, which as a text would tell a screen
    // reader of its caret as the screen opens and be taken for the focus
    // without a word when it is the screen's first item.
    activeFocusOnTab: true
    Accessible.role: Accessible.StaticText
    Accessible.name: card.label + " " + (card.value.length > 0 ? card.value : "empty")
    FocusRing {
        // Around the card, not in its content: the card takes its size from
        // its one field.
        parent: card
        anchors.fill: parent
        innerRadius: 4
        shown: card.activeFocus
    }

    Layout.fillWidth: true
    padding: 8
    // Always laid on a card.
    groundColor: Themes.of(card.Material.theme).cardColor

    TextField {
        id: field
        objectName: card.objectName + "Value"
        anchors.left: parent.left
        anchors.right: parent.right
        readOnly: true
        // Read, never typed into: no Tab stop and no focus on a click.
        activeFocusOnTab: false
        activeFocusOnPress: false
        text: card.value
        font.pixelSize: 24
        horizontalAlignment: TextInput.AlignHCenter
        topPadding: card.value.length > 0 ? 30 : 22
        bottomPadding: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: card.label + " " + (card.value.length > 0 ? card.value : "empty")
        background: Item { implicitHeight: 64 }

        Label {
            text: card.label
            font.pixelSize: 18
            font.bold: true
            // The secondary text shade: the hint shade reads at about 2.5 : 1.
            color: field.Material.secondaryTextColor
            x: field.leftPadding
            // The label floats above a value and stands in its place when empty.
            y: card.value.length > 0 ? 0 : (field.height - height) / 2
        }

        // Made from its file on the first right-click: most runs open no
        // field's menu, and then the menu and its controls are never loaded
        // (typed loosely for that: naming its type would load it here).
        property var editMenu: null
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: {
                if (!field.editMenu)
                    field.editMenu = Qt.createComponent("TextFieldMenu.qml").createObject(field, { field: field })
                field.editMenu.openAt(point.position)
            }
        }
    }
}
