import QtQuick
import QtQuick.Controls.Material
import Skyquill.Widgets

// A raised Material button that every renderer draws. Material gives the
// button its shadow through a layer with a shader effect; the software
// renderer (virtual machines, remote desktops, Wine) cannot run the shader
// and then draws nothing of the button. There it is drawn without shadow,
// and so is a flat button, as in Material.
Button {
    id: control

    // Material's own condition reads Material.buttonColor, which is still
    // transparent while the button is created and tells no change when it
    // takes its colour: the layer stayed off until the first theme change.
    // These properties all tell their changes. No layer either until the
    // window tells its graphics API.
    background.layer.enabled: enabled && !flat && GraphicsInfo.api !== GraphicsInfo.Unknown
                              && GraphicsInfo.api !== GraphicsInfo.Software

    // Dark text on the accent: the style's white reads at less than 4.5 : 1
    // on both themes' pink.
    contentItem: Label {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? control.Material.hintTextColor
             : control.flat && control.highlighted ? control.Material.accentColor
             : control.highlighted ? Themes.of(control.Material.theme).textOnAccent
             : control.Material.foreground
    }

    FocusRing {
        anchors.fill: control.background
        shown: control.visualFocus
    }
}
