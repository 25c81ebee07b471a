// The listening screen from the pilot's side: where a click takes the focus
// from the altitude field (and so completes it), the keyboard path through
// the actual fields, and what a screen reader is told about each control.
#include "app_window.h"
#include "http_peer.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <string>

namespace skyquill::testing {
namespace {

// Entered on the first screen before each test; the checks below repeat these values. The
// frequency is typed as digits and becomes 118.50.
const std::pair<const char*, const char*> kExpectedClearance[] = {
    {"clearanceLimitField", "EDDM"}, {"routeField", "KEPEK1A"}, {"altitudeField", "5000"}, {"frequencyField", "11850"}};

class ListeningScreen : public ::testing::Test {
 protected:
  // Runs before the first window is built, so the variable is set by the time the program can read
  // it.
  static void SetUpTestSuite() { qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8()); }

  // Fills in the expected clearance and moves on with Next, so each test begins on the listening
  // screen. If that screen does not open, the fatal failure here makes GoogleTest skip the test
  // body.
  void SetUp() override {
    for (const auto& [field, text] : kExpectedClearance) app_.typeInto(field, QString::fromUtf8(text));
    app_.click("nextButton");
    ASSERT_EQ(app_.topScreen()->objectName(), "comparisonPage");
  }

  // Accessible.name is an attached property, so it is read by a QML expression in the item's own
  // context and not by property().
  QString accessibleName(QQuickItem* item) {
    QQmlExpression name(qmlContext(item), item, QStringLiteral("Accessible.name"));
    return name.evaluate().toString();
  }

  // Declared before app_ so that the settings folder exists before the window and is destroyed
  // after it.
  SettingsFolder settings_;
  AppWindow app_;
};

// A spot on the listening screen: an item and a point in it, in fractions
// of its size.
struct Spot {
  const char* name;
  const char* item;
  double x, y;
  // What the altitude field shows after the click, "350" typed before.
  const char* altitude;
  // True only for the field's own copy button. The focus then stays, so the field is not completed
  // and shows the copied 5000 as it is, not 5000 ft.
  bool altitudeKeepsFocus = false;
};

TEST_F(ListeningScreen, ClickOutsideTheAltitudeFieldCompletesItBeforeTheClickActs) {
  // A focus that leaves the field turns the typed 350 into FL350, whether the click lands on
  // another control or on an empty part of the screen.
  const Spot spots[] = {
      {"screen margin", "body", 0.005, 0.5, "FL350"},
      {"hint card", "listeningHint", 0.02, 0.5, "FL350"},
      {"expected card heading", "expectedHeading", 0.5, 0.5, "FL350"},
      {"clearance card heading", "actualHeading", 0.5, 0.5, "FL350"},
      {"empty part of the expected card", "expectedCard", 0.5, 0.97, "FL350"},
      {"another field", "actualRoute", 0.3, 0.5, "FL350"},
      {"another field's copy button", "actualRouteCopy", 0.5, 0.5, "FL350"},
      // Its own copy button lies inside the field: the copy replaces the text.
      {"its own copy button", "actualAltitudeCopy", 0.5, 0.5, "5000", true},
  };
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.name);
    QQuickItem* altitude = app_.item("actualAltitude");
    app_.click(altitude);
    // The field still holds the result of the round before, such as FL350; selecting it makes the
    // new 350 replace it.
    app_.pressKey(Qt::Key_A, Qt::ControlModifier);
    app_.typeText("350");
    // The text must still be as typed here, which shows that the completion comes with the click
    // and not with the typing.
    ASSERT_EQ(app_.text("actualAltitude"), "350");
    QQuickItem* target = app_.item(spot.item);
    ASSERT_NE(target, nullptr);
    // Scrolling moves the target, so it must be done before the point is mapped to the scene.
    app_.scrollIntoSight(target);
    app_.clickAt(target->mapToScene(QPointF(target->width() * spot.x, target->height() * spot.y)));
    EXPECT_EQ(app_.text("actualAltitude").toStdString(), spot.altitude);
    EXPECT_EQ(altitude->hasActiveFocus(), spot.altitudeKeepsFocus);
  }
  // The route's copy button did its own work after the completion.
  EXPECT_EQ(app_.text("actualRoute"), "KEPEK1A");
}

TEST_F(ListeningScreen, EnterWalksTheActualFieldsToProceedAndASecondEnterOpensTheSummaryScreen) {
  // Fields in the order the focus must reach them, with the text typed into each.
  const struct {
    const char* field;
    const char* typed;
  } chain[] = {{"actualClearanceLimit", "EDDF"},
               {"actualRoute", "DCT"},
               {"actualAltitude", "350"},
               {"actualFrequency", "1218"},
               {"actualSquawk", "7000"}};
  app_.item("actualClearanceLimit")->forceActiveFocus();
  for (const auto& step : chain) {
    // Keys go to whichever item has the focus, so the test stops at the first wrong step instead
    // of typing into another field.
    ASSERT_TRUE(app_.item(step.field)->hasActiveFocus()) << step.field;
    app_.typeText(QString::fromUtf8(step.typed));
    app_.pressKey(Qt::Key_Return);
  }
  // Leaving the altitude field by Enter completed it.
  EXPECT_EQ(app_.text("actualAltitude"), "FL350");
  // The Return in the squawk field, the last of the chain, leads to the button and does not yet
  // press it.
  ASSERT_TRUE(app_.item("proceedButton")->hasActiveFocus());
  app_.pressKey(Qt::Key_Enter);  // the keypad's Enter, like Return
  ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
  // The summary shows the values in their finished form: 350 as FL350 and 1218 as 121.8.
  const std::pair<const char*, const char*> summary[] = {{"summaryClearanceLimitValue", "EDDF"},
                                                         {"summaryRouteValue", "DCT"},
                                                         {"summaryAltitudeValue", "FL350"},
                                                         {"summaryFrequencyValue", "121.8"},
                                                         {"summarySquawkValue", "7000"}};
  for (const auto& [field, shown] : summary) EXPECT_EQ(app_.text(field).toStdString(), shown) << field;
}

TEST_F(ListeningScreen, TabAndBacktabMoveBetweenTheActualFieldsAndTheirCopyButtons) {
  app_.item("actualRoute")->forceActiveFocus();
  app_.pressKey(Qt::Key_Tab);
  EXPECT_TRUE(app_.item("actualRouteCopy")->hasActiveFocus());
  app_.pressKey(Qt::Key_Tab);
  EXPECT_TRUE(app_.item("actualAltitude")->hasActiveFocus());
  // A number this large is completed as feet, 12000 ft, where 350 became a flight level.
  app_.typeText("12000");
  // Qt reports Shift+Tab as Key_Backtab with the Shift modifier. Going backwards must complete the
  // altitude just as going forwards does.
  app_.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(app_.item("actualRouteCopy")->hasActiveFocus());
  EXPECT_EQ(app_.text("actualAltitude"), "12000 ft");
  app_.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(app_.item("actualRoute")->hasActiveFocus());
}

TEST_F(ListeningScreen, ExpectedValuesAreReadButNeverFocusedByAClickOrShownAsEditable) {
  // Each name joins the label and the value, so a screen reader gets both from one item. The
  // expected altitude stays 5000 as entered, without a unit.
  const std::pair<const char*, const char*> values[] = {{"expectedClearanceLimit", "Expected Clearance Limit EDDM"},
                                                        {"expectedRoute", "Expected Route KEPEK1A"},
                                                        {"expectedAltitude", "Expected Altitude 5000"},
                                                        {"expectedFrequency", "Expected Frequency 118.50"}};
  for (const auto& [objectName, name] : values) {
    QQuickItem* field = app_.item(objectName);
    ASSERT_NE(field, nullptr) << objectName;
    EXPECT_EQ(accessibleName(field).toStdString(), name) << objectName;
    // The comparison is made inside QML, where the role's name can be used in place of its number.
    QQmlExpression role(qmlContext(field), field, QStringLiteral("Accessible.role === Accessible.StaticText"));
    EXPECT_TRUE(role.evaluate().toBool()) << objectName;
    // The click must leave the field without focus, as it is there to be read and not edited.
    app_.click(field);
    EXPECT_FALSE(field->hasActiveFocus()) << objectName;
    QQmlExpression border(qmlContext(field), field, QStringLiteral("background.border.width"));
    EXPECT_EQ(border.evaluate().toInt(), 0) << objectName << ": an outline that invites typing";
  }
}

TEST_F(ListeningScreen, AValueThatDiffersFromTheExpectedOneIsMarkedBesideItsFieldAndToAScreenReader) {
  struct Case {
    const char* field;
    const char* typed;
    // The accessible description, empty when the field is not marked.
    const char* description;
  };
  // Letter case and surrounding spaces do not count as a difference, and neither does an empty
  // field or one with no expected value. Several rows use the same field, one after the other in
  // the same window.
  const Case cases[] = {
      {"actualRoute", "KEPEK1B", "differs from expected KEPEK1A"},
      {"actualRoute", "kepek1a", ""},
      {"actualRoute", "  KEPEK1A ", ""},
      {"actualRoute", "", ""},
      {"actualClearanceLimit", "EDDF", "differs from expected EDDM"},
      {"actualAltitude", "350", "differs from expected 5000"},
      // Completed to 5000 ft as the focus moves on: still the altitude expected.
      {"actualAltitude", "5000", ""},
      {"actualFrequency", "12180", "differs from expected 118.50"},
      {"actualFrequency", "11850", ""},
      // Nothing was expected for the squawk.
      {"actualSquawk", "4723", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
    QQuickItem* field = app_.item(c.field);
    app_.click(field);
    // Select and delete clear the text of an earlier row. The row with nothing to type depends on
    // this, as typing alone would leave the old text in place.
    app_.pressKey(Qt::Key_A, Qt::ControlModifier);
    app_.pressKey(Qt::Key_Delete);
    app_.typeText(QString::fromUtf8(c.typed));
    // Leaving the field completes the altitude before the comparison is read: 350 becomes FL350
    // and differs from 5000, while 5000 becomes 5000 ft and does not.
    app_.pressKey(Qt::Key_Tab);
    // The mark is found by the field's object name with "Difference" added, so the two names must
    // change together.
    QQuickItem* mark = app_.item(QString::fromUtf8(c.field) + "Difference");
    ASSERT_NE(mark, nullptr);
    // An empty description stands for an unmarked field, so one column of the table drives both
    // the visibility and the text.
    const bool marked = *c.description != '\0';
    EXPECT_EQ(mark->isVisible(), marked);
    QQmlExpression description(qmlContext(field), field, QStringLiteral("Accessible.description"));
    EXPECT_EQ(description.evaluate().toString().toStdString(), c.description);
    if (marked) {
      // A sign and a word, not a colour alone, and clear of the typed text.
      QStringList shown;
      // Joins the texts of the mark's direct children with spaces, so an extra child or a changed
      // order would fail.
      for (QQuickItem* part : mark->childItems()) shown << part->property("text").toString();
      EXPECT_EQ(shown.join(' ').toStdString(), "\u2260 Changed");
      // Left padding plus content width is where the typed text ends inside the field. The mark's
      // x counts from its own parent, so the comparison needs the mark to be placed in the field's
      // coordinates.
      EXPECT_LE(field->property("contentWidth").toReal() + field->property("leftPadding").toReal(), mark->x());
    }
  }
}

TEST_F(ListeningScreen, TheSummaryNamesTheExpectedValueBeneathEachItemThatDiffers) {
  app_.typeInto("actualRoute", "KEPEK1B");
  // Completed to 5000 ft when the focus moves on to the squawk, and still equal to the expected
  // 5000, so the summary has no note for it.
  app_.typeInto("actualAltitude", "5000");
  app_.typeInto("actualSquawk", "4723");
  app_.click("proceedButton");
  ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
  // Only the route differs. The limit and the frequency were not typed on the listening screen,
  // and nothing was expected for the squawk, so their notes are empty.
  const std::pair<const char*, const char*> notes[] = {{"summaryClearanceLimitNote", ""},
                                                       {"summaryRouteNote", "expected KEPEK1A"},
                                                       {"summaryAltitudeNote", ""},
                                                       {"summaryFrequencyNote", ""},
                                                       {"summarySquawkNote", ""}};
  for (const auto& [objectName, note] : notes) {
    QQuickItem* shown = app_.item(objectName);
    ASSERT_NE(shown, nullptr) << objectName;
    // An empty note must be hidden as well as blank.
    EXPECT_EQ(shown->isVisible(), *note != '\0') << objectName;
    EXPECT_EQ(shown->property("text").toString().toStdString(), note) << objectName;
  }
  // The spoken name takes in the note, so the difference is not left to sight alone.
  EXPECT_EQ(accessibleName(app_.item("summaryRoute")).toStdString(), "Route KEPEK1B, expected KEPEK1A");
}

TEST_F(ListeningScreen, CopyReadbackPutsTheSummaryOnTheClipboardAsOneLineAndShowsIt) {
  app_.typeInto("actualRoute", "KEPEK1B");
  app_.typeInto("actualAltitude", "5000");
  app_.typeInto("actualSquawk", "4723");
  app_.click("proceedButton");
  // Puts other text on the clipboard first, so the match below can only come from the button.
  QGuiApplication::clipboard()->setText("something else");
  QQuickItem* copied = app_.item("readbackCopied");
  ASSERT_NE(copied, nullptr);
  // Checked before the click, so that the later check shows the click made it appear.
  EXPECT_FALSE(copied->isVisible());
  QQuickItem* button = app_.item("copyReadbackButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(accessibleName(button), "Copy readback");
  app_.scrollIntoSight(button);
  app_.click(button);
  // Route, altitude and squawk come from the listening screen, the altitude in its completed form.
  // The limit and the frequency were left empty there, so the line uses the expected EDDM and
  // 118.50.
  const QString line = "EDDM via KEPEK1B, 5000 ft, departure 118.50, squawk 4723";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
  EXPECT_TRUE(copied->isVisible());
  // The confirmation repeats the whole line, so the pilot can read what was copied.
  EXPECT_EQ(copied->property("text").toString(), "Copied: " + line);
}

TEST_F(ListeningScreen, CopyButtonsAreNamedForValueAndFieldAndKeepTheTooltip) {
  // Each name carries the value the button would fill in and the field it belongs to. The squawk
  // has no expected value, and its name says so.
  const std::pair<const char*, const char*> buttons[] = {
      {"actualClearanceLimitCopy", "Use expected EDDM for Clearance Limit"},
      {"actualRouteCopy", "Use expected KEPEK1A for Route"},
      {"actualAltitudeCopy", "Use expected 5000 for Altitude"},
      {"actualFrequencyCopy", "Use expected 118.50 for Frequency"},
      {"actualSquawkCopy", "Use expected value for Transponder (Squawk) (none expected)"},
  };
  for (const auto& [objectName, name] : buttons) {
    QQuickItem* button = app_.item(objectName);
    ASSERT_NE(button, nullptr) << objectName;
    EXPECT_EQ(accessibleName(button).toStdString(), name) << objectName;
    // The tooltip is looked up among the button's QObject children by the button's own name with
    // "Tip" added. Its text is the same for all five buttons, unlike the accessible names.
    const QObject* tip = button->findChild<QObject*>(QString::fromUtf8(objectName) + "Tip");
    ASSERT_NE(tip, nullptr) << objectName;
    EXPECT_EQ(tip->property("text").toString(), "Use Expected Value") << objectName;
  }
}

}  // namespace
}  // namespace skyquill::testing
