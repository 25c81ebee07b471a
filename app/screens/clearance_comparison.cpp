#include "screens/clearance_comparison.h"

#include "entry_rules/entry_rules.h"

#include <QStringList>

namespace skyquill {

bool valueDiffers(const QString& actual, const QString& expected) {
  const QString heard = actual.trimmed();
  const QString meant = expected.trimmed();
  if (heard.isEmpty() || meant.isEmpty()) return false;
  return heard.compare(meant, Qt::CaseInsensitive) != 0;
}

bool altitudeDiffers(const QString& actual, const QString& expected) {
  auto completed = [](const QString& text) { return completeAltitude(text.trimmed()).value_or(text.trimmed()); };
  return valueDiffers(completed(actual), completed(expected));
}

QString expectedNote(const QString& expected) { return QStringLiteral("expected ") + expected.trimmed(); }

QString readbackLine(const Clearance& clearance) {
  const QString limit = clearance.clearanceLimit.trimmed();
  const QString route = clearance.route.trimmed();
  QStringList parts;
  // The limit and its route read as one phrase.
  QString head = limit;
  if (!route.isEmpty()) head = (head.isEmpty() ? QString() : head + QLatin1Char(' ')) + QStringLiteral("via ") + route;
  if (!head.isEmpty()) parts << head;
  if (const QString altitude = clearance.altitude.trimmed(); !altitude.isEmpty()) parts << altitude;
  if (const QString frequency = clearance.frequency.trimmed(); !frequency.isEmpty())
    parts << QStringLiteral("departure ") + frequency;
  if (const QString squawk = clearance.squawk.trimmed(); !squawk.isEmpty()) parts << QStringLiteral("squawk ") + squawk;
  return parts.join(QStringLiteral(", "));
}

}  // namespace skyquill
