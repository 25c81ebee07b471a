/*
 * Keeps a field's value and tells program writes from edits: only setText emits replacedByProgram,
 * even for equal text, so that the binding still moves the caret to the end.
 */
#include "widgets/text_holder.h"

namespace skyquill {

void TextHolder::setText(const QString& text) {
  const bool changed = text != value_.text;
  value_ = EditValue::withCaretAtEnd(text);
  Q_EMIT replacedByProgram();
  if (changed) Q_EMIT textChanged();
}

void TextHolder::acceptEdit(const EditValue& value) {
  const bool changed = value.text != value_.text;
  value_ = value;
  if (changed) Q_EMIT textChanged();
}

void TextHolder::followSelection(int base, int extent) {
  value_.selectionBase = base;
  value_.selectionExtent = extent;
}

}  // namespace skyquill
