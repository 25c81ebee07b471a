import QtQuick
import Skyquill.Widgets

// An editable outlined field for one actual value, with a button at its
// trailing end that copies the expected value into it, and before it a mark
// while the value differs from the expected one.
OutlinedTextField {
    id: field
    property string expectedValue
    // Whether the value differs from the expected one, and the words a
    // screen reader says of it ("differs from expected KEPEK1A").
    property bool differs
    property string differenceNote
    // Takes the focus when Enter is pressed in this field.
    property Item nextItem

    onAccepted: if (nextItem) nextItem.forceActiveFocus(Qt.TabFocusReason)

    // As wide as the column it stands in.
    width: parent ? parent.width : implicitWidth
    holdsClearance: true
    rightPadding: copyButton.width + 4 + (differenceMark.visible ? differenceMark.width + 8 : 0)
    Accessible.description: differenceNote

    // A sign and a word, not a colour alone.
    Row {
        id: differenceMark
        objectName: field.objectName + "Difference"
        visible: field.differs
        anchors.right: copyButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Label {
            text: "\u2260"
            color: Themes.colors.attention
            font.pixelSize: 16
            font.bold: true
        }
        Label {
            text: "Changed"
            color: Themes.colors.attention
            font.bold: true
        }
    }

    IconButton {
        id: copyButton
        objectName: field.objectName + "Copy"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue5c8"
        // A click copies and leaves the focus where it is; Tab reaches the
        // button after its field.
        Accessible.name: field.expectedValue.length > 0
                         ? "Use expected " + field.expectedValue + " for " + field.label
                         : "Use expected value for " + field.label + " (none expected)"
        // The button stands inside its field: keys it leaves must not go on
        // to the field and type there. Tab still moves on.
        Keys.priority: Keys.AfterItem
        Keys.onPressed: event => event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
        tipText: "Use Expected Value"
        // Beside the button, over the end of its own field: above it, it
        // would cover the field above.
        tip.x: -tip.width - 4
        tip.y: (copyButton.height - tip.height) / 2
        // Written by the program: shown exactly as handed over, no rules.
        onClicked: {
            field.holder.text = field.expectedValue
            field.announce(field.expectedValue.length > 0 ? field.label + " set to " + field.expectedValue
                                                          : field.label + " emptied")
        }
    }
}
