#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// The colours of one theme: every colour a widget draws comes from here.
struct ThemeColors {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QColor screenBackground MEMBER screenBackground CONSTANT)
  Q_PROPERTY(QColor topBarBackground MEMBER topBarBackground CONSTANT)
  Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
  Q_PROPERTY(QColor textOnAccent MEMBER textOnAccent CONSTANT)
  Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
  Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
  Q_PROPERTY(QColor secondaryText MEMBER secondaryText CONSTANT)
  Q_PROPERTY(QColor hintText MEMBER hintText CONSTANT)
  Q_PROPERTY(QColor fieldOutline MEMBER fieldOutline CONSTANT)
  Q_PROPERTY(QColor topBarEdge MEMBER topBarEdge CONSTANT)
  Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
  Q_PROPERTY(QColor attention MEMBER attention CONSTANT)
  Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
  Q_PROPERTY(QColor press MEMBER press CONSTANT)
  Q_PROPERTY(QColor hoverOnAccent MEMBER hoverOnAccent CONSTANT)
  Q_PROPERTY(QColor pressOnAccent MEMBER pressOnAccent CONSTANT)
  Q_PROPERTY(QColor buttonColor MEMBER buttonColor CONSTANT)
  Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
  Q_PROPERTY(QColor menuColor MEMBER menuColor CONSTANT)
  Q_PROPERTY(QColor selection MEMBER selection CONSTANT)
  Q_PROPERTY(QColor scrollHandle MEMBER scrollHandle CONSTANT)
  Q_PROPERTY(QColor scrollHandleActive MEMBER scrollHandleActive CONSTANT)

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
  // Text and icons, labels that name a field, and what is disabled. The
  // labels are small: drawn smoothed, they come out lighter than their
  // colour, which is dark enough to read at 4.5 : 1 as drawn.
  QColor foreground;
  QColor secondaryText;
  QColor hintText;
  // The border of a field not being edited, its only outline: 3 : 1 or
  // more against the card.
  QColor fieldOutline;
  // The line below the top bar: 3 : 1 against the page, which the dark
  // bar alone barely parts from.
  QColor topBarEdge;
  // A field being edited, the caret, a ticked box, the main buttons.
  QColor accent;
  // A value that changed from the one expected: text on a card at 4.5 : 1 or
  // more, and never the only sign of the change.
  QColor attention;
  // Laid over a control while the pointer is on it, and while it is pressed.
  QColor hover;
  QColor press;
  // The same over the accent colour: lighter, away from the dark text on it.
  QColor hoverOnAccent;
  QColor pressOnAccent;
  QColor buttonColor;
  QColor divider;
  QColor menuColor;
  QColor selection;
  QColor scrollHandle;
  QColor scrollHandleActive;
};

// The light and the dark theme, and the one in force: the application root
// sets darkTheme, every widget reads Themes.colors. Once transitionMs is set,
// a change of theme passes from the old colours to the new ones over that
// time, in a few steps: every colour of the window hangs on colors, so each
// step is one repaint of the whole window, and a few of them read as a fade
// at the cost of a few frames.
class Themes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged)
  Q_PROPERTY(skyquill::ThemeColors colors READ colors NOTIFY colorsChanged)
  Q_PROPERTY(int transitionMs READ transitionMs WRITE setTransitionMs NOTIFY transitionMsChanged)
  // Whether Qt Quick's software renderer draws the window: it blends a
  // translucent fill row by row, so that widgets draw what they can as the
  // opaque colour it gives over the colour they know lies below.
  Q_PROPERTY(bool softwareRenderer READ softwareRenderer CONSTANT)

 public:
  explicit Themes(QObject* parent = nullptr);

  bool darkTheme() const { return darkTheme_; }
  void setDarkTheme(bool dark);
  ThemeColors colors() const { return colors_; }
  int transitionMs() const { return transitionMs_; }
  void setTransitionMs(int ms);

  static bool softwareRenderer() { return QQuickWindow::sceneGraphBackend() == QLatin1String("software"); }

  static ThemeColors light() {
    ThemeColors c;
    c.screenBackground = QColor::fromRgba(0xFFBFBFBF);
    c.topBarBackground = QColor::fromRgba(0xFF878787);
    c.cardColor = QColor::fromRgba(0xFFFFFFFF);
    c.textOnAccent = QColor::fromRgba(0xFF000000);
    c.focusRing = QColor::fromRgba(0xFF000000);
    c.foreground = QColor::fromRgba(0xDD000000);
    c.secondaryText = QColor::fromRgba(0xAD000000);
    c.hintText = QColor::fromRgba(0x60000000);
    c.fieldOutline = QColor::fromRgba(0x75000000);
    c.topBarEdge = QColor::fromRgba(0xFF666666);
    c.accent = QColor::fromRgba(0xFFE91E63);
    c.attention = QColor::fromRgba(0xFFB3261E);
    c.hover = QColor::fromRgba(0x14000000);
    c.press = QColor::fromRgba(0x29000000);
    c.hoverOnAccent = QColor::fromRgba(0x33FFFFFF);
    c.pressOnAccent = QColor::fromRgba(0x66FFFFFF);
    c.buttonColor = QColor::fromRgba(0xFFD6D7D7);
    c.divider = QColor::fromRgba(0x1E000000);
    c.menuColor = QColor::fromRgba(0xFFFFFFFF);
    c.selection = QColor::fromRgba(0x66E91E63);
    c.scrollHandle = QColor::fromRgba(0x40000000);
    c.scrollHandleActive = QColor::fromRgba(0x80000000);
    return c;
  }
  static ThemeColors dark() {
    ThemeColors c;
    c.screenBackground = QColor::fromRgba(0xDD000000);
    c.topBarBackground = QColor::fromRgba(0xFF292929);
    c.cardColor = QColor::fromRgba(0xFF424242);
    c.textOnAccent = QColor::fromRgba(0xDE000000);
    c.focusRing = QColor::fromRgba(0xFFFFFFFF);
    c.foreground = QColor::fromRgba(0xFFFFFFFF);
    c.secondaryText = QColor::fromRgba(0xD1FFFFFF);
    c.hintText = QColor::fromRgba(0x4CFFFFFF);
    c.fieldOutline = QColor::fromRgba(0x75FFFFFF);
    c.topBarEdge = QColor::fromRgba(0xFF737373);
    c.accent = QColor::fromRgba(0xFFF48FB1);
    c.attention = QColor::fromRgba(0xFFFFB74D);
    c.hover = QColor::fromRgba(0x20FFFFFF);
    c.press = QColor::fromRgba(0x40FFFFFF);
    c.hoverOnAccent = QColor::fromRgba(0x33FFFFFF);
    c.pressOnAccent = QColor::fromRgba(0x66FFFFFF);
    c.buttonColor = QColor::fromRgba(0x3FCCCCCC);
    c.divider = QColor::fromRgba(0x1EFFFFFF);
    c.menuColor = QColor::fromRgba(0xFF424242);
    c.selection = QColor::fromRgba(0x66F48FB1);
    c.scrollHandle = QColor::fromRgba(0x40FFFFFF);
    c.scrollHandleActive = QColor::fromRgba(0x80FFFFFF);
    return c;
  }

 Q_SIGNALS:
  void darkThemeChanged();
  void colorsChanged();
  void transitionMsChanged();

 private:
  void takeStep();
  // The colours a fraction of the way from one theme to the other.
  static ThemeColors blend(const ThemeColors& from, const ThemeColors& to, qreal fraction);

  bool darkTheme_ = false;
  ThemeColors colors_;
  // Where a change started from: the colours shown when it began.
  ThemeColors from_;
  int transitionMs_ = 0;
  QTimer step_;
  int stepsTaken_ = 0;
};

}  // namespace skyquill
