// The three input rules on arbitrary edits: what the field shows afterwards
// has the rule's form or is the previous value (the edit refused), its
// offsets lie inside its text, and shaping it again changes nothing.
#include "fuzz_support.h"

#include "entry_rules/entry_rules.h"

#include <QRegularExpression>

namespace {

using namespace skyquill;
using skyquill::fuzz::require;

QString only(const QString& text, bool (*allowed)(QChar)) {
  QString kept;
  for (QChar c : text) {
    if (allowed(c)) kept.append(c);
  }
  return kept;
}

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isOctal(QChar c) { return c.unicode() >= '0' && c.unicode() <= '7'; }

// The clearance text set, with ECMAScript's \s taken from the Unicode space
// separator category rather than a list.
bool isClearanceText(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || isDigit(c) || u == '-') return true;
  if ((u >= 0x09 && u <= 0x0D) || u == 0xFEFF || u == 0x2028 || u == 0x2029) return true;
  return c.category() == QChar::Separator_Space;
}

void checkFrequency(const EditValue& previous, const EditValue& proposed) {
  // Whole-text matches: a plain $ would also match before a final line feed.
  static const QRegularExpression shape(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,3}|[0-9]{3}\\.[0-9]{1,2}")));
  const EditValue shown = formatFrequencyEdit(previous, proposed);
  const QString digits = only(proposed.text, isDigit);
  if (digits.size() > 5) {
    require(shown == previous, "frequency: more than five digits must be refused", proposed.text);
    return;
  }
  require(shape.match(shown.text).hasMatch(), "frequency: shape", shown.text);
  require(only(shown.text, isDigit) == digits, "frequency: keeps exactly the typed digits", shown.text);
  require(shown == EditValue::withCaretAtEnd(shown.text), "frequency: bare caret at the end", shown.text);
  require(skyquill::fuzz::sameValue(formatFrequencyEdit(shown, shown), shown), "frequency: idempotent", shown.text);
}

void checkSquawk(const EditValue& previous, const EditValue& proposed) {
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[0-7]{0,4}")));
  const EditValue shown = formatSquawkEdit(previous, proposed);
  if (shown == previous && !shape.match(previous.text).hasMatch()) {
    return;  // refused; the previous value was not the rule's to shape
  }
  require(shape.match(shown.text).hasMatch(), "squawk: only 0-7, at most four", shown.text);
  require(shown == previous || shown.text == only(proposed.text, isOctal).left(4),
          "squawk: the first four octal digits of the edit", shown.text);
  require(skyquill::fuzz::offsetsInside(shown), "squawk: offsets inside the text", shown.text);
  require(skyquill::fuzz::sameValue(formatSquawkEdit(shown, shown), shown), "squawk: idempotent", shown.text);
}

// What a one-line field shows of the allowed set: a Windows line end, a
// tab and every other line break each as one blank.
QString shownClearanceText(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text = only(text, isClearanceText);
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
  }
  return text;
}

void checkClearanceText(const EditValue& previous, const EditValue& proposed) {
  const EditValue shown = formatAlphanumericEdit(previous, proposed);
  require(shown.text == shownClearanceText(proposed.text), "clearance text: the allowed set, nothing else", shown.text);
  require(skyquill::fuzz::offsetsInside(shown), "clearance text: offsets inside the text", shown.text);
  require(skyquill::fuzz::sameValue(formatAlphanumericEdit(shown, shown), shown), "clearance text: idempotent",
          shown.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int rule = data.ConsumeIntegralInRange(0, 2);
  const EditValue previous = skyquill::fuzz::consumeEditValue(data);
  const EditValue proposed = skyquill::fuzz::consumeEditValue(data);
  switch (rule) {
    case 0:
      checkFrequency(previous, proposed);
      break;
    case 1:
      checkSquawk(previous, proposed);
      break;
    default:
      checkClearanceText(previous, proposed);
      break;
  }
  return 0;
}
