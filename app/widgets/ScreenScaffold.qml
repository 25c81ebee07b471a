import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyquill

// The frame of every screen: the page background, the top bar with its
// leading and trailing buttons, and a body that scrolls vertically as one
// piece, its items laid out top to bottom.
Page {
    id: scaffold

    default property alias content: column.data
    property alias leading: leadingButtons.data
    property alias trailing: trailingButtons.data
    // The width the body's items share.
    readonly property alias bodyWidth: column.width
    // Holds the focus when it has left every control.
    readonly property alias spareFocus: spareFocusItem

    background: Rectangle {
        color: (scaffold.Material.theme === Material.Dark ? Themes.dark : Themes.light).pageBackground
        Behavior on color { ColorAnimation { duration: Themes.changeDuration } }
    }

    header: TopBar {
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Row { id: leadingButtons }
            Item { Layout.fillWidth: true }
            Row { id: trailingButtons }
        }
    }

    Item {
        id: spareFocusItem
        objectName: "spareFocus"
    }

    Flickable {
        id: body
        objectName: "body"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // A tap on the body outside any control takes the focus away.
        MouseArea {
            objectName: "bodyBackground"
            width: body.width
            height: Math.max(body.height, body.contentHeight)
            onPressed: spareFocusItem.forceActiveFocus()
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16
        }
    }
}
