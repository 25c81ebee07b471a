import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A raised Material button that every renderer draws. Material gives the
// button its shadow through a layer with a shader effect; the software
// renderer (virtual machines, remote desktops, Wine) cannot run the shader
// and then draws nothing of the button. There it is drawn without shadow.
Button {
    background.layer.enabled: enabled && Material.buttonColor.a > 0
                              && GraphicsInfo.api !== GraphicsInfo.Software
}
