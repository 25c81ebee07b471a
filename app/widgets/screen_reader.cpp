/*
 * Registers itself with Qt for its whole life and turns each activation notice into a property
 * change signal.
 */
#include "widgets/screen_reader.h"

namespace skyquill {

ScreenReader::ScreenReader(QObject* parent) : QObject(parent) { QAccessible::installActivationObserver(this); }

ScreenReader::~ScreenReader() { QAccessible::removeActivationObserver(this); }

void ScreenReader::accessibilityActiveChanged(bool active) {
  Q_UNUSED(active);
  Q_EMIT activeChanged();
}

}  // namespace skyquill
