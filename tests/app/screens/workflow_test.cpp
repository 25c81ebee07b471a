// The three screens driven end to end as a pilot would: what is typed on the
// expected-clearance and listening screens, and what the summary screen shows.
#include "app_window.h"
#include "http_peer.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <initializer_list>
#include <string>
#include <vector>

namespace skyquill::testing {
namespace {

// Both characters lie in Unicode's private use area and have a meaning only in an icon font, so
// the tests compare the theme button's text with them as plain strings.
const QString kSun = QStringLiteral("\ue518");
const QString kMoon = QStringLiteral("\ue51c");

// The three lists below are matched by index: entry i here, in kExpectedFields and in
// kActualFields is the same item. Reordering one of them alone makes the comparisons pair
// different items.
const char* const kExpectedClearanceFields[] = {"clearanceLimitField", "routeField", "altitudeField", "frequencyField"};
const char* const kExpectedFields[] = {"expectedClearanceLimit", "expectedRoute", "expectedAltitude",
                                       "expectedFrequency"};
// The squawk comes last because it has no expected counterpart; loops that pair the lists stop
// after four.
const char* const kActualFields[] = {"actualClearanceLimit", "actualRoute", "actualAltitude", "actualFrequency",
                                     "actualSquawk"};

// In the order the summary screen shows them.
const char* const kSummaryFields[] = {"summaryClearanceLimitValue", "summaryRouteValue", "summaryAltitudeValue",
                                      "summaryFrequencyValue", "summarySquawkValue"};

// Serves in both directions: as text to type into a field, and in afterProceed as text the field
// must show.
struct Entry {
  const char* field;
  std::string text;
};

// One thing the pilot does on the listening screen, or a look at a field.
struct Step {
  // Type, Copy and Focus act on the screen. Shows only reads, so it moves no focus and can look at
  // a field before the completion that comes with leaving it.
  enum Kind { Type, Copy, Focus, Shows } kind;
  const char* field;
  // Empty and unused for Copy and Focus.
  std::string text;
};
Step type(const char* field, std::string text) { return {Step::Type, field, std::move(text)}; }
Step copy(const char* field) { return {Step::Copy, field, {}}; }
Step focus(const char* field) { return {Step::Focus, field, {}}; }
Step shows(const char* field, std::string text) { return {Step::Shows, field, std::move(text)}; }

// The test reads the members in the order of kSummaryFields, so a new member needs its place in
// both.
struct Summary {
  std::string clearanceLimit, route, altitude, frequency, squawk;
};

// The cases name only the members they need; the others stay empty or false. With skipToEnd set,
// the listening screen is never opened, so listening and afterProceed have no effect.
struct WorkflowCase {
  const char* name;
  std::vector<Entry> expectedClearance;
  bool skipToEnd = false;
  std::vector<Step> listening;
  Summary summary;
  // The listening screen's fields after proceeding.
  std::vector<Entry> afterProceed = {};
};

// The frequency is typed as 11850 and shown as 118.50, which is why the cases expect the second
// form. This must stay above kWorkflowCases, whose initializers copy it during static
// initialization, in order of definition.
const std::vector<Entry> kExpectedClearance = {
    {"clearanceLimitField", "EDDM"}, {"routeField", "KEPEK1A"}, {"altitudeField", "5000"}, {"frequencyField", "11850"}};
// Index 2 is the altitude's place in kExpectedClearance. The change is made on a copy, so the
// other cases keep 5000.
std::vector<Entry> expectedClearanceWithAltitude(std::string altitude) {
  std::vector<Entry> entries = kExpectedClearance;
  entries[2].text = std::move(altitude);
  return entries;
}

// Typing adds to what a field already holds: with 121.8 in the frequency field, typing 55 gives
// 121.85, the last 5 finding no room. For the squawk, 7-7 0 08 loses its separators and stops at
// four digits, 7700. An altitude of 350 becomes FL350 when it was typed on the listening screen,
// but stays 350 when it was filled in from the expected value.
const WorkflowCase kWorkflowCases[] = {
    {.name = "SkipToEndShowsTheExpectedClearanceEntriesAndNoSquawk",
     .expectedClearance = kExpectedClearance,
     .skipToEnd = true,
     .summary = {"EDDM", "KEPEK1A", "5000", "118.50", ""}},
    {.name = "SkipToEndWithNothingTyped", .expectedClearance = {}, .skipToEnd = true, .summary = {"", "", "", "", ""}},
    {.name = "EmptyActualFieldsTakeTheExpectedValues",
     .expectedClearance = kExpectedClearance,
     .summary = {"EDDM", "KEPEK1A", "5000", "118.50", ""},
     // Written into the fields themselves, and not completed.
     .afterProceed = {{"actualFrequency", "118.50"}, {"actualAltitude", "5000"}, {"actualSquawk", ""}}},
    {.name = "NothingTypedAnywhere", .expectedClearance = {}, .summary = {"", "", "", "", ""}},
    {.name = "FieldsOfSpacesAreKept",
     .expectedClearance = kExpectedClearance,
     .listening = {type("actualRoute", "   "), type("actualClearanceLimit", " ")},
     .summary = {" ", "   ", "5000", "118.50", ""}},
    {.name = "TypedValuesWinAndTheListeningRulesShapeThem",
     .expectedClearance = kExpectedClearance,
     .listening = {type("actualClearanceLimit", "LOWW/1"),  // no rule on this screen
                   type("actualSquawk", "7-7 0 08"), shows("actualSquawk", "7700"), type("actualFrequency", "1.21.8"),
                   shows("actualFrequency", "121.8"), type("actualFrequency", "55"),
                   shows("actualFrequency", "121.85")},
     .summary = {"LOWW/1", "KEPEK1A", "5000", "121.85", "7700"}},
    {.name = "AltitudeTypedAndProceedClickedAtOnceBecomesAFlightLevel",
     .expectedClearance = kExpectedClearance,
     .listening = {type("actualAltitude", "350")},
     .summary = {"EDDM", "KEPEK1A", "FL350", "118.50", ""}},
    {.name = "AltitudeCompletedWhenItsFieldLosesFocus",
     .expectedClearance = kExpectedClearance,
     .listening = {type("actualAltitude", "12000"), shows("actualAltitude", "12000"), focus("actualRoute"),
                   shows("actualAltitude", "12000 ft")},
     .summary = {"EDDM", "KEPEK1A", "12000 ft", "118.50", ""}},
    {.name = "ExpectedAltitudeFilledInIsNotCompleted",
     .expectedClearance = expectedClearanceWithAltitude("350"),
     .summary = {"EDDM", "KEPEK1A", "350", "118.50", ""}},
    {.name = "CopiedAltitudeIsCompletedOnlyAfterItsFieldHadFocus",
     .expectedClearance = kExpectedClearance,
     .listening = {copy("actualAltitude"), shows("actualAltitude", "5000"), focus("actualRoute"),
                   shows("actualAltitude", "5000"), focus("actualAltitude"), shows("actualAltitude", "5000"),
                   focus("actualRoute"), shows("actualAltitude", "5000 ft")},
     .summary = {"EDDM", "KEPEK1A", "5000 ft", "118.50", ""}},
    {.name = "CopyReplacesWhatWasTyped",
     .expectedClearance = kExpectedClearance,
     .listening = {type("actualClearanceLimit", "EDDF"), copy("actualClearanceLimit"),
                   shows("actualClearanceLimit", "EDDM"), copy("actualFrequency"), shows("actualFrequency", "118.50")},
     .summary = {"EDDM", "KEPEK1A", "5000", "118.50", ""}},
    {.name = "SquawkCopyEmptiesTheTypedCode",
     .expectedClearance = kExpectedClearance,
     .listening = {type("actualSquawk", "7700"), shows("actualSquawk", "7700"), copy("actualSquawk"),
                   shows("actualSquawk", "")},
     .summary = {"EDDM", "KEPEK1A", "5000", "118.50", ""}},
};

class Workflow : public ::testing::TestWithParam<WorkflowCase> {
 protected:
  // Runs once, before the first window of the suite is built. Cases that open the summary screen
  // would otherwise report to whatever address the environment holds; this one refuses the
  // connection.
  static void SetUpTestSuite() { qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8()); }

  // Declared before app_, so the settings folder is there when the window is built and is still
  // there when it is destroyed.
  SettingsFolder settings_;
  AppWindow app_;
};

TEST_P(Workflow, SummaryScreenShowsTheFinalClearance) {
  const WorkflowCase& workflow = GetParam();
  for (const Entry& entry : workflow.expectedClearance) app_.typeInto(entry.field, QString::fromStdString(entry.text));
  // Takes what the fields show after their input rules, not what was typed: for 11850 the
  // listening screen is compared with 118.50.
  QStringList expectedClearanceShown;
  for (const char* field : kExpectedClearanceFields) expectedClearanceShown << app_.text(field);

  if (workflow.skipToEnd) {
    app_.click("skipToEndButton");
  } else {
    app_.click("nextButton");
    // Stops the case here if the wrong screen opened, instead of letting every field lookup below
    // fail in turn.
    ASSERT_EQ(app_.topScreen()->objectName(), "comparisonPage");
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(app_.text(kExpectedFields[i]), expectedClearanceShown[i]) << kExpectedFields[i];
    // The expected values are offered beside the actual fields, not filled in; that happens on
    // proceeding.
    for (const char* field : kActualFields) EXPECT_EQ(app_.text(field), "") << field;

    for (const Step& step : workflow.listening) {
      const QString text = QString::fromStdString(step.text);
      switch (step.kind) {
        case Step::Type:
          app_.typeInto(step.field, text);
          break;
        case Step::Copy:
          // A copy button is named after its field, as in actualRoute and actualRouteCopy.
          app_.click(QString::fromUtf8(step.field) + "Copy");
          break;
        case Step::Focus:
          // Clicking a field takes the focus from the one before it, and that is what completes an
          // altitude: 12000 turns into 12000 ft once actualRoute is clicked.
          app_.click(step.field);
          break;
        case Step::Shows:
          EXPECT_EQ(app_.text(step.field), text) << step.field;
          break;
      }
    }
    // Taken before the click, because afterwards topScreen() is the summary screen. The listening
    // screen must still be alive beneath it for afterProceed to be read from its fields.
    const QPointer<QQuickItem> listening = app_.topScreen();
    app_.click("proceedButton");
    ASSERT_TRUE(listening);
    for (const Entry& entry : workflow.afterProceed)
      EXPECT_EQ(app_.findItem(listening, entry.field)->property("text").toString().toStdString(), entry.text)
          << entry.field;
  }

  ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
  const Summary& expected = workflow.summary;
  // Same order as kSummaryFields, since the loop pairs the two by index.
  const std::string* values[] = {&expected.clearanceLimit, &expected.route, &expected.altitude, &expected.frequency,
                                 &expected.squawk};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(app_.text(kSummaryFields[i]).toStdString(), *values[i]) << kSummaryFields[i];
  // The screens opened on the way stay beneath the summary: expected clearance and summary make 2,
  // with the listening screen between them 3.
  EXPECT_EQ(app_.screenCount(), workflow.skipToEnd ? 2 : 3);
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores, or GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Cases, Workflow, ::testing::ValuesIn(kWorkflowCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Navigation : public ::testing::Test {
 protected:
  // Static set-up belongs to one suite, so this fixture needs its own even though Workflow does
  // the same.
  static void SetUpTestSuite() { qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8()); }

  void typeExpectedClearance() {
    for (const Entry& entry : kExpectedClearance) app_.typeInto(entry.field, QString::fromStdString(entry.text));
  }
  // The 4 in the parameter is not enforced: an array argument arrives as a plain pointer, so
  // callers must pass at least four strings, in the order of kExpectedClearanceFields.
  void expectExpectedClearanceShows(const char* expected[4]) {
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(app_.text(kExpectedClearanceFields[i]), expected[i]) << kExpectedClearanceFields[i];
  }

  SettingsFolder settings_;
  AppWindow app_;
};

TEST_F(Navigation, BackKeepsTheExpectedClearanceEntriesAndNextOpensEmptyActualFields) {
  typeExpectedClearance();
  app_.click("nextButton");
  app_.typeInto("actualClearanceLimit", "EDDF");
  app_.typeInto("actualSquawk", "1000");
  app_.click("backButton");

  // Going back removes the listening screen instead of covering it, so the EDDF and 1000 typed
  // there are gone when Next opens another one.
  ASSERT_EQ(app_.screenCount(), 1);
  const char* typed[] = {"EDDM", "KEPEK1A", "5000", "118.50"};
  expectExpectedClearanceShows(typed);

  app_.click("nextButton");
  for (const char* field : kActualFields) EXPECT_EQ(app_.text(field), "") << field;
  EXPECT_EQ(app_.text("expectedClearanceLimit"), "EDDM");
}

TEST_F(Navigation, HomeButtonLeavesOneFreshScreenThatLoadsTheRememberedIdAgain) {
  app_.typeInto("simbriefIdField", "424242");
  // Ticking the box is what makes the id outlast the screens; the other entries are expected to be
  // empty after the home button.
  app_.click("saveSimbriefIdBox");
  typeExpectedClearance();
  // The three QPointers do not keep the states alive. They turn null on destruction, which is how
  // the wait further down sees that nothing holds on to a removed screen.
  const QPointer<QObject> firstExpectedClearance = app_.topState();
  app_.click("nextButton");
  app_.typeInto("actualRoute", "DCT");
  const QPointer<QObject> listening = app_.topState();
  app_.click("proceedButton");
  const QPointer<QObject> summary = app_.topState();
  app_.click("homeButton");

  ASSERT_EQ(app_.screenCount(), 1);
  EXPECT_EQ(app_.topScreen()->objectName(), "expectationInputPage");
  // The one remaining screen has nothing beneath it to go back to.
  EXPECT_EQ(app_.findItem(app_.topScreen(), "backButton"), nullptr);
  const char* empty[] = {"", "", "", ""};
  expectExpectedClearanceShows(empty);
  // Waited for, not read at once, because the new screen may show the remembered id a little after
  // it appears.
  EXPECT_TRUE(QTest::qWaitFor([&] { return app_.text("simbriefIdField") == "424242"; }));
  EXPECT_TRUE(app_.item("saveSimbriefIdBox")->property("checked").toBool());

  // Everything typed before went with the screens that were removed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !firstExpectedClearance && !listening && !summary; }))
      << "left alive: " << (firstExpectedClearance ? "expected-clearance " : "") << (listening ? "listening " : "")
      << (summary ? "summary" : "");

  // Opens a listening screen from the fresh one: the expected values must be empty too, so no
  // earlier clearance came along by another way.
  app_.click("nextButton");
  for (const char* field : kExpectedFields) EXPECT_EQ(app_.text(field), "") << field;
  for (const char* field : kActualFields) EXPECT_EQ(app_.text(field), "") << field;
}

TEST_F(Navigation, ThemeIconNamesTheThemeInForceOnEveryScreen) {
  // Compares two things that could drift apart, the theme in force and the icon of the screen on
  // top, and `where` tells which of the many calls failed.
  auto expectTheme = [&](bool dark, const char* where) {
    EXPECT_EQ(app_.darkThemeInForce(), dark) << where;
    EXPECT_EQ(app_.text("themeButton"), dark ? kMoon : kSun) << where;
  };
  expectTheme(false, "first expected-clearance screen");
  app_.click("nextButton");
  expectTheme(false, "listening screen");
  app_.click("themeButton");
  expectTheme(true, "listening screen after a toggle");
  // The expected-clearance screen was covered when the theme changed, so this checks that a screen
  // also follows toggles made above it.
  app_.click("backButton");
  expectTheme(true, "expected-clearance screen after a toggle on the listening screen");
  app_.click("nextButton");
  expectTheme(true, "second listening screen");
  app_.click("themeButton");
  expectTheme(false, "second listening screen after a toggle");
  app_.click("themeButton");
  expectTheme(true, "second listening screen after two toggles");

  // expectTheme() needs a theme button, so it cannot be called here; the theme is looked at again
  // once the home button has made a new screen.
  app_.click("proceedButton");
  EXPECT_EQ(app_.findItem(app_.topScreen(), "themeButton"), nullptr) << "the summary screen has no theme button";
  app_.click("homeButton");
  expectTheme(true, "expected-clearance screen made by the home button");
  // The remaining steps repeat the toggling on screens made after the home button, since these are
  // new objects that must be tied to the theme just as the first ones were.
  app_.click("themeButton");
  expectTheme(false, "expected-clearance screen made by the home button, after a toggle");
  app_.click("nextButton");
  expectTheme(false, "listening screen opened from that expected-clearance screen");
  app_.click("themeButton");
  expectTheme(true, "listening screen opened from that expected-clearance screen, after a toggle");
  app_.click("backButton");
  expectTheme(true, "expected-clearance screen made by the home button, after a toggle above it");
}

// The whole workflow with the keyboard alone: Tab and Shift+Tab to move,
// Enter in the fields, Space on the buttons and the check box.
TEST_F(Navigation, KeyboardAloneCarriesTheWholeWorkflow) {
  // Small enough that the body scrolls.
  app_.window().resize(800, 600);
  // A width of 800 is also below the 900 at which the layout turns wide, so the listening screen
  // further down has its expected values among the stops above their fields.
  app_.settle();
  // Where each Tab goes from here on, up to `count` stops.
  auto tabStops = [&](int count, Qt::Key key = Qt::Key_Tab) {
    // Each call goes on from where the focus was left, so the order of the calls below matters: a
    // stop added to a screen shifts the ones after it.
    std::vector<std::string> stops;
    for (int i = 0; i < count; ++i) {
      // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier set, so
      // both are sent.
      app_.pressKey(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      QQuickItem* focused = app_.focusedItem();
      // A press that leaves nothing focused still takes a place in the list, so the stops after it
      // keep their positions in the comparison.
      stops.push_back(focused ? focused->objectName().toStdString() : "(none)");
      // Scrolled into sight whole: the pilot sees where the focus went.
      if (focused != nullptr) {
        // The item's full box in scene coordinates. Any part clipped away makes shownRect()
        // smaller and the two unequal.
        const QRectF whole = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        EXPECT_EQ(AppWindow::shownRect(focused), whole) << stops.back() << " is not in sight";
      }
    }
    return stops;
  };
  using Stops = std::vector<std::string>;

  // The expected-clearance screen, in reading order: the top bar, the import
  // card, the clearance card.
  const Stops expectedClearance = {"keepOnTopButton",    "themeButton",         "simbriefIdField", "saveSimbriefIdBox",
                                   "loadSimbriefButton", "clearanceLimitField", "routeField",      "altitudeField",
                                   "frequencyField",     "nextButton",          "skipToEndButton"};
  EXPECT_EQ(tabStops(expectedClearance.size()), expectedClearance);
  // The parentheses around the list are needed: without them the preprocessor takes its commas as
  // separators between macro arguments. The walk starts at skipToEndButton, the last of the eleven
  // stops.
  EXPECT_EQ(tabStops(3, Qt::Key_Backtab), (Stops{"nextButton", "frequencyField", "altitudeField"}));
  EXPECT_EQ(tabStops(3, Qt::Key_Backtab), (Stops{"routeField", "clearanceLimitField", "loadSimbriefButton"}));
  EXPECT_EQ(tabStops(1, Qt::Key_Backtab), Stops{"saveSimbriefIdBox"});
  app_.pressKey(Qt::Key_Space);
  EXPECT_TRUE(app_.item("saveSimbriefIdBox")->property("checked").toBool());
  EXPECT_EQ(tabStops(2), (Stops{"loadSimbriefButton", "clearanceLimitField"}));
  app_.typeText("EDDM");
  // Enter carries the focus to the next field, so the four values are typed without a Tab between
  // them.
  app_.pressKey(Qt::Key_Return);
  app_.typeText("KEPEK1A");
  app_.pressKey(Qt::Key_Return);
  app_.typeText("5000");
  app_.pressKey(Qt::Key_Return);
  app_.typeText("11850");
  app_.pressKey(Qt::Key_Return);
  // Enter in the last field leaves every control: Tab starts again at the
  // top, Shift+Tab at the bottom.
  EXPECT_EQ(tabStops(2, Qt::Key_Backtab), (Stops{"skipToEndButton", "nextButton"}));
  // The second step back left the focus on nextButton, so Space presses that one and not
  // skipToEndButton.
  app_.pressKey(Qt::Key_Space);
  ASSERT_EQ(app_.topScreen()->objectName(), "comparisonPage");

  // The listening screen (narrow: each expected value above its field):
  // every expected value, its actual field, then the field's copy button.
  const Stops listening = {"backButton",
                           "keepOnTopButton",
                           "themeButton",
                           "expectedClearanceLimitAbove",
                           "actualClearanceLimit",
                           "actualClearanceLimitCopy",
                           "expectedRouteAbove",
                           "actualRoute",
                           "actualRouteCopy",
                           "expectedAltitudeAbove",
                           "actualAltitude",
                           "actualAltitudeCopy",
                           "expectedFrequencyAbove",
                           "actualFrequency",
                           "actualFrequencyCopy",
                           "actualSquawk",
                           "actualSquawkCopy",
                           "proceedButton"};
  EXPECT_EQ(tabStops(listening.size()), listening);
  // Back to the route's copy button, Space copies the expected route.
  EXPECT_EQ(tabStops(9, Qt::Key_Backtab).back(), "actualRouteCopy");
  // Nine steps back from proceedButton, the last of 18 stops, end on the ninth, the route's copy
  // button.
  app_.pressKey(Qt::Key_Space);
  EXPECT_EQ(app_.text("actualRoute"), "KEPEK1A");
  // The focus has to stay here after copying, or the next Tab would not lead on to the altitude.
  EXPECT_TRUE(app_.item("actualRouteCopy")->hasActiveFocus());
  // Keys typed on the copy button stay there: none reaches the field.
  app_.typeText("5000");
  EXPECT_EQ(app_.text("actualRoute"), "KEPEK1A");
  EXPECT_EQ(tabStops(2), (Stops{"expectedAltitudeAbove", "actualAltitude"}));
  app_.typeText("350");
  // The first of these Tabs takes the focus out of the altitude field, which completes 350 to the
  // FL350 expected on the summary screen.
  EXPECT_EQ(tabStops(4),
            (Stops{"actualAltitudeCopy", "expectedFrequencyAbove", "actualFrequency", "actualFrequencyCopy"}));
  EXPECT_EQ(tabStops(1), Stops{"actualSquawk"});
  app_.typeText("7000");
  // Enter goes straight to proceedButton, while Tab would stop at the squawk's copy button first.
  app_.pressKey(Qt::Key_Return);
  ASSERT_EQ(app_.focusedItem()->objectName(), "proceedButton");
  app_.pressKey(Qt::Key_Space);
  ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
  // Each value got here in its own way: the route was copied, the altitude typed and completed,
  // the squawk typed. The clearance limit and the frequency were left empty and took the expected
  // values.
  const std::pair<const char*, const char*> summary[] = {{"summaryClearanceLimitValue", "EDDM"},
                                                         {"summaryRouteValue", "KEPEK1A"},
                                                         {"summaryAltitudeValue", "FL350"},
                                                         {"summaryFrequencyValue", "118.50"},
                                                         {"summarySquawkValue", "7000"}};
  for (const auto& [field, shown] : summary) EXPECT_EQ(app_.text(field).toStdString(), shown) << field;

  // The summary screen: the home button, then each item, read by a screen
  // reader, then the readback's copy.
  const Stops items = {"summaryClearanceLimit", "summaryRoute",  "summaryAltitude",
                       "summaryFrequency",      "summarySquawk", "copyReadbackButton"};
  EXPECT_EQ(tabStops(1), Stops{"homeButton"});
  EXPECT_EQ(tabStops(items.size()), items);
  // After the last item the focus wraps round to the home button, so Space can press it without
  // any step back.
  EXPECT_EQ(tabStops(1), Stops{"homeButton"});
  app_.pressKey(Qt::Key_Space);
  ASSERT_EQ(app_.screenCount(), 1);
  EXPECT_EQ(app_.topScreen()->objectName(), "expectationInputPage");
  // The new screen starts with no stop taken, so the first Tab lands on the first button of the
  // top bar.
  EXPECT_EQ(tabStops(1), Stops{"keepOnTopButton"});
}

}  // namespace
}  // namespace skyquill::testing
