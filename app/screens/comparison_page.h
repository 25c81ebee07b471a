#pragma once

#include "screens/clearance.h"
#include "widgets/focus_holder.h"
#include "widgets/text_holder.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// State of the listening screen: the actual clearance typed beside the
// expected one. Created afresh each time the screen opens.
class ComparisonPageState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(skyquill::Clearance expected READ expected WRITE setExpected NOTIFY expectedChanged)
  Q_PROPERTY(skyquill::TextHolder* clearanceLimit READ clearanceLimit CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* route READ route CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* altitude READ altitude CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* squawk READ squawk CONSTANT)
  Q_PROPERTY(skyquill::TextHolder* frequency READ frequency CONSTANT)
  Q_PROPERTY(skyquill::FocusHolder* altitudeFocus READ altitudeFocus CONSTANT)

 public:
  explicit ComparisonPageState(QObject* parent = nullptr);

  const Clearance& expected() const { return expected_; }
  void setExpected(const Clearance& expected);
  TextHolder* clearanceLimit() const { return clearanceLimit_; }
  TextHolder* route() const { return route_; }
  TextHolder* altitude() const { return altitude_; }
  TextHolder* squawk() const { return squawk_; }
  TextHolder* frequency() const { return frequency_; }
  FocusHolder* altitudeFocus() const { return altitudeFocus_; }

  // The first part of proceeding: every empty actual field takes its
  // expected value. Returns the clearance that the summary screen shows.
  Q_INVOKABLE skyquill::Clearance fillEmptyFieldsFromExpected();

  void classBegin() override {}
  // The start hook: completes the altitude each time its field loses focus.
  void componentComplete() override;

 Q_SIGNALS:
  void expectedChanged();

 private:
  void _formatAltitude(TextHolder* holder);
  void _validateFrequency();

  Clearance expected_;
  TextHolder* clearanceLimit_;
  TextHolder* route_;
  TextHolder* altitude_;
  TextHolder* squawk_;
  TextHolder* frequency_;
  FocusHolder* altitudeFocus_;
};

}  // namespace skyquill
