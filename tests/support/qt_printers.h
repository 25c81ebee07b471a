// How GoogleTest prints Qt's values in a failure: as text, not as a dump of
// their bytes. Every suite built on skyquill_test_main has it included.
#pragma once

#include <iosfwd>

class QByteArray;
class QColor;
class QDateTime;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QString;

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
void PrintTo(const QDateTime& time, std::ostream* out);
void PrintTo(const QRect& box, std::ostream* out);
void PrintTo(const QRectF& box, std::ostream* out);
void PrintTo(const QPoint& point, std::ostream* out);
void PrintTo(const QPointF& point, std::ostream* out);
void PrintTo(const QSize& size, std::ostream* out);
void PrintTo(const QColor& colour, std::ostream* out);
