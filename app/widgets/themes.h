#pragma once

#include <QColor>
#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// The colours one theme fixes. Colours it leaves out are the Material
// style's defaults for the theme's brightness.
struct ThemeColors {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QColor screenBackground MEMBER screenBackground CONSTANT)
  Q_PROPERTY(QColor topBarBackground MEMBER topBarBackground CONSTANT)
  Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
  Q_PROPERTY(QColor textOnAccent MEMBER textOnAccent CONSTANT)
  Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)

 public:
  QColor screenBackground;
  QColor topBarBackground;
  QColor cardColor;
  // Text on a button filled with the accent colour: dark on both accents,
  // the only colour that reads at 4.5 : 1 on the light theme's pink as well.
  QColor textOnAccent;
  // The ring around the control that has the keyboard focus: it stands out
  // by 3 : 1 or more against the screen's background, the cards and the top bar.
  QColor focusRing;
};

// The light and the dark theme. Widgets pick one by the Material theme they
// inherit from the application root: Themes.of(Material.theme).
class Themes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(skyquill::ThemeColors light READ light CONSTANT)
  Q_PROPERTY(skyquill::ThemeColors dark READ dark CONSTANT)
  // Whether Qt Quick's software renderer draws the window: it blends a
  // translucent fill row by row, so that widgets draw what they can as the
  // opaque colour it gives over the colour they know lies below.
  Q_PROPERTY(bool softwareRenderer READ softwareRenderer CONSTANT)

 public:
  using QObject::QObject;

  // The colours of a Material.theme value as QML reads it: the style's
  // enumeration, in which Dark is 1 (a System theme reads as the one it
  // stands for).
  Q_INVOKABLE skyquill::ThemeColors of(int materialTheme) const {
    return materialTheme == kMaterialDark ? dark() : light();
  }

  static bool softwareRenderer() { return QQuickWindow::sceneGraphBackend() == QLatin1String("software"); }

  static ThemeColors light() {
    return {QColor::fromRgba(0xFFBFBFBF), QColor::fromRgba(0xFF878787), QColor::fromRgba(0xFFFFFFFF),
            QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFF000000)};
  }
  static ThemeColors dark() {
    return {QColor::fromRgba(0xDD000000), QColor::fromRgba(0xFF292929), QColor::fromRgba(0xFF424242),
            QColor::fromRgba(0xDE000000), QColor::fromRgba(0xFFFFFFFF)};
  }

 private:
  static constexpr int kMaterialDark = 1;
};

}  // namespace skyquill
