/*
 * Marks, while the pilot types, which actual items differ from the expected clearance, and fills
 * the gaps at the end. Each ItemComparison listens to one text holder and recomputes when that
 * text changes or when setExpected hands it a new expected value. Leaving the altitude field may
 * rewrite its text. fillEmptyFieldsFromExpected then copies expected values into empty holders and
 * returns the result.
 */
#include "screens/comparison_page.h"

#include "entry_rules/entry_rules.h"
#include "screens/clearance_comparison.h"

namespace skyquill {

// Nothing is compared yet: differs stays false until the text changes or compareWith is called.
ItemComparison::ItemComparison(TextHolder* actual, Comparator differs, QObject* parent)
    : QObject(parent), actual_(actual), comparator_(differs) {
  connect(actual_, &TextHolder::textChanged, this, &ItemComparison::_compare);
}

void ItemComparison::compareWith(const QString& expected) {
  expected_ = expected;
  _compare();
}

void ItemComparison::_compare() {
  const bool differs = comparator_(actual_->text(), expected_);
  QString description = differs ? QStringLiteral("differs from ") + expectedNote(expected_) : QString();
  // The description is checked too, because the expected value can change while the item still
  // differs: the mark stays, but the text must name the new value.
  if (differs == differs_ && description == description_) return;
  differs_ = differs;
  description_ = std::move(description);
  Q_EMIT changed();
}

// The base class is constructed first, so its holders exist when the comparisons take them.
// Altitude has a comparator of its own; the other four share valueDiffers.
ComparisonPageState::ComparisonPageState(QObject* parent)
    : ClearanceEntryState(parent),
      altitudeFocus_(new FocusHolder(this)),
      clearanceLimitComparison_(new ItemComparison(clearanceLimit(), &valueDiffers, this)),
      routeComparison_(new ItemComparison(route(), &valueDiffers, this)),
      altitudeComparison_(new ItemComparison(altitude(), &altitudeDiffers, this)),
      squawkComparison_(new ItemComparison(squawk(), &valueDiffers, this)),
      frequencyComparison_(new ItemComparison(frequency(), &valueDiffers, this)) {}

// The comparisons are brought up to date before expectedChanged, so a listener to that signal
// reads marks that match the new clearance.
void ComparisonPageState::setExpected(const Clearance& expected) {
  if (expected == expected_) return;
  expected_ = expected;
  clearanceLimitComparison_->compareWith(expected_.clearanceLimit);
  routeComparison_->compareWith(expected_.route);
  altitudeComparison_->compareWith(expected_.altitude);
  squawkComparison_->compareWith(expected_.squawk);
  frequencyComparison_->compareWith(expected_.frequency);
  Q_EMIT expectedChanged();
}

void ComparisonPageState::componentComplete() {
  connect(altitudeFocus_, &FocusHolder::focusChanged, this, [this] {
    if (!altitudeFocus_->hasFocus()) _formatAltitude(altitude());
  });
}

// When completeAltitude returns nothing, the text stays as typed and no signal goes out. Otherwise
// the holder already has the completed text when altitudeCompleted is emitted.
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
  // Read back from the holders, so it contains both typed and filled-in values. An item empty on
  // both sides stays empty.
  return textsAsClearance();
}

}  // namespace skyquill
