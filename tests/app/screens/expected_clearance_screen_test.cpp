/*
 * Drives the clearance entry screen as a pilot would and reads back what it shows. Each test gets
 * its own AppWindow, sends it keys, clicks and pastes, and looks up QML items by object name. Text
 * is checked in the fields and, through holder(), in the TextHolder objects behind them, which
 * also serve to write text past the input rules. The focus tests end on spareFocus, the item that
 * takes the focus when no control should have it. Size tests compare the body's content height
 * with its own height, since the screen scrolls only when the first exceeds the second.
 */
#include "app_window.h"

#include "widgets/text_holder.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlExpression>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace skyquill::testing {
namespace {

// GoogleTest builds a new fixture object for each test, so entries, focus and window size do not
// carry over from one test to the next.
class ExpectedClearanceScreen : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object and so before the first app_ is built; the settings
  // folder is therefore in place when a window starts, and the tests of this suite share it.
  static void SetUpTestSuite() { useFreshSettingsFolder(); }

  // Looks the property up on the top state each time. qvariant_cast gives null for a name that is
  // not a TextHolder property, and the callers use the result unchecked, so the name must match.
  TextHolder* holder(const char* name) { return qvariant_cast<TextHolder*>(app_.topState()->property(name)); }

  AppWindow app_;
};

// One row of the typing test: the field's object name, the keys sent to it and the text it must
// show afterwards.
struct FieldEntry {
  const char* field;
  const char* typed;
  const char* shown;
};

TEST_F(ExpectedClearanceScreen, TypedAndPastedTextPassesTheFieldsRules) {
  // The limit drops the dot and the slash, the route drops the slash, and the altitude keeps its
  // text as typed. The frequency sets the dot itself after three digits, so 1185 becomes 118.5.
  // The frequency must stay the last row, because the steps after the loop type into whichever
  // field has the focus.
  const FieldEntry entries[] = {
      {"clearanceLimitField", "ED/DF.", "EDDF"},
      {"routeField", "KEP/EK1A", "KEPEK1A"},
      {"altitudeField", "FL 350/x", "FL 350/x"},
      {"frequencyField", "1185", "118.5"},
  };
  for (const FieldEntry& entry : entries) {
    app_.typeInto(entry.field, QString::fromUtf8(entry.typed));
    EXPECT_EQ(app_.text(entry.field).toStdString(), entry.shown) << entry.field;
  }
  // A sixth digit is refused, typed or pasted.
  app_.typeText("07");
  // Of "07" only the 0 is taken: it is the fifth digit and gives 118.50, while the 7 would be the
  // sixth.
  EXPECT_EQ(app_.text("frequencyField"), "118.50");
  QGuiApplication::clipboard()->setText("1219");
  app_.pressKey(Qt::Key_V, Qt::ControlModifier);
  // The paste would bring the text to nine digits. It is refused as a whole, not cut down to what
  // would still fit.
  EXPECT_EQ(app_.text("frequencyField"), "118.50");
  // Pasting over the whole text is one edit through the rule.
  app_.pressKey(Qt::Key_A, Qt::ControlModifier);
  // With everything selected the paste replaces 118.50, so only the four new digits count; added
  // to the old text they would be too many. The spaces around the number are dropped.
  QGuiApplication::clipboard()->setText(" 121.8 ");
  app_.pressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(app_.text("frequencyField"), "121.8");
  // The state behind the screen must hold the cleaned text too, not just the field.
  EXPECT_EQ(holder("frequency")->text(), "121.8");
  // Deleting after the dot also drops the dot.
  app_.pressKey(Qt::Key_Backspace);
  // Backspace removes the 8, which would leave "121." with a dot at the end.
  EXPECT_EQ(app_.text("frequencyField"), "121");
}

TEST_F(ExpectedClearanceScreen, TextWrittenByTheProgramBypassesTheRules) {
  // Both texts break the typing rules: letters and seven digits in the frequency, a slash in the
  // limit. They must appear unchanged, as the rules apply to edits in the field and not to values
  // set from behind.
  holder("frequency")->setText("abc.1234567");
  holder("clearanceLimit")->setText("Zürich/1");
  app_.settle();
  EXPECT_EQ(app_.text("frequencyField"), "abc.1234567");
  EXPECT_EQ(app_.text("clearanceLimitField"), QString::fromUtf8("Zürich/1"));
  // The next edit by the pilot goes through the rule again.
  app_.click("frequencyField");
  // The click may put the cursor anywhere in the text; End makes sure the 9 is added after the
  // last digit.
  app_.pressKey(Qt::Key_End);
  app_.typeText("9");
  EXPECT_EQ(app_.text("frequencyField"), "abc.1234567");  // eight digits: refused
}

TEST_F(ExpectedClearanceScreen, EnterMovesFocusAlongTheChainAndTheLastLeavesNothingFocused) {
  app_.click("clearanceLimitField");
  // The fields expected after each Return, starting from the clicked clearance limit. Three
  // presses reach the frequency, and the fourth, below the loop, leaves the chain.
  const char* chain[] = {"routeField", "altitudeField", "frequencyField"};
  for (const char* next : chain) {
    app_.pressKey(Qt::Key_Return);
    EXPECT_TRUE(app_.item(next)->hasActiveFocus()) << next;
  }
  app_.pressKey(Qt::Key_Return);
  for (const char* field : {"clearanceLimitField", "routeField", "altitudeField", "frequencyField", "simbriefIdField",
                            "nextButton", "skipToEndButton", "loadSimbriefButton"})
    EXPECT_FALSE(app_.item(field)->hasActiveFocus()) << field;
  // The focus has to rest on some item for "nothing focused" to be testable; spareFocus is that
  // item.
  EXPECT_EQ(app_.focusedItem(), app_.item("spareFocus"));
}

TEST_F(ExpectedClearanceScreen, TapOutsideAnyControlTakesTheFocusAway) {
  // An item of the screen and a point in it, in fractions of its size.
  const struct {
    // The name only labels failures. A fraction above 1 lands outside the item: 1.01 of the
    // welcome card's width is just past its right edge, in the gap.
    const char* name;
    const char* item;
    double x, y;
  } spots[] = {
      {"gap between the two cards", "welcomeCard", 1.01, 0.5},
      {"screen margin", "body", 0.005, 0.5},
      {"empty part of the welcome card", "welcomeCard", 0.5, 0.9},
      {"welcome heading", "welcomeHeading", 0.5, 0.5},
      {"import card heading", "importHeading", 0.5, 0.5},
      {"main card heading", "expectedClearanceHeading", 0.5, 0.5},
      {"paragraph", "expectedClearanceParagraph", 0.5, 0.5},
  };
  for (const auto& spot : spots) {
    SCOPED_TRACE(spot.name);
    // Puts the focus back into the route before each spot, as the click of the round before has
    // taken it away.
    app_.typeInto("routeField", "DCT");
    ASSERT_TRUE(app_.item("routeField")->hasActiveFocus());
    QQuickItem* target = app_.item(spot.item);
    ASSERT_NE(target, nullptr);
    // Scrolling has to come before mapToScene, because it moves the item and a point worked out
    // earlier would be stale.
    app_.scrollIntoSight(target);
    app_.clickAt(target->mapToScene(QPointF(target->width() * spot.x, target->height() * spot.y)));
    EXPECT_FALSE(app_.item("routeField")->hasActiveFocus());
    EXPECT_EQ(app_.focusedItem(), app_.item("spareFocus"));
    // Empties the route again so that each spot starts from the same text.
    holder("route")->setText(QString());
  }
}

// The screen fits the window it opens in: no scroll bar shows at start, not
// even one that fades out again (the style keeps a bar that was in sight
// for seconds before it fades).
TEST_F(ExpectedClearanceScreen, NoScrollBarShowsAtStartWhereTheScreenFits) {
  QQuickItem* body = app_.item("body");
  QQuickItem* bar = app_.item("bodyScrollBar");
  // If the content were taller than the body, a visible bar would be right and the checks below
  // would prove nothing.
  ASSERT_LE(body->property("contentHeight").toReal(), body->height());
  EXPECT_NE(bar->property("policy").toInt(), 2 /* ScrollBar.AlwaysOn */);
  auto* handle = qvariant_cast<QQuickItem*>(bar->property("contentItem"));
  ASSERT_NE(handle, nullptr);
  // Read without waiting: given time, a bar that was fading out would also reach 0 and pass.
  EXPECT_EQ(handle->opacity(), 0.0);
}

// Dragging the body's scroll bar is no tap outside the field: the pilot
// scrolls to look at something while typing.
TEST_F(ExpectedClearanceScreen, PressOnTheScrollBarKeepsTheFocusInTheField) {
  // At 480 pixels the content is taller than the body, so there is a bar to press.
  app_.window().resize(1280, 480);
  app_.settle();
  QQuickItem* bar = app_.item("bodyScrollBar");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->opacity() > 0; }, 2000));
  app_.typeInto("routeField", "DCT");
  ASSERT_TRUE(app_.item("routeField")->hasActiveFocus());
  // Top, middle and bottom of the bar, so the result does not hang on where the handle stands. The
  // field is not focused again between presses, so a focus lost at one height also fails the later
  // ones.
  for (const double y : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(y);
    app_.clickAt(bar->mapToScene(QPointF(bar->width() / 2, bar->height() * y)));
    EXPECT_TRUE(app_.item("routeField")->hasActiveFocus());
  }
}

TEST_F(ExpectedClearanceScreen, ThemeButtonTogglesTheThemeAndKeepsTheEntries) {
  app_.typeInto("clearanceLimitField", "EDDF");
  QObject* context = qvariant_cast<QObject*>(app_.topScreen()->property("context"));
  ASSERT_NE(context, nullptr);
  // The starting theme is not assumed; the test only asks that one click changes it and a second
  // brings it back, the button's icon along with it.
  const bool before = context->property("darkMode").toBool();
  const QString iconBefore = app_.text("themeButton");
  app_.click("themeButton");
  EXPECT_NE(context->property("darkMode").toBool(), before);
  EXPECT_NE(app_.text("themeButton"), iconBefore);
  EXPECT_EQ(app_.text("clearanceLimitField"), "EDDF");
  app_.click("themeButton");
  EXPECT_EQ(context->property("darkMode").toBool(), before);
  EXPECT_EQ(app_.text("themeButton"), iconBefore);
}

TEST_F(ExpectedClearanceScreen, WholeScreenFitsTheStartSizeAndTheBodyScrollsInASmallerWindow) {
  ASSERT_EQ(app_.window().size(), QSize(1280, 720));
  QQuickItem* body = app_.item("body");
  EXPECT_LE(body->property("contentHeight").toReal(), body->height());
  // The whole rectangle of each control must lie inside the window, so one that is partly cut off
  // fails as well.
  const QRectF shown(0, 0, app_.window().width(), app_.window().height());
  for (const char* name : {"welcomeCard", "loadSimbriefButton", "frequencyField", "nextButton", "skipToEndButton"}) {
    QQuickItem* item = app_.item(name);
    EXPECT_TRUE(shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))) << name;
  }
  app_.window().resize(1280, 480);
  app_.settle();
  EXPECT_GT(body->property("contentHeight").toReal(), body->height());
  // The button must still work when the window is too small to show the whole screen.
  app_.click("skipToEndButton");
  EXPECT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
}

TEST_F(ExpectedClearanceScreen, CaretBlinksWhileThePilotTypesThenStaysSolid) {
  // The field makes its caret at its first focus: a click alone must start
  // the blinking.
  app_.click("routeField");
  QQuickItem* caret = app_.findItem(app_.item("routeField"), "caret");
  ASSERT_NE(caret, nullptr);
  // Whether the caret goes dark at some moment within the time given.
  auto blinksWithin = [&](int milliseconds) {
    bool dark = false;
    (void)QTest::qWaitFor([&] { return dark = dark || caret->opacity() == 0; }, milliseconds);
    return dark;
  };
  EXPECT_TRUE(blinksWithin(1500)) << "solid at the first focus";
  app_.typeText("K");
  EXPECT_TRUE(blinksWithin(1500));
  // No key is sent during these five seconds, after which the blinking must have ended.
  QTest::qWait(5000);
  EXPECT_FALSE(blinksWithin(1500)) << "still blinking long after the last key";
  // A hidden caret could also keep an opacity above 0, so visibility is checked apart from it; the
  // full opacity then rules out a caret that stopped half faded.
  EXPECT_TRUE(caret->isVisible());
  EXPECT_EQ(caret->opacity(), 1.0);
  // The next key wakes it up.
  app_.typeText("E");
  EXPECT_TRUE(blinksWithin(1500));
}

TEST_F(ExpectedClearanceScreen, EveryControlHasAnAccessibleName) {
  const std::pair<const char*, const char*> controls[] = {{"clearanceLimitField", "Clearance Limit"},
                                                          {"routeField", "Route/Sid"},
                                                          {"altitudeField", "Altitude"},
                                                          {"frequencyField", "Departure Frequency"},
                                                          {"simbriefIdField", "SimBrief Pilot ID"},
                                                          {"saveSimbriefIdBox", "Save SimBrief ID"},
                                                          {"loadSimbriefButton", "Load SimBrief Data"},
                                                          {"nextButton", "Next"},
                                                          {"skipToEndButton", "Skip to end"},
                                                          {"themeButton", "Dark theme"}};
  // Accessible.name is an attached property, which property() does not reach, so it is evaluated
  // as a QML expression in the control's own context.
  for (const auto& [objectName, accessibleName] : controls) {
    QQuickItem* control = app_.item(objectName);
    ASSERT_NE(control, nullptr) << objectName;
    // What a screen reader is told: the item's Accessible.name.
    QQmlExpression name(qmlContext(control), control, QStringLiteral("Accessible.name"));
    EXPECT_EQ(name.evaluate().toString().toStdString(), accessibleName) << objectName;
  }
}

// Each field's floating label keeps clear of the field above it, and the
// screen still fits a 1280 x 720 window's client area on Windows (1264 x 681)
// without scrolling.
TEST_F(ExpectedClearanceScreen, FloatingLabelsKeepClearOfTheFieldAbove) {
  const char* fields[] = {"clearanceLimitField", "routeField", "altitudeField", "frequencyField"};
  // Text goes into all four fields before anything is measured, so that the labels are compared in
  // the state they take above filled fields.
  for (const char* field : fields) app_.typeInto(field, "A1");
  QTest::qWait(250);
  QQuickItem* above = nullptr;
  for (const char* field : fields) {
    // The first field has none above it in the list and only serves as the reference for the
    // second, so four fields give three comparisons.
    if (above == nullptr) {
      above = app_.item(field);
      continue;
    }
    QQuickItem* label = app_.findItem(app_.item(field), "floatingLabel");
    ASSERT_NE(label, nullptr) << field;
    // Label and field have different parents, so both edges are taken to scene coordinates, where
    // y grows downwards. Touching edges pass.
    const qreal labelTop = label->mapToScene(QPointF(0, 0)).y();
    const qreal aboveBottom = above->mapToScene(QPointF(0, above->height())).y();
    EXPECT_GE(labelTop, aboveBottom) << field << "'s label reaches into " << above->objectName().toStdString();
    above = app_.item(field);
  }
  // The fields are still filled here, so the height is checked with the labels in their raised
  // place.
  app_.window().resize(1264, 681);
  app_.settle();
  QQuickItem* body = app_.item("body");
  EXPECT_LE(body->property("contentHeight").toReal(), body->height());
}

}  // namespace
}  // namespace skyquill::testing
