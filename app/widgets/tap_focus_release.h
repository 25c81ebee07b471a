#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace skyquill {

// A press outside the focused control gives the focus to the screen's spare
// focus item before the press reaches anything else, so that the control
// loses its focus (and whatever waits for that runs) before the pressed
// control acts. A control that takes the focus on press then takes it from
// the spare item. Presses on an item whose keepsFocus property is true (a
// scroll bar, a field's menu), or on anything in it, leave the focus where
// it is.
class TapFocusRelease : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* spareFocus READ spareFocus WRITE setSpareFocus NOTIFY spareFocusChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  using QObject::QObject;

  QQuickItem* spareFocus() const { return spareFocus_; }
  void setSpareFocus(QQuickItem* item);
  bool active() const { return active_; }
  void setActive(bool active);

 Q_SIGNALS:
  void spareFocusChanged();
  void activeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow(QQuickWindow* window);
  // Whether the topmost item at the point lies in an item that keeps the focus.
  bool underItemKeepingFocus(QPointF scenePoint) const;

  QPointer<QQuickItem> spareFocus_;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection windowConnection_;
  bool active_ = true;
};

}  // namespace skyquill
