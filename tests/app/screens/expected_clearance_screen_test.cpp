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

class ExpectedClearanceScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useFreshSettingsFolder(); }

  TextHolder* holder(const char* name) { return qvariant_cast<TextHolder*>(app.topState()->property(name)); }

  AppWindow app;
};

struct FieldEntry {
  const char* field;
  const char* typed;
  const char* shown;
};

TEST_F(ExpectedClearanceScreen, TypedAndPastedTextPassesTheFieldsRules) {
  const FieldEntry entries[] = {
      {"clearanceLimitField", "ED/DF.", "EDDF"},
      {"routeField", "KEP/EK1A", "KEPEK1A"},
      {"altitudeField", "FL 350/x", "FL 350/x"},
      {"frequencyField", "1185", "118.5"},
  };
  for (const FieldEntry& entry : entries) {
    app.typeInto(entry.field, QString::fromUtf8(entry.typed));
    EXPECT_EQ(app.text(entry.field).toStdString(), entry.shown) << entry.field;
  }
  // A sixth digit is refused, typed or pasted.
  app.typeText("07");
  EXPECT_EQ(app.text("frequencyField"), "118.50");
  QGuiApplication::clipboard()->setText("1219");
  app.pressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(app.text("frequencyField"), "118.50");
  // Pasting over the whole text is one edit through the rule.
  app.pressKey(Qt::Key_A, Qt::ControlModifier);
  QGuiApplication::clipboard()->setText(" 121.8 ");
  app.pressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(app.text("frequencyField"), "121.8");
  EXPECT_EQ(holder("frequency")->text(), "121.8");
  // Deleting after the dot also drops the dot.
  app.pressKey(Qt::Key_Backspace);
  EXPECT_EQ(app.text("frequencyField"), "121");
}

TEST_F(ExpectedClearanceScreen, TextWrittenByTheProgramBypassesTheRules) {
  holder("frequency")->setText("abc.1234567");
  holder("clearanceLimit")->setText("Zürich/1");
  app.settle();
  EXPECT_EQ(app.text("frequencyField"), "abc.1234567");
  EXPECT_EQ(app.text("clearanceLimitField"), QString::fromUtf8("Zürich/1"));
  // The next edit by the pilot goes through the rule again.
  app.click("frequencyField");
  app.pressKey(Qt::Key_End);
  app.typeText("9");
  EXPECT_EQ(app.text("frequencyField"), "abc.1234567");  // eight digits: refused
}

TEST_F(ExpectedClearanceScreen, EnterMovesFocusAlongTheChainAndTheLastLeavesNothingFocused) {
  app.click("clearanceLimitField");
  const char* chain[] = {"routeField", "altitudeField", "frequencyField"};
  for (const char* next : chain) {
    app.pressKey(Qt::Key_Return);
    EXPECT_TRUE(app.item(next)->hasActiveFocus()) << next;
  }
  app.pressKey(Qt::Key_Return);
  for (const char* field : {"clearanceLimitField", "routeField", "altitudeField", "frequencyField", "simbriefIdField",
                            "nextButton", "skipToEndButton", "loadSimbriefButton"})
    EXPECT_FALSE(app.item(field)->hasActiveFocus()) << field;
  EXPECT_EQ(app.focusedItem(), app.item("spareFocus"));
}

TEST_F(ExpectedClearanceScreen, TapOutsideAnyControlTakesTheFocusAway) {
  // An item of the screen and a point in it, in fractions of its size.
  const struct {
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
    app.typeInto("routeField", "DCT");
    ASSERT_TRUE(app.item("routeField")->hasActiveFocus());
    QQuickItem* target = app.item(spot.item);
    ASSERT_NE(target, nullptr);
    app.scrollIntoSight(target);
    app.clickAt(target->mapToScene(QPointF(target->width() * spot.x, target->height() * spot.y)));
    EXPECT_FALSE(app.item("routeField")->hasActiveFocus());
    EXPECT_EQ(app.focusedItem(), app.item("spareFocus"));
    holder("route")->setText(QString());
  }
}

// The screen fits the window it opens in: no scroll bar shows at start, not
// even one that fades out again (the style keeps a bar that was in sight
// for seconds before it fades).
TEST_F(ExpectedClearanceScreen, NoScrollBarShowsAtStartWhereTheScreenFits) {
  QQuickItem* body = app.item("body");
  QQuickItem* bar = app.item("bodyScrollBar");
  ASSERT_LE(body->property("contentHeight").toReal(), body->height());
  EXPECT_NE(bar->property("policy").toInt(), 2 /* ScrollBar.AlwaysOn */);
  auto* handle = qvariant_cast<QQuickItem*>(bar->property("contentItem"));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->opacity(), 0.0);
}

// Dragging the body's scroll bar is no tap outside the field: the pilot
// scrolls to look at something while typing.
TEST_F(ExpectedClearanceScreen, PressOnTheScrollBarKeepsTheFocusInTheField) {
  app.window().resize(1280, 480);
  app.settle();
  QQuickItem* bar = app.item("bodyScrollBar");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->opacity() > 0; }, 2000));
  app.typeInto("routeField", "DCT");
  ASSERT_TRUE(app.item("routeField")->hasActiveFocus());
  for (const double y : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(y);
    app.clickAt(bar->mapToScene(QPointF(bar->width() / 2, bar->height() * y)));
    EXPECT_TRUE(app.item("routeField")->hasActiveFocus());
  }
}

TEST_F(ExpectedClearanceScreen, ThemeButtonTogglesTheThemeAndKeepsTheEntries) {
  app.typeInto("clearanceLimitField", "EDDF");
  QObject* context = qvariant_cast<QObject*>(app.topScreen()->property("context"));
  ASSERT_NE(context, nullptr);
  const bool before = context->property("darkMode").toBool();
  const QString iconBefore = app.text("themeButton");
  app.click("themeButton");
  EXPECT_NE(context->property("darkMode").toBool(), before);
  EXPECT_NE(app.text("themeButton"), iconBefore);
  EXPECT_EQ(app.text("clearanceLimitField"), "EDDF");
  app.click("themeButton");
  EXPECT_EQ(context->property("darkMode").toBool(), before);
  EXPECT_EQ(app.text("themeButton"), iconBefore);
}

TEST_F(ExpectedClearanceScreen, WholeScreenFitsTheStartSizeAndTheBodyScrollsInASmallerWindow) {
  ASSERT_EQ(app.window().size(), QSize(1280, 720));
  QQuickItem* body = app.item("body");
  EXPECT_LE(body->property("contentHeight").toReal(), body->height());
  const QRectF shown(0, 0, app.window().width(), app.window().height());
  for (const char* name : {"welcomeCard", "loadSimbriefButton", "frequencyField", "nextButton", "skipToEndButton"}) {
    QQuickItem* item = app.item(name);
    EXPECT_TRUE(shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))) << name;
  }
  app.window().resize(1280, 480);
  app.settle();
  EXPECT_GT(body->property("contentHeight").toReal(), body->height());
  app.click("skipToEndButton");
  EXPECT_EQ(app.topScreen()->objectName(), "finalClearanceDisplay");
}

TEST_F(ExpectedClearanceScreen, CaretBlinksWhileThePilotTypesThenStaysSolid) {
  // The field makes its caret at its first focus: a click alone must start
  // the blinking.
  app.click("routeField");
  QQuickItem* caret = app.findItem(app.item("routeField"), "caret");
  ASSERT_NE(caret, nullptr);
  // Whether the caret goes dark at some moment within the time given.
  auto blinksWithin = [&](int milliseconds) {
    bool dark = false;
    (void)QTest::qWaitFor([&] { return dark = dark || caret->opacity() == 0; }, milliseconds);
    return dark;
  };
  EXPECT_TRUE(blinksWithin(1500)) << "solid at the first focus";
  app.typeText("K");
  EXPECT_TRUE(blinksWithin(1500));
  QTest::qWait(5000);
  EXPECT_FALSE(blinksWithin(1500)) << "still blinking long after the last key";
  EXPECT_TRUE(caret->isVisible());
  EXPECT_EQ(caret->opacity(), 1.0);
  // The next key wakes it up.
  app.typeText("E");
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
                                                          {"themeButton", "Light theme"}};
  for (const auto& [objectName, accessibleName] : controls) {
    QQuickItem* control = app.item(objectName);
    ASSERT_NE(control, nullptr) << objectName;
    // What a screen reader is told: the item's Accessible.name.
    QQmlExpression name(qmlContext(control), control, QStringLiteral("Accessible.name"));
    EXPECT_EQ(name.evaluate().toString().toStdString(), accessibleName) << objectName;
  }
}

}  // namespace
}  // namespace skyquill::testing
