// "Load SimBrief Data" on the expected-clearance screen, against a stand-in for
// SimBrief's fetcher on 127.0.0.1: what the fields and the message show
// afterwards, when the pilot ID is stored, and imports that overlap or outlive
// their screen. How the request is built and the reply read is tested
// elsewhere.
#include "app_window.h"
#include "http_peer.h"
#include "plan_fixture.h"

#include "simbrief/flight_plan_request.h"
#include "widgets/text_holder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <optional>
#include <string>

namespace skyquill::testing {
namespace {

using simbrief::testing::flightPlanJson;
using simbrief::testing::kGeneralMember;

const QString kSuccess = QStringLiteral("SimBrief Daten erfolgreich geladen");
const QString kFailurePrefix = QStringLiteral("Fehler beim Laden der SimBrief Daten: ");

HttpPeer::Answer plan(std::string_view destination = simbrief::testing::kDestinationMember) {
  return {.status = 200, .body = flightPlanJson(kGeneralMember, destination)};
}

// What the four fields of the expected-clearance screen, the hidden squawk and
// the pilot ID hold.
struct ExpectedClearanceEntries {
  QString clearanceLimit, route, altitude, frequency, squawk, simbriefId;
  friend bool operator==(const ExpectedClearanceEntries&, const ExpectedClearanceEntries&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ExpectedClearanceEntries& e) {
    return out << '[' << e.clearanceLimit.toStdString() << '|' << e.route.toStdString() << '|'
               << e.altitude.toStdString() << '|' << e.frequency.toStdString() << '|' << e.squawk.toStdString() << '|'
               << e.simbriefId.toStdString() << ']';
  }
};

const ExpectedClearanceEntries kTyped = {"EDDM", "KEPEK1A", "5000", "118.50", "1234", "424242"};

class SimbriefImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8()); }

  void SetUp() override {
    qputenv("SKYQUILL_SIMBRIEF_URL", simbrief_.baseUrl().toUtf8());
    app_.typeInto("simbriefIdField", kTyped.simbriefId);
    app_.typeInto("clearanceLimitField", kTyped.clearanceLimit);
    app_.typeInto("routeField", kTyped.route);
    app_.typeInto("altitudeField", kTyped.altitude);
    app_.typeInto("frequencyField", "11850");
    // The expected-clearance screen has no squawk field; an import must leave it alone all the same.
    holder(app_.topState(), "squawk")->setText(kTyped.squawk);
    ASSERT_EQ(expectedClearanceEntries(), kTyped);
  }

  static TextHolder* holder(QObject* state, const char* name) {
    return qvariant_cast<TextHolder*>(state->property(name));
  }
  ExpectedClearanceEntries expectedClearanceEntries(QQuickItem* screen = nullptr) {
    if (screen == nullptr) screen = app_.screenAt(0);
    auto shown = [&](const char* field) { return app_.findItem(screen, field)->property("text").toString(); };
    QObject* state = qvariant_cast<QObject*>(screen->property("screenState"));
    return {shown("clearanceLimitField"),    shown("routeField"),     shown("altitudeField"), shown("frequencyField"),
            holder(state, "squawk")->text(), shown("simbriefIdField")};
  }
  void replaceSimbriefId(const QString& id) {
    app_.click("simbriefIdField");
    app_.pressKey(Qt::Key_A, Qt::ControlModifier);
    app_.typeText(id);
  }
  QByteArray storedIdMember(const QString& id) const { return "\"sq.pref.simbrief_id\":\"" + id.toUtf8() + '"'; }

  SettingsFolder settings_;
  HttpPeer simbrief_;
  AppWindow app_;
};

TEST_F(SimbriefImport, SuccessFillsLimitAndRouteAndEmptiesAltitudeAndFrequency) {
  simbrief_.answer_ = plan();
  app_.click("loadSimbriefButton");
  ASSERT_TRUE(app_.waitForMessage());
  EXPECT_EQ(app_.shownMessage(), kSuccess);
  EXPECT_EQ(expectedClearanceEntries(),
            (ExpectedClearanceEntries{"LSZH", "ANEKI1L", "", "", kTyped.squawk, kTyped.simbriefId}));
  EXPECT_EQ(simbrief_.requests().size(), 1);
}

struct FailureCase {
  const char* name;
  HttpPeer::Answer answer;
  const char* shown;  // the message in full; none: the import ends silently
};

TEST_F(SimbriefImport, FailuresChangeNoFieldAndSilentStatusesShowNothing) {
  const FailureCase cases[] = {
      {"status 404", {.status = 404, .body = "Not found"}, nullptr},
      {"status 500", {.status = 500, .body = plan().body}, nullptr},
      {"status 407 asking for proxy credentials",
       {.status = 407, .body = "", .headers = {{"Proxy-Authenticate", R"(Basic realm="proxy")"}}},
       nullptr},
      {"status 302 without Location", {.status = 302, .body = plan().body}, nullptr},
      {"plan without destination", plan(""),
       "Fehler beim Laden der SimBrief Daten: The flight plan has no \"destination\""},
      // The reason is shown, not the megabyte it broke off in.
      {"a route cut off after 1 MiB",
       {.status = 200, .body = R"({"general":{"route":")" + QByteArray(1 << 20, 'A')},
       "Fehler beim Laden der SimBrief Daten: Invalid JSON at byte 1048597: Missing a closing quotation mark in "
       "string."},
  };
  for (const FailureCase& importCase : cases) {
    SCOPED_TRACE(importCase.name);
    simbrief_.answer_ = importCase.answer;
    const int closedBefore = simbrief_.closedConnections();
    app_.click("loadSimbriefButton");
    if (importCase.shown != nullptr) {
      // The plan is read after the connection has closed: the import is
      // over once its own message shows, not the previous case's.
      const QString expected = QString::fromUtf8(importCase.shown);
      ASSERT_TRUE(simbrief_.waitForClosedConnections(closedBefore + 1));
      EXPECT_TRUE(QTest::qWaitFor([&] { return app_.shownMessage() == expected; }))
          << "shown: " << app_.shownMessage().toStdString();
    } else {
      // The import is over once its client has closed the connection.
      ASSERT_TRUE(simbrief_.waitForClosedConnections(closedBefore + 1));
      app_.settle();
      EXPECT_EQ(app_.shownMessage(), "");
    }
    EXPECT_EQ(expectedClearanceEntries(), kTyped);
  }
  EXPECT_EQ(simbrief_.requests().size(), 6);
}

// The message after an import, short or long, covers no control of the
// screen at the usual and at a small window size, and a click on a button
// while it shows does what the button does.
TEST_F(SimbriefImport, MessageCoversNoControlAndSkipToEndStillOpensTheSummaryScreen) {
  const char* const controls[] = {"themeButton",         "simbriefIdField", "saveSimbriefIdBox", "loadSimbriefButton",
                                  "clearanceLimitField", "routeField",      "altitudeField",     "frequencyField",
                                  "nextButton",          "skipToEndButton"};
  const struct {
    const char* name;
    QSize window;
    HttpPeer::Answer answer;
  } cases[] = {{"1280x720, loaded", {1280, 720}, plan()},
               {"1280x720, the error", {1280, 720}, plan("")},
               {"800x600, loaded", {800, 600}, plan()},
               {"800x600, the error", {800, 600}, plan("")}};
  for (const auto& [name, window, answer] : cases) {
    SCOPED_TRACE(name);
    app_.window().resize(window);
    app_.settle();
    simbrief_.answer_ = answer;
    app_.click("loadSimbriefButton");
    ASSERT_TRUE(app_.waitForMessage());
    // Where the message stands, in its parent's frame, as item or as popup.
    const QObject* bar = app_.messageBar();
    ASSERT_NE(bar, nullptr);
    const auto* barParent = qvariant_cast<QQuickItem*>(bar->property("parent"));
    ASSERT_NE(barParent, nullptr);
    const QRectF shownBar =
        barParent->mapRectToScene(QRectF(bar->property("x").toReal(), bar->property("y").toReal(),
                                         bar->property("width").toReal(), bar->property("height").toReal()));
    for (const char* control : controls) {
      const QRectF shown = AppWindow::shownRect(app_.item(control));
      EXPECT_FALSE(shown.intersects(shownBar)) << control << " lies under the message";
    }

    app_.click("skipToEndButton");
    ASSERT_FALSE(app_.shownMessage().isEmpty()) << "the message went before the click";
    ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
    app_.click("homeButton");
    app_.typeInto("simbriefIdField", kTyped.simbriefId);
  }
}

TEST_F(SimbriefImport, TickedBoxStoresTheIdBeforeTheRequestWhateverItsOutcome) {
  app_.click("saveSimbriefIdBox");
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings_.bytes().contains(storedIdMember(kTyped.simbriefId)); }));

  const struct {
    const char* name;
    const char* id;
    std::optional<HttpPeer::Answer> answer;  // none: nobody listens
  } cases[] = {
      {"success", "111", plan()},
      {"status 500", "222", HttpPeer::Answer{.status = 500, .body = "{}"}},
      {"connection refused", "333", std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const QString id = QString::fromUtf8(row.id);
    replaceSimbriefId(id);
    // Editing alone stores nothing.
    EXPECT_FALSE(settings_.bytes().contains(storedIdMember(id)));
    std::optional<QByteArray> storedWhenAsked;
    if (row.answer) {
      qputenv("SKYQUILL_SIMBRIEF_URL", simbrief_.baseUrl().toUtf8());
      simbrief_.answer_ = *row.answer;
      simbrief_.onRequest_ = [&](const HttpPeer::Request&) { storedWhenAsked = settings_.bytes(); };
      const int closedBefore = simbrief_.closedConnections();
      app_.click("loadSimbriefButton");
      ASSERT_TRUE(simbrief_.waitForClosedConnections(closedBefore + 1));
      ASSERT_TRUE(storedWhenAsked);
      EXPECT_TRUE(storedWhenAsked->contains(storedIdMember(id))) << storedWhenAsked->toStdString();
    } else {
      qputenv("SKYQUILL_SIMBRIEF_URL", refusingAddress().toUtf8());
      app_.click("loadSimbriefButton");
      ASSERT_TRUE(QTest::qWaitFor([&] { return app_.shownMessage().startsWith(kFailurePrefix); }));
      EXPECT_TRUE(settings_.bytes().contains(storedIdMember(id))) << settings_.bytes().toStdString();
    }
    simbrief_.onRequest_ = nullptr;
  }
}

TEST_F(SimbriefImport, OfTwoQuickPressesTheLaterResponseWins) {
  simbrief_.hold_ = true;
  app_.click("loadSimbriefButton");
  app_.click("loadSimbriefButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return simbrief_.heldCount() == 2; }));

  simbrief_.release(1, plan(R"("destination": {"icao_code": "LOWW"})"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return expectedClearanceEntries().clearanceLimit == "LOWW"; }));
  simbrief_.release(0, plan());
  ASSERT_TRUE(QTest::qWaitFor([&] { return expectedClearanceEntries().clearanceLimit == "LSZH"; }));
  EXPECT_EQ(expectedClearanceEntries(),
            (ExpectedClearanceEntries{"LSZH", "ANEKI1L", "", "", kTyped.squawk, kTyped.simbriefId}));
  EXPECT_EQ(app_.shownMessage(), kSuccess);
}

// While three imports wait, a fourth press makes the oldest give way (its
// connection is closed and it shows nothing): the newest one is the import
// the pilot gets.
TEST_F(SimbriefImport, ANewPressWhileThreeWaitMakesTheOldestGiveWay) {
  simbrief_.hold_ = true;
  for (int press = 0; press < 3; ++press) app_.click("loadSimbriefButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return simbrief_.heldCount() == 3; }));
  EXPECT_EQ(simbrief_.closedConnections(), 0);

  app_.click("loadSimbriefButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return simbrief_.heldCount() == 4; })) << "the newest press was refused";
  ASSERT_TRUE(simbrief_.waitForClosedConnections(1)) << "the oldest import did not give way";
  app_.settle();
  EXPECT_EQ(app_.shownMessage(), "");

  simbrief_.release(3, plan(R"("destination": {"icao_code": "LOWW"})"));
  ASSERT_TRUE(app_.waitForMessage());
  EXPECT_EQ(app_.shownMessage(), kSuccess);
  EXPECT_EQ(expectedClearanceEntries(),
            (ExpectedClearanceEntries{"LOWW", "ANEKI1L", "", "", kTyped.squawk, kTyped.simbriefId}));
}

// A server that accepts and never answers: however often the pilot presses,
// only a few requests wait, every control stays usable, and the error
// message comes within the transfer timeout.
TEST_F(SimbriefImport, SilentServerEndsInTheErrorMessageWithinTheTimeout) {
  constexpr int kTimeoutMs = 3000;
  // The imports' own idle limit, shortened for this test and given back after it.
  struct ShortIdleLimit {
    HttpExchanges::Limits saved = simbrief::flightPlanExchanges().limits();
    explicit ShortIdleLimit(std::chrono::milliseconds idle) {
      HttpExchanges::Limits shortened = saved;
      shortened.idle = idle;
      simbrief::flightPlanExchanges().setLimits(shortened);
    }
    ~ShortIdleLimit() { simbrief::flightPlanExchanges().setLimits(saved); }
  } shortIdleLimit{std::chrono::milliseconds(kTimeoutMs)};
  simbrief_.hold_ = true;
  QElapsedTimer sinceFirstPress;
  sinceFirstPress.start();
  for (int press = 0; press < 10; ++press) app_.click("loadSimbriefButton");
  // The three that wait reach the server; an older one may give way before
  // its request has gone out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return simbrief_.requests().size() >= 3; }));
  app_.settle();
  EXPECT_LE(simbrief_.requests().size(), 10);
  ASSERT_LT(sinceFirstPress.elapsed(), kTimeoutMs) << "the presses took longer than the timeout";
  // The older imports gave way without a word.
  EXPECT_LE(simbrief_.openConnections(), 3);
  EXPECT_EQ(app_.shownMessage(), "");
  EXPECT_TRUE(app_.item("loadSimbriefButton")->isEnabled());

  ASSERT_TRUE(QTest::qWaitFor([&] { return app_.shownMessage().startsWith(kFailurePrefix); }, kTimeoutMs + 2000));
  EXPECT_TRUE(app_.shownMessage().contains("did not answer")) << app_.shownMessage().toStdString();
  EXPECT_EQ(expectedClearanceEntries(), kTyped);
}

TEST_F(SimbriefImport, ScreenDiscardedDuringTheRequestGetsNothing) {
  simbrief_.hold_ = true;
  const struct {
    const char* name;
    HttpPeer::Answer answer;
  } cases[] = {{"success", plan()}, {"failure", plan("")}};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(cases[round].name);
    app_.click("loadSimbriefButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return simbrief_.heldCount() == 1; }));
    const QPointer<QObject> importingState = app_.topState();
    app_.click("skipToEndButton");
    app_.click("homeButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !importingState; })) << "the expected-clearance screen was not discarded";

    simbrief_.release(round, cases[round].answer);
    ASSERT_TRUE(simbrief_.waitForClosedConnections(round + 1));
    app_.settle();
    EXPECT_EQ(app_.shownMessage(), "");
    EXPECT_EQ(app_.text("clearanceLimitField"), "");
    EXPECT_EQ(app_.screenCount(), 1);
  }
}

TEST_F(SimbriefImport, ImportUnderAPushedScreenFillsTheExpectedClearanceFieldsAndShowsOnTop) {
  simbrief_.hold_ = true;
  app_.click("loadSimbriefButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return simbrief_.heldCount() == 1; }));
  app_.click("nextButton");
  ASSERT_EQ(app_.topScreen()->objectName(), "comparisonPage");

  simbrief_.release(0, plan());
  ASSERT_TRUE(app_.waitForMessage());
  EXPECT_EQ(app_.shownMessage(), kSuccess);
  EXPECT_EQ(app_.topScreen()->objectName(), "comparisonPage");
  EXPECT_EQ(app_.messageBar()->property("parent").value<QQuickItem*>(), app_.navigation()->parentItem())
      << "shown over the whole stack";
  // The screen already pushed keeps what it was opened with.
  EXPECT_EQ(app_.text("expectedClearanceLimit"), kTyped.clearanceLimit);
  EXPECT_EQ(expectedClearanceEntries(),
            (ExpectedClearanceEntries{"LSZH", "ANEKI1L", "", "", kTyped.squawk, kTyped.simbriefId}));

  app_.click("backButton");
  EXPECT_EQ(app_.text("clearanceLimitField"), "LSZH");
  EXPECT_EQ(app_.text("routeField"), "ANEKI1L");
}

}  // namespace
}  // namespace skyquill::testing
