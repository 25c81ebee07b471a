#pragma once

#include "screens/clearance.h"
#include "widgets/text_holder.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// What the two screens the pilot types into share: the five clearance items
// as text holders, in the clearance's order, owned by the state. The start
// hook is each screen's own.
class ClearanceEntryState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ANONYMOUS
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(skyquill::TextHolder* clearanceLimit READ clearanceLimit CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* route READ route CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* altitude READ altitude CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* squawk READ squawk CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* frequency READ frequency CONSTANT)

 public:
  TextHolder* clearanceLimit() const { return clearanceLimit_; }
  TextHolder* route() const { return route_; }
  TextHolder* altitude() const { return altitude_; }
  TextHolder* squawk() const { return squawk_; }
  TextHolder* frequency() const { return frequency_; }

  void classBegin() override {}

 protected:
  explicit ClearanceEntryState(QObject* parent);

  // The holders' texts at the moment of the call.
  Clearance textsAsClearance() const;

 private:
  TextHolder* clearanceLimit_;
  TextHolder* route_;
  TextHolder* altitude_;
  TextHolder* squawk_;
  TextHolder* frequency_;
};

}  // namespace skyquill
