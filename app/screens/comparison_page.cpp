#include "screens/comparison_page.h"

#include "utils/entry_rules.h"

namespace skyquill {

ComparisonPageState::ComparisonPageState(QObject* parent)
    : QObject(parent),
      clearanceLimit_(new TextHolder(this)),
      route_(new TextHolder(this)),
      altitude_(new TextHolder(this)),
      squawk_(new TextHolder(this)),
      frequency_(new TextHolder(this)),
      altitudeFocus_(new FocusHolder(this)) {}

void ComparisonPageState::setExpected(const Clearance& expected) {
  if (expected == expected_) return;
  expected_ = expected;
  Q_EMIT expectedChanged();
}

void ComparisonPageState::componentComplete() {
  connect(altitudeFocus_, &FocusHolder::focusChanged, this, [this] {
    if (!altitudeFocus_->hasFocus()) _formatAltitude(altitude_);
  });
}

void ComparisonPageState::_formatAltitude(TextHolder* holder) {
  if (const std::optional<QString> completed = completeAltitude(holder->text())) holder->setText(*completed);
}

void ComparisonPageState::_validateFrequency() {
  if (frequency_->text().isEmpty()) frequency_->setText(expected_.frequency);
}

Clearance ComparisonPageState::fillEmptyFieldsFromExpected() {
  _validateFrequency();
  // Empty means no text at all: a field of spaces keeps its spaces.
  const std::pair<TextHolder*, const QString*> fillIns[] = {{clearanceLimit_, &expected_.clearanceLimit},
                                                            {route_, &expected_.route},
                                                            {altitude_, &expected_.altitude},
                                                            {squawk_, &expected_.squawk},
                                                            {frequency_, &expected_.frequency}};
  for (const auto& [holder, expectedValue] : fillIns)
    if (holder->text().isEmpty()) holder->setText(*expectedValue);
  return Clearance{clearanceLimit_->text(), route_->text(), altitude_->text(), squawk_->text(), frequency_->text()};
}

}  // namespace skyquill
