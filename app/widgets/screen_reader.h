#pragma once

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Whether an assistive technology, a screen reader for one, is reading the
// program: while it is, each screen puts the focus on its first field or
// item when it opens, so that the screen is spoken from there.
class ScreenReader : public QObject, public QAccessible::ActivationObserver {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool active READ active NOTIFY activeChanged)

 public:
  explicit ScreenReader(QObject* parent = nullptr);
  ~ScreenReader() override;

  bool active() const { return QAccessible::isActive(); }
  void accessibilityActiveChanged(bool active) override;

 Q_SIGNALS:
  void activeChanged();
};

}  // namespace skyquill
