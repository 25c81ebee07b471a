#include "screens/comparison_page.h"

#include "entry_rules/entry_rules.h"

namespace skyquill {

ComparisonPageState::ComparisonPageState(QObject* parent)
    : ClearanceEntryState(parent), altitudeFocus_(new FocusHolder(this)) {}

void ComparisonPageState::setExpected(const Clearance& expected) {
  if (expected == expected_) return;
  expected_ = expected;
  Q_EMIT expectedChanged();
}

void ComparisonPageState::componentComplete() {
  connect(altitudeFocus_, &FocusHolder::focusChanged, this, [this] {
    if (!altitudeFocus_->hasFocus()) _formatAltitude(altitude());
  });
}

void ComparisonPageState::_formatAltitude(TextHolder* holder) {
  if (const std::optional<QString> completed = completeAltitude(holder->text())) {
    holder->setText(*completed);
    Q_EMIT altitudeCompleted(*completed);
  }
}

void ComparisonPageState::_validateFrequency() {
  if (frequency()->text().isEmpty()) frequency()->setText(expected_.frequency);
}

Clearance ComparisonPageState::fillEmptyFieldsFromExpected() {
  _validateFrequency();
  // Empty means no text at all: a field of spaces keeps its spaces.
  const std::pair<TextHolder*, const QString*> fillIns[] = {{clearanceLimit(), &expected_.clearanceLimit},
                                                            {route(), &expected_.route},
                                                            {altitude(), &expected_.altitude},
                                                            {squawk(), &expected_.squawk},
                                                            {frequency(), &expected_.frequency}};
  for (const auto& [holder, expectedValue] : fillIns)
    if (holder->text().isEmpty()) holder->setText(*expectedValue);
  return textsAsClearance();
}

}  // namespace skyquill
