/*
 * Stateless adapters that InputRuleBinding runs in list order when its field's text is edited; the
 * last result goes to the holder, and back into the field where it differs.
 */
#pragma once

// The input rules as QML types: each forwards to its pure entry rule.

#include "entry_rules/entry_rules.h"
#include "widgets/input_formatter.h"

namespace skyquill {

class FrequencyInputFormatter : public skyquill::InputFormatter {
  Q_OBJECT
  QML_ELEMENT

 public:
  using InputFormatter::InputFormatter;
  EditValue formatEdit(const EditValue& previous, const EditValue& proposed) const override {
    // Here previous is the holder's value from before the edit, while proposed may already carry
    // an earlier rule's changes.
    return formatFrequencyEdit(previous, proposed);
  }
};

class SquawkInputFormatter : public skyquill::InputFormatter {
  Q_OBJECT
  QML_ELEMENT

 public:
  using InputFormatter::InputFormatter;
  EditValue formatEdit(const EditValue& previous, const EditValue& proposed) const override {
    return formatSquawkEdit(previous, proposed);
  }
};

class AlphanumericInputFormatter : public skyquill::InputFormatter {
  Q_OBJECT
  QML_ELEMENT

 public:
  using InputFormatter::InputFormatter;
  EditValue formatEdit(const EditValue& previous, const EditValue& proposed) const override {
    // Undo and redo restore recorded values without consulting this rule again.
    return formatAlphanumericEdit(previous, proposed);
  }
};

}  // namespace skyquill
