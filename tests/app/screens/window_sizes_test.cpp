// Every screen laid out at the smallest window, at 600 x 700 and at
// 1280 x 720, in both themes: no control reaches past the window's width, no
// two controls overlap, no text is cut; below 900 wide the expected-clearance
// screen's cards stand in one column and the listening screen puts each
// expected value above its actual field.
#include "app_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QQmlExpression>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace skyquill::testing {
namespace {

// What collect() finds on one screen. The pointers are borrowed from the scene, so a Layout is
// good only while that screen stands; the checks build a new one each time. A text outside a
// control is listed both as a control and as a text, but has no entry in textsInControls.
struct Layout {
  std::vector<QQuickItem*> controls;                                 // the smallest controls, each as one box
  std::vector<QQuickItem*> texts;                                    // every text, inside controls too
  std::vector<std::pair<QQuickItem*, QQuickItem*>> textsInControls;  // text, its control
};

// The role the item tells a screen reader.
int accessibleRole(QQuickItem* item) {
  QQmlContext* context = qmlContext(item);
  return context ? QQmlExpression(context, item, QStringLiteral("Accessible.role")).evaluate().toInt()
                 : int(QAccessible::NoRole);
}

bool isCard(QQuickItem* item) { return accessibleRole(item) == QAccessible::Pane; }

// What the pilot types into, reads a value from, presses or ticks.
bool isControl(QQuickItem* item) {
  if (item->inherits("QQuickTextInput")) return true;
  const int role = accessibleRole(item);
  return role == QAccessible::Button || role == QAccessible::CheckBox;
}

// Files each text under the outermost control, however deep it lies. Unlike collect(), it does not
// skip items without a size: a label squeezed to zero width must still reach the check for cut
// texts.
void collectTexts(QQuickItem* control, QQuickItem* item, Layout& layout) {
  if (!item->isVisible() || item->opacity() == 0) return;
  if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
    layout.texts.push_back(item);
    layout.textsInControls.emplace_back(item, control);
  }
  for (QQuickItem* child : item->childItems()) collectTexts(control, child, layout);
}

// Goes down until it meets a control or a text and takes that as one box. An item that is hidden,
// fully transparent or without a size is skipped together with its children.
void collect(QQuickItem* item, Layout& layout) {
  if (!item->isVisible() || item->opacity() == 0 || item->width() <= 0 || item->height() <= 0) return;
  if (isControl(item)) {
    layout.controls.push_back(item);
    collectTexts(item, item, layout);
    // Stopping here keeps a button and its own label from being reported as overlapping.
    return;
  }
  if (item->inherits("QQuickText")) {
    if (!item->property("text").toString().isEmpty()) {
      layout.controls.push_back(item);
      layout.texts.push_back(item);
    }
    return;
  }
  for (QQuickItem* child : item->childItems()) collect(child, layout);
}

Layout layoutOf(QQuickItem* screen) {
  Layout layout;
  collect(screen, layout);
  // A header that is a child of the screen has been reached through childItems() already.
  // Collecting it again would list its controls twice, and each would then overlap itself.
  if (auto* header = qvariant_cast<QQuickItem*>(screen->property("header")); header && header->parentItem() != screen)
    collect(header, layout);
  return layout;
}

// Scene coordinates make items with different parents comparable with each other and with the
// window's width.
QRectF box(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

std::string name(const QQuickItem* item) {
  const QString label = item->property("text").toString();
  return (item->objectName().isEmpty() ? QString::fromUtf8(item->metaObject()->className()) : item->objectName())
             .toStdString() +
         (label.isEmpty() ? "" : " \"" + label.left(24).toStdString() + "\"");
}

std::string describe(const QRectF& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void expectFits(AppWindow& app, const char* screen) {
  const Layout layout = layoutOf(app.topScreen());
  const qreal width = app.window().width();
  ASSERT_GT(layout.controls.size(), 4u) << screen;
  for (QQuickItem* control : layout.controls) {
    const QRectF r = box(control);
    EXPECT_GE(r.left(), -0.5) << screen << ": " << name(control) << " " << describe(r);
    EXPECT_LE(r.right(), width + 0.5) << screen << ": " << name(control) << " " << describe(r);
  }
  // Nor past the card it stands on.
  for (QQuickItem* control : layout.controls) {
    QQuickItem* card = control->parentItem();
    while (card != nullptr && !isCard(card)) card = card->parentItem();
    if (card == nullptr) continue;
    const QRectF r = box(control);
    const QRectF c = box(card);
    EXPECT_TRUE(r.left() >= c.left() - 0.5 && r.right() <= c.right() + 0.5)
        << screen << ": " << name(control) << " " << describe(r) << " sticks out of its card " << describe(c);
  }
  for (size_t i = 0; i < layout.controls.size(); ++i)
    for (size_t j = i + 1; j < layout.controls.size(); ++j) {
      const QRectF overlap = box(layout.controls[i]).intersected(box(layout.controls[j]));
      EXPECT_FALSE(overlap.width() > 0.5 && overlap.height() > 0.5)
          << screen << ": " << name(layout.controls[i]) << " " << describe(box(layout.controls[i])) << " overlaps "
          << name(layout.controls[j]) << " " << describe(box(layout.controls[j]));
    }
  for (QQuickItem* text : layout.texts) {
    const qreal contentWidth = text->property("contentWidth").toReal();
    const qreal contentHeight = text->property("contentHeight").toReal();
    EXPECT_LE(contentWidth, text->width() + 0.5) << screen << ": " << name(text) << " is cut at the side";
    EXPECT_LE(contentHeight, text->height() + 0.5) << screen << ": " << name(text) << " is cut below";
    EXPECT_FALSE(text->property("truncated").toBool()) << screen << ": " << name(text) << " is elided";
    EXPECT_LE(box(text).right(), width + 0.5) << screen << ": " << name(text) << " " << describe(box(text));
  }
  // A control's text stays inside the control: a button narrower than its
  // label would cut it.
  for (const auto& [text, control] : layout.textsInControls) {
    const QRectF inner = box(text);
    const QRectF outer = box(control);
    EXPECT_TRUE(inner.left() >= outer.left() - 0.5 && inner.right() <= outer.right() + 0.5)
        << screen << ": " << name(text) << " " << describe(inner) << " sticks out of " << name(control) << " "
        << describe(outer);
  }
  // What a control paints behind a text of its own (a floating label's
  // background) covers no text of anything else.
  for (const auto& [text, control] : layout.textsInControls) {
    auto* behind = qvariant_cast<QQuickItem*>(text->property("background"));
    if (behind == nullptr || !behind->isVisible() || qvariant_cast<QColor>(behind->property("color")).alpha() == 0)
      continue;
    for (QQuickItem* other : layout.texts) {
      const auto owner = std::find_if(layout.textsInControls.begin(), layout.textsInControls.end(),
                                      [other](const auto& pair) { return pair.first == other; });
      if (owner != layout.textsInControls.end() && owner->second == control) continue;
      const QRectF overlap = box(behind).intersected(box(other));
      EXPECT_FALSE(overlap.width() > 0.5 && overlap.height() > 0.5)
          << screen << ": what is painted behind " << name(text) << " " << describe(box(behind)) << " covers "
          << name(other) << " " << describe(box(other));
    }
  }
}

// Pictures to look at, when a folder for them is named.
void keepPicture(AppWindow& app, const QString& what) {
  const QString folder = qEnvironmentVariable("SKYQUILL_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  // A picture of the same name is replaced, so callers put screen, size and theme into it, as in
  // summary-420x480-dark.
  app.window().grabWindow().save(folder + QLatin1Char('/') + what + QStringLiteral(".png"));
}

// Returns once the top screen has the new width, a frame has been drawn and the texts have stopped
// moving. The order matters: boxes read earlier could still belong to the old size. A wait that
// runs out is reported, but the test goes on.
void resize(AppWindow& app, QSize size) {
  app.window().resize(size);
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.topScreen()->width() == size.width(); }, 2000));
  app.settle();
  // Layouts are polished before a frame is drawn: one drawn frame, and they
  // hold their final boxes.
  bool drawn = false;
  const QMetaObject::Connection connection =
      QObject::connect(&app.window(), &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
  // Asks for a frame, as a window with nothing to redraw might not swap one.
  app.window().update();
  EXPECT_TRUE(QTest::qWaitFor([&drawn] { return drawn; }, 2000));
  // The lambda refers to the local variable drawn, so it must not be called by a frame that comes
  // after this function has returned.
  QObject::disconnect(connection);
  // Animations (a label floating up) move on with the frames: more frames
  // until every text holds still.
  const auto textBoxes = [&app] {
    // The layout is collected anew for each sample, so a text that appears or vanishes changes the
    // list and counts as movement.
    std::vector<QRectF> boxes;
    for (QQuickItem* text : layoutOf(app.topScreen()).texts) boxes.push_back(box(text));
    return boxes;
  };
  std::vector<QRectF> before = textBoxes();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        app.window().update();
        QTest::qWait(20);
        std::vector<QRectF> now = textBoxes();
        // Two samples in a row must be equal. A label seen at heights 20, 14, 8 and 8 counts as
        // still at the fourth sample.
        const bool still = now == before;
        before = std::move(now);
        return still;
      },
      3000));
}

struct Size {
  QSize size;
  bool narrow;
};
// The smallest window, a small one, either side of the narrow-layout
// breakpoint, and the default.
const Size kSizes[] = {
    {{420, 480}, true}, {{600, 700}, true}, {{899, 720}, true}, {{900, 720}, false}, {{1280, 720}, false}};

// The parameter is true for the dark theme. The window is no member here, because the test has to
// write the stored theme before the window is made.
class WindowSizes : public ::testing::TestWithParam<bool> {
 protected:
  SettingsFolder settings_;
};

TEST_P(WindowSizes, EveryScreenFitsFromTheSmallestWindowUp) {
  const bool dark = GetParam();
  if (dark) settings_.write(R"({"sq.pref.isDarkMode":true})");
  AppWindow app;
  // The boxes and pictures below are to be taken in the requested theme, so the test stops if it
  // does not come into force.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.darkThemeInForce() == dark; }));
  const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
  // The frequency is left empty, so the later screens are also laid out with a missing value.
  app.typeInto("clearanceLimitField", "KJFK");
  app.typeInto("routeField", "DEEZZ5 CANDR J60 PSB");
  app.typeInto("altitudeField", "5000");

  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.size.width());
    resize(app, s.size);
    expectFits(app, "expected-clearance screen");
    const QRectF welcome = box(app.item("welcomeCard"));
    const QRectF import = box(app.item("importCard"));
    if (s.narrow)
      EXPECT_GE(import.top(), welcome.bottom()) << "one column";
    else
      EXPECT_GE(import.left(), welcome.right()) << "side by side";
    keepPicture(app, QStringLiteral("expected-clearance-%1x%2-%3").arg(s.size.width()).arg(s.size.height()).arg(theme));
  }

  app.click("nextButton");
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.size.width());
    resize(app, s.size);
    expectFits(app, "listening screen");
    // The card and the values above the fields take turns: one of the two shows the expected
    // clearance at any of these sizes.
    EXPECT_EQ(app.item("expectedCard")->isVisible(), !s.narrow);
    for (const char* field : {"ClearanceLimit", "Route", "Altitude", "Frequency"}) {
      // The item names are built from this part: Route gives actualRoute, expectedRouteAbove,
      // expectedRoute and actualRouteCopy.
      SCOPED_TRACE(field);
      QQuickItem* actual = app.item(QStringLiteral("actual%1").arg(field));
      QQuickItem* above = app.item(QStringLiteral("expected%1Above").arg(field));
      EXPECT_EQ(above->isVisible(), s.narrow);
      if (s.narrow) {
        // The card is hidden at this size but its texts still exist, so they serve as the
        // reference for the values shown above the fields.
        EXPECT_EQ(above->property("text"), app.item(QStringLiteral("expected%1").arg(field))->property("text"));
        EXPECT_LE(box(above).bottom(), box(actual).top());
        EXPECT_EQ(box(above).left(), box(actual).left());
        EXPECT_EQ(box(above).width(), box(actual).width());
      }
      // The copy button stays inside its field, at its trailing end.
      const QRectF copy = box(app.item(QStringLiteral("actual%1Copy").arg(field)));
      EXPECT_TRUE(box(actual).contains(copy)) << describe(copy) << " in " << describe(box(actual));
      EXPECT_NEAR(copy.right(), box(actual).right(), 1.0);
    }
    // More than the window holds: the scroll bar is in sight.
    QQuickItem* body = app.item("body");
    QQuickItem* bar = app.item("bodyScrollBar");
    const bool scrolls = body->property("contentHeight").toReal() > body->height();
    // Compared both ways: the bar must be always on when the content is taller than the body, and
    // must not be when everything fits.
    EXPECT_EQ(bar->property("policy").toInt() == 2 /* ScrollBar.AlwaysOn */, scrolls);
    // Makes sure that at least one size really scrolls; otherwise the comparison above could hold
    // with the bar never on.
    if (s.size.height() == 480) EXPECT_TRUE(scrolls);
    keepPicture(app, QStringLiteral("listening-%1x%2-%3").arg(s.size.width()).arg(s.size.height()).arg(theme));
  }

  app.click("proceedButton");
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.size.width());
    resize(app, s.size);
    expectFits(app, "summary screen");
    keepPicture(app, QStringLiteral("summary-%1x%2-%3").arg(s.size.width()).arg(s.size.height()).arg(theme));
  }
}

// The suffix names the theme in the test's name, so a failure in one theme can be run again by
// itself.
INSTANTIATE_TEST_SUITE_P(BothThemes, WindowSizes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace skyquill::testing
