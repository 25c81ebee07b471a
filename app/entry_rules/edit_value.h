#pragma once

#include <QString>

namespace skyquill {

// A stretch of text between two UTF-16 offsets; empty when there is none.
struct TextRange {
  int start = -1;
  int end = -1;

  bool isEmpty() const { return start < 0 || end <= start; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The value of a text field while it is edited. Offsets count UTF-16 code
// units; a caret at the end of the text stands at text.size().
struct EditValue {
  QString text;
  int selectionBase = 0;
  int selectionExtent = 0;
  TextRange composing;

  static EditValue withCaretAtEnd(const QString& text) {
    const int end = static_cast<int>(text.size());
    return EditValue{text, end, end, {}};
  }
  bool hasBareCaret() const { return selectionBase == selectionExtent; }
  friend bool operator==(const EditValue&, const EditValue&) = default;
};

}  // namespace skyquill
