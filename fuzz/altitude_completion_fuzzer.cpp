// Altitude completion on arbitrary text: a completion is a flight level of
// two or three digits or a height of four or more, built from the trimmed
// text, and completing it again changes nothing.
#include "fuzz_support.h"

#include "entry_rules/entry_rules.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using skyquill::fuzz::require;
  static const QRegularExpression completed(
      QRegularExpression::anchoredPattern(QStringLiteral("FL[0-9]{2,3}|[0-9]{4,} ft")));
  FuzzedDataProvider data(bytes, size);
  const QString text = skyquill::fuzz::consumeText(data);
  const std::optional<QString> completion = skyquill::completeAltitude(text);
  if (!completion) {
    return 0;
  }
  require(completed.match(*completion).hasMatch(), "altitude: FLnn(n) or nnnn ft", *completion);
  require(completion->contains(text.trimmed()), "altitude: built from the trimmed text", *completion);
  require(!skyquill::completeAltitude(*completion), "altitude: idempotent", *completion);
  return 0;
}
