#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// The light and the dark theme. Colours this table leaves out are the
// Material style's defaults for the theme's brightness.
class Themes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int changeDuration READ changeDuration CONSTANT)

 public:
  using QObject::QObject;

  Q_INVOKABLE static QColor pageBackground(bool dark) { return dark ? QColor::fromRgba(0xDD000000) : QColor::fromRgba(0xFFBFBFBF); }
  Q_INVOKABLE static QColor topBarBackground(bool dark) { return dark ? QColor::fromRgba(0xFF292929) : QColor::fromRgba(0xFF878787); }
  Q_INVOKABLE static QColor cardColor(bool dark) { return dark ? QColor::fromRgba(0xFF424242) : QColor::fromRgba(0xFFFFFFFF); }
  // Milliseconds over which a theme change is animated.
  static int changeDuration() { return 200; }
};

}  // namespace skyquill
