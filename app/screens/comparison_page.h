#pragma once

#include "screens/clearance_entry_state.h"
#include "widgets/focus_holder.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// State of the listening screen: the actual clearance typed beside the
// expected one. Created afresh each time the screen opens.
class ComparisonPageState : public skyquill::ClearanceEntryState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(skyquill::Clearance expected READ expected WRITE setExpected NOTIFY expectedChanged)
  Q_PROPERTY(skyquill::FocusHolder* altitudeFocus READ altitudeFocus CONSTANT)

 public:
  explicit ComparisonPageState(QObject* parent = nullptr);

  const Clearance& expected() const { return expected_; }
  void setExpected(const Clearance& expected);
  FocusHolder* altitudeFocus() const { return altitudeFocus_; }

  // The first part of proceeding: every empty actual field takes its
  // expected value. Returns the clearance that the summary screen shows.
  Q_INVOKABLE skyquill::Clearance fillEmptyFieldsFromExpected();

  // The start hook: completes the altitude each time its field loses focus.
  void componentComplete() override;

 Q_SIGNALS:
  void expectedChanged();
  // The altitude was completed to `text` when its field lost focus.
  void altitudeCompleted(const QString& text);

 private:
  void _formatAltitude(TextHolder* holder);
  void _validateFrequency();

  Clearance expected_;
  FocusHolder* altitudeFocus_;
};

}  // namespace skyquill
