import QtQuick
import Skyquill.Widgets

// An editable outlined field for one actual value, with a button at its
// trailing end that copies the expected value into it.
OutlinedTextField {
    id: field
    property string expectedValue
    // Takes the focus when Enter is pressed in this field.
    property Item nextItem

    onAccepted: if (nextItem) nextItem.forceActiveFocus(Qt.TabFocusReason)

    // As wide as the column it stands in.
    width: parent ? parent.width : implicitWidth
    rightPadding: copyButton.width + 4

    IconButton {
        id: copyButton
        objectName: field.objectName + "Copy"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue5c8"
        // A click copies and leaves the focus where it is; Tab reaches the
        // button after its field.
        Accessible.name: "Use Expected Value: " + field.label
        tipText: "Use Expected Value"
        // Beside the button, over the end of its own field: above it, it
        // would cover the field above.
        tip.x: -tip.width - 4
        tip.y: (copyButton.height - tip.height) / 2
        // Written by the program: shown exactly as handed over, no rules.
        onClicked: field.holder.text = field.expectedValue
    }
}
