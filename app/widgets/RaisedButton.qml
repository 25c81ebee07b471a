import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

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
}
