import QtQuick
import QtQuick.Layouts
import Skyquill

// A read-only outlined field showing one expected value.
OutlinedTextField {
    property string value

    Layout.fillWidth: true
    readOnly: true
    text: value
}
