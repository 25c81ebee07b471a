#pragma once

#include "screens/clearance.h"

#include <QString>

namespace skyquill {

// Whether a value the pilot heard changes the one expected. Letters compare
// without regard to case or surrounding blanks. An empty side is no change:
// an empty actual value takes the expected one, and where nothing was
// expected (the squawk, always) nothing can have changed.
bool valueDiffers(const QString& actual, const QString& expected);

// The same for an altitude, each side as its field completes it and without
// leading zeros: 350 and FL350 are one altitude, and so are 070 and FL70.
bool altitudeDiffers(const QString& actual, const QString& expected);

// What a screen reader and the summary say of a changed item: the
// expected value, trimmed.
QString expectedNote(const QString& expected);

// The clearance as one line in the order it is read back:
// "EDDN via SOM2W, FL70, departure 127.25, squawk 4723". Items empty or
// blank are left out.
QString readbackLine(const Clearance& clearance);

}  // namespace skyquill
