#pragma once

#include "screens/screen_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQuickItem>
#include <QTimer>

#include <vector>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

class SettingsStore;

// State of the application root, alive for the whole run: the context handed
// to every screen, which holds the dark-mode and keep-on-top flags, and what
// loads and stores them. It is made with the stored flags already read, so
// that the first frame is in the stored theme and the window is kept on top
// from its first showing.
class IFRClearanceAppState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(skyquill::ScreenContext* context READ context CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString firstLookKey READ firstLookKey NOTIFY firstLookKeyChanged)
  Q_PROPERTY(QString globalShortcut READ globalShortcut NOTIFY globalShortcutChanged)
  Q_PROPERTY(int textZoom READ textZoom NOTIFY textZoomChanged)

 public:
  explicit IFRClearanceAppState(QObject* parent = nullptr);
  // A toggle whose write was still waiting is written now.
  ~IFRClearanceAppState() override;

  bool darkMode() const { return context_->darkMode(); }
  bool keepOnTop() const { return context_->keepOnTop(); }
  ScreenContext* context() const { return context_; }
  static QString title() { return QStringLiteral("Skyquill"); }
  // What the first frame shows besides the program's own files: the theme
  // and the pin. Empty, so that no frame is kept or shown, while the stored
  // choices are not yet known and whenever a SimBrief pilot ID is stored:
  // the first screen then shows the pilot's own text (and its tick set),
  // which no frame file is to keep, and animates as it comes in.
  QString firstLookKey() const;
  // The system-wide shortcut that brings the window forward, in Qt's
  // portable form; empty while it is switched off or not yet known.
  QString globalShortcut() const { return globalShortcut_; }

  // The shortcut brought the window forward: the pilot types next into the
  // first empty field of the screen shown.
  Q_INVOKABLE void _focusFirstEmptyField(QQuickItem* screen);
  // Another program holds the shortcut: said once a run.
  Q_INVOKABLE void _reportShortcutTaken();

  // How large the whole content is drawn, in percent: 100 to 200, in the
  // steps of textZoomSteps, remembered between runs.
  int textZoom() const { return textZoom_; }
  static const std::vector<int>& textZoomSteps();
  Q_INVOKABLE void _zoomIn();
  Q_INVOKABLE void _zoomOut();
  Q_INVOKABLE void _resetZoom();

 Q_SIGNALS:
  void firstLookKeyChanged();
  void globalShortcutChanged();
  void textZoomChanged();

 private:
  void loadStoredChoices();
  QCoro::Task<> _loadStoredChoices();
  void takeStoredChoices(const SettingsStore& store);
  void takeStoredShortcut(const SettingsStore& store);
  void takeStoredZoom(const SettingsStore& store);
  void setTextZoom(int percent);
  QCoro::Task<> _saveTextZoomSetting(int percent);
  void _toggleDarkMode();
  QCoro::Task<> _saveDarkModeSetting(bool value);
  void _toggleKeepOnTop();
  QCoro::Task<> _saveKeepOnTopSetting(bool value);

  // Holds the two flags: the screens read them there.
  ScreenContext* context_;
  // Toggles in quick succession are written once, with the theme the last
  // one left: a burst of clicks neither waits for nor queues file writes.
  QTimer saveAfterToggles_;
  bool choicesKnown_ = false;
  bool storedPilotText_ = false;
  QString globalShortcut_;
  bool shortcutTakenReported_ = false;
  int textZoom_ = 100;
  // Zoom steps in quick succession are written once, with the last.
  QTimer saveZoom_;
};

}  // namespace skyquill
