import QtQuick
import Skyquill.Widgets

// A read-only outlined field showing one expected value. A value to read, not
// a place to type: no Tab stop, no focus on a click, so it never shows the
// border of a field being edited; a screen reader reads label and value.
OutlinedTextField {
    property string value

    // As wide as the column it stands in.
    width: parent ? parent.width : implicitWidth
    readOnly: true
    text: value
    activeFocusOnTab: false
    activeFocusOnPress: false
    Accessible.role: Accessible.StaticText
    Accessible.name: value.length > 0 ? label + ": " + value : label
}
