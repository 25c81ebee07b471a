#pragma once

#include "main/screen_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// State of the application root, alive for the whole run: the dark-mode flag
// and the context handed to every screen.
class IFRClearanceAppState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
  Q_PROPERTY(skyquill::ScreenContext* context READ context CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)

 public:
  explicit IFRClearanceAppState(QObject* parent = nullptr);
  // A toggle whose write was still waiting is written now.
  ~IFRClearanceAppState() override;

  bool darkMode() const { return _darkMode; }
  ScreenContext* context() const { return context_; }
  static QString title() { return QStringLiteral("Skyquill"); }

  void classBegin() override {}
  // The start hook: the first frame is built at once, in the light theme,
  // while the stored flag loads.
  void componentComplete() override;

 Q_SIGNALS:
  void darkModeChanged();

 private:
  QCoro::Task<> _loadDarkModeSetting();
  void _toggleDarkMode();
  QCoro::Task<> _saveDarkModeSetting(bool value);
  void setDarkMode(bool dark);

  bool _darkMode = false;
  ScreenContext* context_;
  // Toggles in quick succession are written once, with the theme the last
  // one left: a burst of clicks neither waits for nor queues file writes.
  QTimer saveAfterToggles_;
};

}  // namespace skyquill
