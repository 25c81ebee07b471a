#pragma once

#include <QObject>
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
  Q_INVOKABLE void show(const QString& text, int durationMs) { Q_EMIT requested(text, durationMs); }

 Q_SIGNALS:
  void requested(const QString& text, int durationMs);
};

}  // namespace skyquill
