/*
 * Writes Qt values as readable text for test failures. GoogleTest finds these overloads by
 * argument-dependent lookup, so they must stay in the global namespace, where Qt declares its
 * types.
 */
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <ostream>
#include <string>

// Quoted and escaped as GoogleTest prints a std::string.
void PrintTo(const QString& text, std::ostream* out) { *out << ::testing::PrintToString(text.toStdString()); }

void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << ::testing::PrintToString(bytes.toStdString()); }

// Milliseconds are kept so that two times that differ only there do not print alike; an invalid
// time would otherwise print as nothing.
void PrintTo(const QDateTime& time, std::ostream* out) {
  *out << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid time)"));
}

void PrintTo(const QRect& box, std::ostream* out) {
  *out << box.width() << 'x' << box.height() << " at (" << box.x() << ", " << box.y() << ')';
}

void PrintTo(const QRectF& box, std::ostream* out) {
  *out << box.width() << 'x' << box.height() << " at (" << box.x() << ", " << box.y() << ')';
}

void PrintTo(const QPoint& point, std::ostream* out) { *out << '(' << point.x() << ", " << point.y() << ')'; }

void PrintTo(const QPointF& point, std::ostream* out) { *out << '(' << point.x() << ", " << point.y() << ')'; }

void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << 'x' << size.height(); }

// Alpha comes first, so opaque red prints as #ffff0000 and a difference in opacity alone still
// shows.
void PrintTo(const QColor& colour, std::ostream* out) {
  *out << (colour.isValid() ? colour.name(QColor::HexArgb).toStdString() : std::string("(invalid colour)"));
}
