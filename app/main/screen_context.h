#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace skyquill {

// What every screen receives from the root or from the screen that opens it:
// the dark-mode flag in force and the root's toggle. Screens read darkMode
// for their theme icon and hand the context on; only the root changes it.
class ScreenContext : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application root hands the screen context to every screen")
  Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)

 public:
  ScreenContext(std::function<void()> toggle, QObject* parent) : QObject(parent), toggle_(std::move(toggle)) {}

  bool darkMode() const { return darkMode_; }
  void setDarkMode(bool dark) {
    if (dark == darkMode_) return;
    darkMode_ = dark;
    Q_EMIT darkModeChanged();
  }

  Q_INVOKABLE void toggleDarkMode() { toggle_(); }

 Q_SIGNALS:
  void darkModeChanged();

 private:
  std::function<void()> toggle_;
  bool darkMode_ = false;
};

}  // namespace skyquill
