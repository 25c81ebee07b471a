#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Carries a screen's transient message to the bar at the bottom of the
// window, which shows over whatever screen is on top.
class TransientMessages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // Shows the message for the given time in the window of the QML engine
  // that runs `from`; nothing happens outside an engine.
  static void post(const QObject* from, const QString& text, int durationMs) {
    QQmlEngine* engine = qmlEngine(from);
    if (engine == nullptr) return;
    static const int typeId = qmlTypeId("Skyquill", 1, 0, "TransientMessages");
    if (auto* messages = engine->singletonInstance<TransientMessages*>(typeId))
      Q_EMIT messages->requested(text, durationMs);
  }

 Q_SIGNALS:
  void requested(const QString& text, int durationMs);
};

}  // namespace skyquill
