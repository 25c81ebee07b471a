import QtQuick
import Skyquill.Widgets

// A read-only field showing one expected value, its label above it. A value
// to read, not a place to type: no outline, no focus on a click, so it never
// looks like a field to type into; Tab stops on it for a screen reader to
// read label and value.
OutlinedTextField {
    property string value
    // What a screen reader says before the value.
    property string spokenLabel: "Expected " + label

    // As wide as the column it stands in.
    width: parent ? parent.width : implicitWidth
    holdsClearance: true
    readOnly: true
    text: value
    activeFocusOnPress: false
    background.border.width: activeFocus ? 2 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: spokenLabel + " " + (value.length > 0 ? value : "empty")
}
