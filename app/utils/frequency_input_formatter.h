/*
 * Lets a QML text field apply the frequency rule: 11850 becomes 118.50, and a sixth digit brings
 * back the previous value.
 */
#pragma once

#include "utils/entry_rules.h"
#include "utils/input_formatter.h"

namespace skyquill {

class FrequencyInputFormatter : public InputFormatter {
  Q_OBJECT
  QML_ELEMENT

 public:
  using InputFormatter::InputFormatter;
  EditValue formatEdit(const EditValue& previous, const EditValue& proposed) const override {
    return formatFrequencyEdit(previous, proposed);
  }
};

}  // namespace skyquill
