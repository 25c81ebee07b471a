/*
 * Holds the colours on show and moves them from one theme to the other. A change of darkTheme
 * either swaps the set at once or notes the current colours as the start, starts a timer and takes
 * the first step; each tick takes another until the target set is reached. Each new set is
 * announced through colorsChanged, on which whatever reads the colours updates.
 */
#include "widgets/themes.h"

#include <QEasingCurve>

namespace skyquill {
namespace {

// Steps of a change of theme, each a repaint of the whole window: the first
// with the click's own frame, the last when the time is up.
constexpr int kSteps = 6;

// Each channel moves in a straight line, alpha included: half way between the 255 of the white
// card and the 66 of the dark one gives about 160.
QColor mix(QColor from, QColor to, qreal fraction) {
  return QColor::fromRgbF(
      from.redF() + (to.redF() - from.redF()) * fraction, from.greenF() + (to.greenF() - from.greenF()) * fraction,
      from.blueF() + (to.blueF() - from.blueF()) * fraction, from.alphaF() + (to.alphaF() - from.alphaF()) * fraction);
}

}  // namespace

Themes::Themes(QObject* parent) : QObject(parent), colors_(light()) {
  step_.setTimerType(Qt::PreciseTimer);
  connect(&step_, &QTimer::timeout, this, &Themes::takeStep);
}

void Themes::setDarkTheme(bool dark) {
  if (dark == darkTheme_) return;
  darkTheme_ = dark;
  Q_EMIT darkThemeChanged();
  if (transitionMs_ <= 0) {
    colors_ = dark ? Themes::dark() : light();
    Q_EMIT colorsChanged();
    return;
  }
  // From what shows now, also half way through a change the other way.
  from_ = colors_;
  stepsTaken_ = 0;
  // One step is taken at once, so five waits remain for six steps: 200 ms gives ticks 40 ms apart,
  // the last at 200. Starting a timer that already runs restarts it.
  step_.start(transitionMs_ / (kSteps - 1));
  takeStep();
}

void Themes::setTransitionMs(int ms) {
  if (ms == transitionMs_) return;
  transitionMs_ = ms;
  Q_EMIT transitionMsChanged();
}

void Themes::takeStep() {
  ++stepsTaken_;
  const ThemeColors to = darkTheme_ ? dark() : light();
  if (stepsTaken_ >= kSteps) {
    // The target itself rather than a blend, so that rounding leaves no trace.
    colors_ = to;
    step_.stop();
  } else {
    // The easing is slow at both ends: step 1 of 6 stands about 6 % of the way, step 3 half way.
    colors_ = blend(from_, to, QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(qreal(stepsTaken_) / kSteps));
  }
  Q_EMIT colorsChanged();
}

ThemeColors Themes::blend(const ThemeColors& from, const ThemeColors& to, qreal fraction) {
  static constexpr QColor ThemeColors::*kColours[] = {&ThemeColors::screenBackground,
                                                      &ThemeColors::topBarBackground,
                                                      &ThemeColors::cardColor,
                                                      &ThemeColors::textOnAccent,
                                                      &ThemeColors::focusRing,
                                                      &ThemeColors::foreground,
                                                      &ThemeColors::secondaryText,
                                                      &ThemeColors::hintText,
                                                      &ThemeColors::fieldOutline,
                                                      &ThemeColors::topBarEdge,
                                                      &ThemeColors::accent,
                                                      &ThemeColors::attention,
                                                      &ThemeColors::hover,
                                                      &ThemeColors::press,
                                                      &ThemeColors::hoverOnAccent,
                                                      &ThemeColors::pressOnAccent,
                                                      &ThemeColors::buttonColor,
                                                      &ThemeColors::divider,
                                                      &ThemeColors::menuColor,
                                                      &ThemeColors::selection,
                                                      &ThemeColors::scrollHandle,
                                                      &ThemeColors::scrollHandleActive};
  // Compares sizes: the 22 colours listed must fill the struct, so a colour added to ThemeColors
  // without an entry above stops the build.
  static_assert(sizeof(kColours) / sizeof(kColours[0]) * sizeof(QColor) == sizeof(ThemeColors),
                "every colour of a theme is blended");
  ThemeColors c;
  for (QColor ThemeColors::*colour : kColours) c.*colour = mix(from.*colour, to.*colour, fraction);
  return c;
}

}  // namespace skyquill
