/*
 * Compares clearance values as heard with those expected, and words them for display and readback.
 * Altitudes are first brought to one spelling and then pass through the same comparison as other
 * values, so its rules on case and empty sides hold for them too.
 */
#include "screens/clearance_comparison.h"

#include "entry_rules/entry_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace skyquill {

bool valueDiffers(const QString& actual, const QString& expected) {
  const QString heard = actual.trimmed();
  const QString meant = expected.trimmed();
  if (heard.isEmpty() || meant.isEmpty()) return false;
  return heard.compare(meant, Qt::CaseInsensitive) != 0;
}

bool altitudeDiffers(const QString& actual, const QString& expected) {
  // Completed, and without the leading zeros that do not change a level or
  // a height: FL070 is FL70.
  auto completed = [](const QString& text) {
    // The group needs one digit, so 0* gives one back: FL000 becomes FL0, not a bare FL.
    static const QRegularExpression level(QStringLiteral("^FL\\s*0*(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression feet(QStringLiteral("^0*(\\d+)\\s*ft$"), QRegularExpression::CaseInsensitiveOption);
    // 070 becomes FL070 here and FL70 below; 05000 becomes 05000 ft, then 5000 ft. Text that
    // completeAltitude declines, such as "fl 70", still reaches the patterns. Levels are not
    // converted to feet, so FL50 and 5000 ft differ.
    const QString shown = completeAltitude(text.trimmed()).value_or(text.trimmed());
    if (const QRegularExpressionMatch match = level.match(shown); match.hasMatch())
      return QStringLiteral("FL") + match.captured(1);
    if (const QRegularExpressionMatch match = feet.match(shown); match.hasMatch())
      return match.captured(1) + QStringLiteral(" ft");
    return shown;
  };
  return valueDiffers(completed(actual), completed(expected));
}

QString expectedNote(const QString& expected) { return QStringLiteral("expected ") + expected.trimmed(); }

QString readbackLine(const Clearance& clearance) {
  const QString limit = clearance.clearanceLimit.trimmed();
  const QString route = clearance.route.trimmed();
  QStringList parts;
  // The limit and its route read as one phrase.
  QString head = limit;
  // Without a limit the phrase begins at "via", with no leading blank.
  if (!route.isEmpty()) head = (head.isEmpty() ? QString() : head + QLatin1Char(' ')) + QStringLiteral("via ") + route;
  if (!head.isEmpty()) parts << head;
  if (const QString altitude = clearance.altitude.trimmed(); !altitude.isEmpty()) parts << altitude;
  if (const QString frequency = clearance.frequency.trimmed(); !frequency.isEmpty())
    parts << QStringLiteral("departure ") + frequency;
  if (const QString squawk = clearance.squawk.trimmed(); !squawk.isEmpty()) parts << QStringLiteral("squawk ") + squawk;
  return parts.join(QStringLiteral(", "));
}

}  // namespace skyquill
