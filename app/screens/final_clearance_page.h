#pragma once

#include "screens/clearance.h"
#include "usage/usage_backend.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// State of the summary screen. The five items are copied once by the
// start hook and never change; each opening posts one usage record.
class FinalClearanceDisplayState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(skyquill::Clearance clearance READ clearance WRITE setClearance)
  Q_PROPERTY(QString clearanceLimit READ clearanceLimit NOTIFY itemsCopied)
  Q_PROPERTY(QString route READ route NOTIFY itemsCopied)
  Q_PROPERTY(QString altitude READ altitude NOTIFY itemsCopied)
  Q_PROPERTY(QString squawk READ squawk NOTIFY itemsCopied)
  Q_PROPERTY(QString frequency READ frequency NOTIFY itemsCopied)
  // What was expected, when the listening screen opened the summary: each
  // item that differs names its expected value ("expected KEPEK1A"), every
  // other item has an empty note.
  Q_PROPERTY(skyquill::Clearance expected READ expected WRITE setExpected)
  Q_PROPERTY(QString clearanceLimitNote READ clearanceLimitNote NOTIFY itemsCopied)
  Q_PROPERTY(QString routeNote READ routeNote NOTIFY itemsCopied)
  Q_PROPERTY(QString altitudeNote READ altitudeNote NOTIFY itemsCopied)
  Q_PROPERTY(QString squawkNote READ squawkNote NOTIFY itemsCopied)
  Q_PROPERTY(QString frequencyNote READ frequencyNote NOTIFY itemsCopied)
  // The clearance as the one line a pilot reads back or sends as text.
  Q_PROPERTY(QString readback READ readback NOTIFY itemsCopied)

 public:
  explicit FinalClearanceDisplayState(QObject* parent = nullptr);

  const Clearance& clearance() const { return configuration_; }
  void setClearance(const Clearance& clearance) { configuration_ = clearance; }
  QString clearanceLimit() const { return clearanceLimit_; }
  QString route() const { return route_; }
  QString altitude() const { return altitude_; }
  QString squawk() const { return squawk_; }
  QString frequency() const { return frequency_; }
  const Clearance& expected() const { return expected_; }
  void setExpected(const Clearance& expected) { expected_ = expected; }
  QString clearanceLimitNote() const { return notes_.clearanceLimit; }
  QString routeNote() const { return notes_.route; }
  QString altitudeNote() const { return notes_.altitude; }
  QString squawkNote() const { return notes_.squawk; }
  QString frequencyNote() const { return notes_.frequency; }
  QString readback() const { return readback_; }

  // Puts the readback line on the clipboard.
  Q_INVOKABLE void copyReadback() const;

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  // Shared by the five item properties: bindings evaluated before the copy read empty strings, and
  // this signal makes them read again.
  void itemsCopied();

 private:
  QCoro::Task<> _createPageViewRecord();

  Clearance configuration_;
  QString clearanceLimit_;
  QString route_;
  QString altitude_;
  QString squawk_;
  QString frequency_;
  Clearance expected_;
  // Per item: "expected ..." where the item differs from expected_.
  Clearance notes_;
  QString readback_;
  UsageBackend usageBackend_;
};

}  // namespace skyquill
