import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skyquill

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
        // Copying leaves the focus where it is.
        focusPolicy: Qt.NoFocus
        Accessible.name: "Use Expected Value: " + field.label
        ToolTip.visible: hovered
        ToolTip.text: "Use Expected Value"
        ToolTip.delay: 500
        // Written by the program: shown exactly as handed over, no rules.
        onClicked: field.holder.text = field.expectedValue
    }
}
