// What a pilot can read and see on the three screens, in both themes, taken
// from the window as it is drawn (software renderer): every text against
// the pixels behind it, and the keyboard focus indicator of every stop on
// the Tab path against the pixels around it. The figures are printed.
#include "app_window.h"
#include "http_peer.h"

#include "widgets/themes.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace skyquill::testing {
namespace {

// WCAG 2.1: text at least 4.5 : 1; icons and focus indicators 3 : 1.
constexpr double kTextGoal = 4.5;
constexpr double kGraphicGoal = 3.0;

double linearChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QColor c) {
  return 0.2126 * linearChannel(c.red()) + 0.7152 * linearChannel(c.green()) + 0.0722 * linearChannel(c.blue());
}

double contrast(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour with alpha, at an item's opacity, over an opaque background.
QColor over(QColor colour, qreal opacity, QColor background) {
  const qreal a = colour.alphaF() * opacity;
  auto mix = [a](int top, int bottom) { return static_cast<int>(std::lround(top * a + bottom * (1 - a))); };
  return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                mix(colour.blue(), background.blue()));
}

// The most frequent colour in a rectangle of the image: behind a line of
// text, or around a ring, that is the background.
QColor dominantColour(const QImage& image, QRect rect) {
  rect &= image.rect();
  std::unordered_map<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  const auto most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

qreal effectiveOpacity(const QQuickItem* item) {
  qreal opacity = 1;
  for (; item != nullptr; item = item->parentItem()) opacity *= item->opacity();
  return opacity;
}

struct Figure {
  double ratio;
  double goal;
};

class Contrast : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8()); }

  void SetUp() override {
    // Tall enough that no screen scrolls: every text is measured where it is drawn.
    app_.window().resize(1280, 1400);
    app_.settle();
    if (GetParam()) app_.click("themeButton");
    const QColor topBar = (GetParam() ? Themes::dark() : Themes::light()).topBarBackground;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_.window().grabWindow().pixelColor(4, 4) == topBar; }))
        << "the theme change never finished";
  }

  // The line below the top bar against the page below it: where the two
  // colours alone barely differ, the line parts them.
  void measureTopBarEdge(const std::string& where) {
    const QImage image = app_.window().grabWindow();
    QQuickItem* bar = app_.findItem(app_.topScreen(), "topBar");
    ASSERT_NE(bar, nullptr);
    const int edge = qRound(bar->mapToScene(QPointF(0, bar->height())).y()) - 1;
    const int x = image.width() / 2;
    record(outlines_, where, "the top bar's lower edge",
           contrast(image.pixelColor(x, edge), image.pixelColor(x, edge + 4)), kGraphicGoal);
  }

  const char* theme() const { return GetParam() ? "dark" : "light"; }

  // Every text shown, against the pixels behind it.
  void measureTexts(const std::string& where) {
    // Once a floating label has come to rest.
    QTest::qWait(250);
    const QImage image = app_.window().grabWindow();
    measureTextsUnder(app_.root(), image, where);
  }

  void measureTextsUnder(QQuickItem* item, const QImage& image, const std::string& where) {
    if (!item->isVisible() || effectiveOpacity(item) < 0.01) return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput")) {
      const QString text = item->property("text").toString();
      const QRect rect = AppWindow::shownRect(item).toAlignedRect() & image.rect();
      if (!text.trimmed().isEmpty() && !rect.isEmpty()) {
        const QColor background = dominantColour(image, rect);
        // An outlined glyph is seen by its rim.
        const bool outlined = item->property("style").toInt() == 1;
        const QColor drawn = item->property(outlined ? "styleColor" : "color").value<QColor>();
        const QColor shown = over(drawn, effectiveOpacity(item), background);
        const bool icon = item->property("font").value<QFont>().family() == "Skyquill Material Icons";
        const std::string what = icon ? "icon " + item->parentItem()->parentItem()->objectName().toStdString()
                                      : text.simplified().toStdString();
        record(texts_, where, what, contrast(shown, background), icon ? kGraphicGoal : kTextGoal);
        // As drawn: small text is smoothed into the background and comes
        // out lighter than its colour. Measured over the text's own box.
        const QRect inkRect = item->mapRectToScene(textBox(item)).toAlignedRect() & rect;
        if (!icon && !inkRect.isEmpty())
          record(rendered_, where, what, renderedContrast(image, inkRect, background), kTextGoal);
      }
    }
    // A field not being edited shows itself by its outline alone.
    if (item->inherits("QQuickTextInput") && !item->hasActiveFocus()) {
      auto* frame = qvariant_cast<QQuickItem*>(item->property("background"));
      const QObject* border = frame ? qvariant_cast<QObject*>(frame->property("border")) : nullptr;
      if (frame && frame->isVisible() && border && border->property("width").toReal() > 0)
        record(outlines_, where, item->objectName().toStdString(), lineContrast(image, frame), kGraphicGoal);
    }
    for (QQuickItem* child : item->childItems()) measureTextsUnder(child, image, where);
  }

  // A line at an item's left edge, half way down, against what lies outside it.
  static double lineContrast(const QImage& image, const QQuickItem* item) {
    const QPoint left = item->mapToScene(QPointF(0, item->height() / 2)).toPoint();
    const QColor around = dominantColour(image, QRect(left.x() - 4, left.y() - 4, 3, 9));
    double best = 1;
    for (int dx = 0; dx <= 1; ++dx) best = std::max(best, contrast(image.pixelColor(left.x() + dx, left.y()), around));
    return best;
  }

  // Where an item's text is drawn: a line of text the box of its lines, a
  // field inside its padding (its border and label lie outside).
  static QRectF textBox(const QQuickItem* item) {
    if (!item->inherits("QQuickTextInput")) return item->boundingRect();
    const auto padding = [item](const char* side) { return item->property(side).toReal(); };
    return QRectF(padding("leftPadding"), padding("topPadding"),
                  item->width() - padding("leftPadding") - padding("rightPadding"),
                  item->height() - padding("topPadding") - padding("bottomPadding"));
  }

  // The contrast that a text's drawn pixels reach against the background:
  // what the strongest quarter of its inked pixels reach, the cores of its
  // strokes (its strongest pixel alone would call any colour readable).
  static double renderedContrast(const QImage& image, QRect rect, QColor background) {
    std::vector<double> inked;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const double ratio = contrast(image.pixelColor(x, y), background);
        if (ratio > 1.05) inked.push_back(ratio);
      }
    if (inked.empty()) return 1;
    std::sort(inked.begin(), inked.end(), std::greater<>());
    return inked[inked.size() / 4];
  }

  // Walks the Tab path once round from where the focus is, and measures the
  // indicator of every stop against what lies around it.
  void measureFocusPath(const std::string& where) {
    QQuickItem* first = nullptr;
    for (int stop = 0; stop < 30; ++stop) {
      app_.pressKey(Qt::Key_Tab);
      QQuickItem* focused = app_.focusedItem();
      ASSERT_NE(focused, nullptr) << where;
      if (focused == first) return;
      if (first == nullptr) first = focused;
      measureFocusIndicator(focused, where);
    }
    ADD_FAILURE() << where << ": the Tab path never came round";
  }

  void measureFocusIndicator(QQuickItem* focused, const std::string& where) {
    const std::string name = focused->objectName().toStdString();
    // A field shows its focus by its border; every other control by its ring.
    QQuickItem* indicator = focused->inherits("QQuickTextInput") ? focused : app_.findItem(focused, "focusRing");
    if (indicator == nullptr || !indicator->isVisible()) {
      ADD_FAILURE() << where << ": " << name << " shows no focus indicator";
      return;
    }
    const QImage image = app_.window().grabWindow();
    const QPointF edge = indicator->mapToScene(QPointF(0, indicator->height() / 2));
    const QPoint left = edge.toPoint();
    // Outside the indicator's left edge: the card or bar around the control.
    const QColor around = dominantColour(image, QRect(left.x() - 4, left.y() - 4, 3, 9));
    // The indicator's line, two pixels wide, however it falls on the pixel grid.
    double best = 1;
    for (int dx = 0; dx <= 2; ++dx) best = std::max(best, contrast(image.pixelColor(left.x() + dx, left.y()), around));
    record(focus_, where, name, best, kGraphicGoal);
  }

  void record(std::map<std::string, Figure>& figures, const std::string& where, const std::string& what, double ratio,
              double goal) {
    EXPECT_GE(ratio, goal) << theme() << ", " << where << ": \"" << what << "\"";
    // One figure for each screen, the lowest of its states.
    const std::string key = where.substr(0, where.find(',')) + ": " + what.substr(0, 40);
    Figure& figure = figures.try_emplace(key, Figure{ratio, goal}).first->second;
    figure.ratio = std::min(figure.ratio, ratio);
  }

  void TearDown() override {
    for (const auto& [table, figures] : {std::pair{"text", &texts_}, std::pair{"drawn", &rendered_},
                                         std::pair{"outline", &outlines_}, std::pair{"focus", &focus_}})
      for (const auto& [what, figure] : *figures)
        std::printf("[%s] %-5s %-67s %5.2f : 1 (goal %.1f)\n", table, theme(), what.c_str(), figure.ratio, figure.goal);
  }

  SettingsFolder settings_;
  AppWindow app_;
  // The lowest figure of each text and each focus stop, over the screens.
  std::map<std::string, Figure> texts_, rendered_, outlines_, focus_;
};

TEST_P(Contrast, EveryTextAndEveryFocusIndicatorOnEveryScreen) {
  measureTexts("expected-clearance screen, empty");
  measureTopBarEdge("expected-clearance screen");
  measureFocusPath("expected-clearance screen");
  const std::pair<const char*, const char*> entries[] = {{"clearanceLimitField", "EDDM"},
                                                         {"routeField", "KEPEK1A"},
                                                         {"altitudeField", "5000"},
                                                         {"simbriefIdField", "424242"}};
  for (const auto& [field, text] : entries) app_.typeInto(field, QString::fromUtf8(text));
  measureTexts("expected-clearance screen, filled, a field focused");

  app_.click("nextButton");
  measureTexts("listening screen");
  app_.typeInto("actualClearanceLimit", "EDDF");
  measureTexts("listening screen, a field focused");
  measureFocusPath("listening screen");

  app_.click("proceedButton");
  measureTexts("summary screen, the squawk empty");
  measureFocusPath("summary screen");
}

INSTANTIATE_TEST_SUITE_P(Themes, Contrast, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

}  // namespace
}  // namespace skyquill::testing
