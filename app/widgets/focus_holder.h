#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Through a focus holder a screen gives its control the focus, and learns
// when the control gains or loses it.
class FocusHolder : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
  Q_PROPERTY(bool hasFocus READ hasFocus NOTIFY focusChanged)

 public:
  using QObject::QObject;

  QQuickItem* item() const { return item_; }
  void setItem(QQuickItem* item);
  bool hasFocus() const { return item_ && item_->hasActiveFocus(); }

  Q_INVOKABLE void requestFocus();

 Q_SIGNALS:
  void itemChanged();
  void focusChanged();

 private:
  QPointer<QQuickItem> item_;
  QMetaObject::Connection focusConnection_;
};

}  // namespace skyquill
