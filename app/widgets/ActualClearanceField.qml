import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skyquill.Widgets

// An editable outlined field for one actual value, with a button at its
// trailing end that copies the expected value into it.
OutlinedTextField {
    id: field
    property string expectedValue
    // Takes the focus when Enter is pressed in this field.
    property Item nextItem

    onAccepted: if (nextItem) nextItem.forceActiveFocus(Qt.TabFocusReason)

    Layout.fillWidth: true
    rightPadding: copyButton.width + 4

    IconButton {
        id: copyButton
        objectName: field.objectName + "Copy"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue5c8"
        // A click copies and leaves the focus where it is; Tab reaches the
        // button after its field.
        focusPolicy: Qt.TabFocus
        Accessible.name: field.expectedValue.length > 0
                         ? "Use expected " + field.expectedValue + " for " + field.label
                         : "Use expected value for " + field.label + " (none expected)"
        // The button stands inside its field: keys it leaves must not go on
        // to the field and type there. Tab still moves on.
        Keys.priority: Keys.AfterItem
        Keys.onPressed: event => event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab

        ToolTip {
            objectName: copyButton.objectName + "Tip"
            visible: copyButton.hovered || copyButton.visualFocus
            text: "Use Expected Value"
            delay: 500
            // Beside the button, over the end of its own field: above it,
            // as the style places it, it would cover the field above.
            x: -implicitWidth - 4
            y: (copyButton.height - implicitHeight) / 2
        }
        // Written by the program: shown exactly as handed over, no rules.
        onClicked: {
            field.holder.text = field.expectedValue
            field.announce(field.expectedValue.length > 0 ? field.label + " set to " + field.expectedValue
                                                          : field.label + " emptied")
        }
    }
}
