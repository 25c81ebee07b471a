#pragma once

#include "entry_rules/edit_value.h"

#include <QString>

#include <optional>

// The rules that shape clearance entries. Each input rule takes the value the
// field showed before the edit and the value the pilot's edit would produce,
// and returns what the field shows from then on. They hold no state and never
// fail: what does not fit is dropped, or the edit is refused.
namespace skyquill {

// At most five digits, a dot after the third: 118.50.
EditValue formatFrequencyEdit(const EditValue& previous, const EditValue& proposed);

// Octal transponder code digits 0-7, at most four.
EditValue formatSquawkEdit(const EditValue& previous, const EditValue& proposed);

// Letters A-Z a-z, digits, white space and hyphens; no length limit. A tab
// or a line break becomes one blank, as a one-line field shows it.
EditValue formatAlphanumericEdit(const EditValue& previous, const EditValue& proposed);

// Text from elsewhere (a flight plan) as a one-line field would keep it,
// the same way as a paste into a clearance field: a tab or a line break
// becomes one blank; other control characters (NUL among them) and the
// embeddings, overrides and isolates of bidirectional text are dropped.
// Everything else stays: it passes no input rule.
QString singleLineText(const QString& text);

// Completes a bare altitude: two or three digits become a flight level
// (FL350), four or more a height in feet (5000 ft). Returns the new text, or
// nothing when the text is to stay exactly as it is.
std::optional<QString> completeAltitude(const QString& text);

}  // namespace skyquill
