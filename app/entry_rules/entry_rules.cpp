#include "entry_rules/entry_rules.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace skyquill {
namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isOctalDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('7'); }

// White space as ECMAScript's \s knows it: the ASCII controls tab to carriage
// return, every Unicode space separator, the line and paragraph separators
// and the byte-order mark.
bool isEcmaScriptWhiteSpace(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0x09 && u <= 0x0D) return true;
  switch (u) {
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return u >= 0x2000 && u <= 0x200A;
  }
}

bool isClearanceTextCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || isAsciiDigit(c) || u == '-' || isEcmaScriptWhiteSpace(c);
}

// Rebuilds the text unit by unit: the mapping gives each code unit the unit
// that replaces it (often itself), or nothing to remove it. An offset inside
// a removed stretch moves to the stretch's start; one after it moves back by
// the stretch's length. Both come to the number of kept units before it.
template <typename Mapping>
EditValue mapUnits(const EditValue& value, Mapping mapping) {
  const QString& text = value.text;
  QString kept;
  kept.reserve(text.size());
  // keptBefore[i] = kept units among text[0, i).
  std::vector<int> keptBefore(text.size() + 1, 0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::optional<QChar> unit = mapping(text, i);
    if (unit) kept.append(*unit);
    keptBefore[i + 1] = keptBefore[i] + (unit ? 1 : 0);
  }
  auto map = [&](int offset) {
    if (offset < 0) return offset;
    return keptBefore[std::min<qsizetype>(offset, text.size())];
  };
  EditValue result{kept, map(value.selectionBase), map(value.selectionExtent), {}};
  if (!value.composing.isEmpty()) {
    result.composing = {map(value.composing.start), map(value.composing.end)};
    if (result.composing.isEmpty()) result.composing = {};
  }
  return result;
}

// Removes every code unit that the predicate rejects.
template <typename Allowed>
EditValue keepOnly(const EditValue& value, Allowed allowed) {
  return mapUnits(value, [&](const QString& text, qsizetype i) -> std::optional<QChar> {
    if (allowed(text.at(i))) return text.at(i);
    return std::nullopt;
  });
}

// White space that a one-line field does not draw: tab, the line breaks and
// the line and paragraph separators.
bool isUndrawnWhiteSpace(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || u == 0x2028 || u == 0x2029;
}

// The embeddings, overrides and isolates of bidirectional text, which can
// reorder what follows them (a route read backwards). The marks (U+200E,
// U+200F, U+061C) only set the direction of neutral characters beside them
// and stay.
bool isBidiReordering(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// A unit of text as a one-line field keeps it: a tab or a line break
// becomes one blank, a Windows line end (CR LF) one blank as well; other
// control characters and bidirectional reordering are dropped.
std::optional<QChar> singleLineUnit(const QString& text, qsizetype i) {
  const QChar c = text.at(i);
  if (isUndrawnWhiteSpace(c)) {
    if (c == QLatin1Char('\n') && i > 0 && text.at(i - 1) == QLatin1Char('\r')) return std::nullopt;
    return QLatin1Char(' ');
  }
  if (c.category() == QChar::Other_Control || isBidiReordering(c)) return std::nullopt;
  return c;
}

}  // namespace

EditValue formatFrequencyEdit(const EditValue& previous, const EditValue& proposed) {
  QString digits;
  for (QChar c : proposed.text)
    if (isAsciiDigit(c)) digits.append(c);
  if (digits.size() > 5) return previous;
  if (digits.size() >= 4) digits.insert(3, QLatin1Char('.'));
  return EditValue::withCaretAtEnd(digits);
}

EditValue formatSquawkEdit(const EditValue& previous, const EditValue& proposed) {
  constexpr int kMaxLength = 4;
  EditValue filtered = keepOnly(proposed, isOctalDigit);
  if (filtered.text.size() <= kMaxLength) return filtered;
  if (previous.text.size() == kMaxLength && previous.hasBareCaret()) return previous;

  filtered.text.truncate(kMaxLength);
  filtered.selectionBase = std::min(filtered.selectionBase, kMaxLength);
  filtered.selectionExtent = std::min(filtered.selectionExtent, kMaxLength);
  if (filtered.composing.isEmpty() || filtered.composing.start >= kMaxLength) {
    filtered.composing = {};
  } else {
    filtered.composing.end = std::min(filtered.composing.end, kMaxLength);
  }
  return filtered;
}

EditValue formatAlphanumericEdit(const EditValue& /*previous*/, const EditValue& proposed) {
  // What the field shows is what is kept.
  return mapUnits(proposed, [](const QString& text, qsizetype i) -> std::optional<QChar> {
    if (!isClearanceTextCharacter(text.at(i))) return std::nullopt;
    return singleLineUnit(text, i);
  });
}

QString singleLineText(const QString& text) { return mapUnits(EditValue::withCaretAtEnd(text), singleLineUnit).text; }

std::optional<QString> completeAltitude(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (trimmed.startsWith(QLatin1String("FL"))) return std::nullopt;
  if (trimmed.endsWith(QLatin1String("ft"))) return std::nullopt;
  if (!std::all_of(trimmed.begin(), trimmed.end(), isAsciiDigit)) return std::nullopt;
  if (trimmed.size() == 2 || trimmed.size() == 3) return QLatin1String("FL") + trimmed;
  if (trimmed.size() >= 4) return trimmed + QLatin1String(" ft");
  return std::nullopt;
}

}  // namespace skyquill
