#pragma once

#include <skyquill/engine.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace skyquill::testing {

// The real application in the engine's own view, started as the host starts
// it (the engine runs the entry routine of the application linked into the
// test) and driven with key and mouse events as a pilot would.
class AppWindow {
 public:
  // A start as after a completed readback: a clearance draft that an
  // earlier window of the test left is removed first, unless kept.
  enum class Draft { kRemoved, kKept };
  explicit AppWindow(Draft draft = Draft::kRemoved);
  ~AppWindow();

  QQuickView& window() { return *view_; }
  QQuickItem* root() const { return root_; }
  QQuickItem* navigation() const;
  QQuickItem* topScreen() const;
  int screenCount() const;

  // The screen at a depth of the navigation stack, 0 being the bottom.
  QQuickItem* screenAt(int index) const;

  // An item of the screen on top, by objectName; fails the test when absent.
  QQuickItem* item(const QString& objectName) const;
  QQuickItem* findItem(QQuickItem* under, const QString& objectName) const;
  QObject* topState() const;

  // Scrolls the item into sight, as the pilot would, and clicks its centre.
  void click(QQuickItem* item);
  void click(const QString& objectName) { click(item(objectName)); }
  void clickAt(QPointF scenePoint);
  void scrollIntoSight(QQuickItem* item);
  // The part of an item that the window shows, in scene coordinates: its
  // rectangle cut by every clipping item above it (a scrolled body).
  static QRectF shownRect(const QQuickItem* item);
  void typeText(const QString& text);
  void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Clicks into a field and types.
  void typeInto(const QString& objectName, const QString& text);
  // Waits until no screen transition runs.
  void settle();
  QString text(const QString& objectName) const;
  QQuickItem* focusedItem() const { return view_->activeFocusItem(); }

  // The theme in force, as the root holds it.
  bool darkThemeInForce() const;
  // The theme in force when the root had been built, before any event ran.
  bool darkThemeAtFirstBuild() const { return darkAtFirstBuild_; }

  // Whether the window asks to stay above all others: now, when the root had
  // been built (before any event ran), and as the window first showed.
  bool keptAbove() const { return view_->flags().testFlag(Qt::WindowStaysOnTopHint); }
  bool keptAboveAtFirstBuild() const { return keptAboveAtFirstBuild_; }
  std::optional<bool> keptAboveAtFirstShowing() const { return keptAboveAtFirstShowing_; }

  // The transient message at the bottom of the window; empty while none shows.
  QObject* messageBar() const;
  QString shownMessage() const;
  bool waitForMessage();

  // Waits until the settings store has loaded (or failed to).
  static void waitForSettings();

 private:
  SqViewControllerRef controller_ = nullptr;
  QQuickView* view_ = nullptr;
  QQuickItem* root_ = nullptr;
  bool darkAtFirstBuild_ = false;
  bool keptAboveAtFirstBuild_ = false;
  std::optional<bool> keptAboveAtFirstShowing_;
};

// Points the settings store at a fresh folder for this process.
void useFreshSettingsFolder();

// A settings folder of one test's own: the next start loads from it, as a
// new run of the program would.
class SettingsFolder {
 public:
  SettingsFolder();
  ~SettingsFolder();

  // The settings file that the program reads and writes.
  QString filePath() const;
  QByteArray bytes() const;
  void write(const QByteArray& content) const;

 private:
  QTemporaryDir configHome_;
  QByteArray previousConfigHome_;
};

}  // namespace skyquill::testing
