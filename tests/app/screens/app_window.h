#pragma once

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

namespace skyquill::testing {

// The real application root in a real window, driven with key and mouse
// events as a pilot would.
class AppWindow {
 public:
  AppWindow();
  ~AppWindow();

  QQuickWindow& window() { return *window_; }
  QQuickItem* root() const { return root_; }
  QQuickItem* navigation() const;
  QQuickItem* topScreen() const;
  int screenCount() const;

  // An item of the screen on top, by objectName; fails the test when absent.
  QQuickItem* item(const QString& objectName) const;
  QQuickItem* findItem(QQuickItem* under, const QString& objectName) const;
  QObject* topState() const;

  void click(QQuickItem* item);
  void click(const QString& objectName) { click(item(objectName)); }
  void typeText(const QString& text);
  void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Clicks into a field and types.
  void typeInto(const QString& objectName, const QString& text);
  // Waits until no screen transition runs.
  void settle();
  QString text(const QString& objectName) const;
  QQuickItem* focusedItem() const { return window_->activeFocusItem(); }

 private:
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
  QQuickItem* root_ = nullptr;
};

// Points the settings store at a fresh folder for this process.
void useFreshSettingsFolder();

}  // namespace skyquill::testing
