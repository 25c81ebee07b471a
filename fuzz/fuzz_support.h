#pragma once

#include "entry_rules/edit_value.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace skyquill::fuzz {

// Stops the run on a broken invariant: libFuzzer keeps the input that did it.
[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s [%s]\n", what, detail.toUtf8().constData());
  std::abort();
}

inline void require(bool holds, const char* what, const QString& detail = {}) {
  if (!holds) {
    fail(what, detail);
  }
}

// Text of arbitrary UTF-16 code units, lone surrogates included, weighted
// toward ASCII so that the rules' interesting characters come up often.
inline QString consumeText(FuzzedDataProvider& data) {
  const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, 24);
  QString text;
  for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
    const uint8_t kind = data.ConsumeIntegral<uint8_t>();
    if (kind < 200) {
      text.append(QChar(char16_t(kind % 128)));
    } else {
      text.append(QChar(data.ConsumeIntegral<char16_t>()));
    }
  }
  return text;
}

// A value as a text field can hand it over: offsets inside the text, a
// composing range that is empty or lies inside it.
inline EditValue consumeEditValue(FuzzedDataProvider& data) {
  EditValue value;
  value.text = consumeText(data);
  const int length = static_cast<int>(value.text.size());
  value.selectionBase = data.ConsumeIntegralInRange(0, length);
  value.selectionExtent = data.ConsumeBool() ? value.selectionBase : data.ConsumeIntegralInRange(0, length);
  if (data.ConsumeBool()) {
    const int start = data.ConsumeIntegralInRange(0, length);
    value.composing = {start, data.ConsumeIntegralInRange(start, length)};
  }
  return value;
}

// Equal as a field shows them: an empty composing range is empty however it
// is written down.
inline bool sameValue(const EditValue& a, const EditValue& b) {
  return a.text == b.text && a.selectionBase == b.selectionBase && a.selectionExtent == b.selectionExtent &&
         (a.composing.isEmpty() ? b.composing.isEmpty() : a.composing == b.composing);
}

inline bool offsetsInside(const EditValue& value) {
  const int length = static_cast<int>(value.text.size());
  const auto inside = [length](int offset) { return offset >= 0 && offset <= length; };
  return inside(value.selectionBase) && inside(value.selectionExtent) &&
         (value.composing.isEmpty() || (inside(value.composing.start) && inside(value.composing.end)));
}

}  // namespace skyquill::fuzz
