import QtQuick
import QtQuick.Layouts
import Skyquill

// One clearance field of the home screen: outlined, one line, its submit
// action moves the focus along the screen's chain.
OutlinedTextField {
    Layout.fillWidth: true
}
