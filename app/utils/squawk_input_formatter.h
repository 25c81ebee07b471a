/*
 * Makes the squawk rule usable from QML: a pasted 12845 loses its 8 and shows as 1245.
 */
#pragma once

#include "utils/entry_rules.h"
#include "utils/input_formatter.h"

namespace skyquill {

class SquawkInputFormatter : public InputFormatter {
  Q_OBJECT
  QML_ELEMENT

 public:
  using InputFormatter::InputFormatter;
  EditValue formatEdit(const EditValue& previous, const EditValue& proposed) const override {
    return formatSquawkEdit(previous, proposed);
  }
};

}  // namespace skyquill
