import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill

// One item of the readback summary: a card with a borderless, read-only
// field, its label bold above the large, centred value.
Card {
    id: card
    property string label
    property string value

    Layout.fillWidth: true
    padding: 8

    TextField {
        id: field
        objectName: card.objectName + "Value"
        anchors.left: parent.left
        anchors.right: parent.right
        readOnly: true
        text: card.value
        font.pixelSize: 24
        horizontalAlignment: TextInput.AlignHCenter
        topPadding: card.value.length > 0 ? 30 : 22
        bottomPadding: 8
        Accessible.name: card.label
        background: Item { implicitHeight: 64 }

        Label {
            text: card.label
            font.pixelSize: 18
            font.bold: true
            color: field.Material.hintTextColor
            x: field.leftPadding
            // The label floats above a value and stands in its place when empty.
            y: card.value.length > 0 ? 0 : (field.height - height) / 2
        }
    }
}
