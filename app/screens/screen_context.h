#pragma once

#include "screens/draft_keeper.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace skyquill {

// What every screen receives from the root or from the screen that opens it:
// the dark-mode flag in force and the root's toggle, and likewise whether the
// window is kept on top. Screens read the flags for their icons and hand the
// context on; only the root changes them. It is also the screens' one way up
// to the root: a transient message goes through showMessage to the root's
// message bar.
class ScreenContext : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application root hands the screen context to every screen")
  Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
  Q_PROPERTY(bool keepOnTop READ keepOnTop NOTIFY keepOnTopChanged)
  // What the screens that take typing keep in the draft, for the whole run.
  Q_PROPERTY(skyquill::DraftKeeper* draft READ draft CONSTANT)

 public:
  ScreenContext(std::function<void()> toggle, std::function<void()> toggleKeepOnTop, QObject* parent)
      : QObject(parent),
        toggle_(std::move(toggle)),
        toggleKeepOnTop_(std::move(toggleKeepOnTop)),
        draft_(new DraftKeeper(this)) {}

  DraftKeeper* draft() const { return draft_; }

  bool darkMode() const { return darkMode_; }
  void setDarkMode(bool dark) {
    if (dark == darkMode_) return;
    darkMode_ = dark;
    Q_EMIT darkModeChanged();
  }

  Q_INVOKABLE void toggleDarkMode() { toggle_(); }

  bool keepOnTop() const { return keepOnTop_; }
  void setKeepOnTop(bool keep) {
    if (keep == keepOnTop_) return;
    keepOnTop_ = keep;
    Q_EMIT keepOnTopChanged();
  }

  Q_INVOKABLE void toggleKeepOnTop() { toggleKeepOnTop_(); }

  // Shows the message for the given time over whatever screen is on top.
  Q_INVOKABLE void showMessage(const QString& text, int durationMs) { Q_EMIT messageRequested(text, durationMs); }

 Q_SIGNALS:
  void darkModeChanged();
  void keepOnTopChanged();
  void messageRequested(const QString& text, int durationMs);

 private:
  std::function<void()> toggle_;
  std::function<void()> toggleKeepOnTop_;
  DraftKeeper* draft_;
  bool darkMode_ = false;
  bool keepOnTop_ = false;
};

}  // namespace skyquill
