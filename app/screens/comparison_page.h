#pragma once

#include "screens/clearance_entry_state.h"
#include "widgets/focus_holder.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Whether one actual value changes its expected value, kept current as the
// pilot types and bound by the field that shows the mark.
class ItemComparison : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool differs READ differs NOTIFY changed)
  // For a screen reader: "differs from expected KEPEK1A", or nothing.
  Q_PROPERTY(QString description READ description NOTIFY changed)

 public:
  using Comparator = bool (*)(const QString& actual, const QString& expected);
  ItemComparison(TextHolder* actual, Comparator differs, QObject* parent);

  bool differs() const { return differs_; }
  QString description() const { return description_; }
  void compareWith(const QString& expected);

 Q_SIGNALS:
  void changed();

 private:
  void _compare();

  TextHolder* actual_;
  Comparator comparator_;
  QString expected_;
  bool differs_ = false;
  QString description_;
};

// State of the listening screen: the actual clearance typed beside the
// expected one. Created afresh each time the screen opens.
class ComparisonPageState : public skyquill::ClearanceEntryState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(skyquill::Clearance expected READ expected WRITE setExpected NOTIFY expectedChanged)
  Q_PROPERTY(skyquill::FocusHolder* altitudeFocus READ altitudeFocus CONSTANT)
  Q_PROPERTY(skyquill::ItemComparison* clearanceLimitComparison READ clearanceLimitComparison CONSTANT)
  Q_PROPERTY(skyquill::ItemComparison* routeComparison READ routeComparison CONSTANT)
  Q_PROPERTY(skyquill::ItemComparison* altitudeComparison READ altitudeComparison CONSTANT)
  Q_PROPERTY(skyquill::ItemComparison* squawkComparison READ squawkComparison CONSTANT)
  Q_PROPERTY(skyquill::ItemComparison* frequencyComparison READ frequencyComparison CONSTANT)

 public:
  explicit ComparisonPageState(QObject* parent = nullptr);

  const Clearance& expected() const { return expected_; }
  void setExpected(const Clearance& expected);
  FocusHolder* altitudeFocus() const { return altitudeFocus_; }
  ItemComparison* clearanceLimitComparison() const { return clearanceLimitComparison_; }
  ItemComparison* routeComparison() const { return routeComparison_; }
  ItemComparison* altitudeComparison() const { return altitudeComparison_; }
  ItemComparison* squawkComparison() const { return squawkComparison_; }
  ItemComparison* frequencyComparison() const { return frequencyComparison_; }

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
  ItemComparison* clearanceLimitComparison_;
  ItemComparison* routeComparison_;
  ItemComparison* altitudeComparison_;
  ItemComparison* squawkComparison_;
  ItemComparison* frequencyComparison_;
};

}  // namespace skyquill
