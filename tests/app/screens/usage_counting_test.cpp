// Usage records counted through the real screens, against a stand-in for
// the PocketBase backend on 127.0.0.1: one record per opening of the
// summary screen, and a failing backend leaves no trace on the screens.
#include "app_window.h"
#include "http_peer.h"
#include "process_counts.h"

#include "screens/final_clearance_page.h"
#include "usage/usage_backend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace skyquill::testing {
namespace {

// records() compares a request's path with this in full, so a post to another collection is not
// counted as a record; the comparison with requests().size() at the end of the first test is what
// shows it.
const QString kRecordsPath = QStringLiteral("/api/collections/SkyquillUsage/records");
const HttpPeer::Answer kRecord = {
    .status = 200,
    .body = R"({"id":"k3v0sd8fa1h2b9q","collectionId":"pbc_3417829951","collectionName":"SkyquillUsage",)"
            R"("created":"2024-05-01 10:00:00.000Z","timestamp":1714557600123})",
    .contentType = "application/json"};

// Members are built in the order they are declared and destroyed in reverse, so the window goes
// away before the peer it posts to. SetUp() runs after app_ is built: the backend's address is in
// place for the first opening of the summary screen, not for the window's construction.
class UsageCounting : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SKYQUILL_USAGE_URL", pocketBase_.baseUrl().toUtf8());
    pocketBase_.answer_ = kRecord;
  }

  // Each comparison adds 0 or 1. The count runs over the whole life of the fixture's peer, so
  // callers compare two readings instead of expecting an absolute number.
  int records() const {
    int count = 0;
    for (const HttpPeer::Request& request : pocketBase_.requests())
      count += request.method == "POST" && request.path == kRecordsPath && request.query.isEmpty();
    return count;
  }

  // A failed ASSERT here returns from this helper alone: the two checks below are skipped, but the
  // calling test goes on.
  void expectSummaryScreenShows(const char* clearanceLimit) {
    ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
    EXPECT_EQ(app_.text("summaryClearanceLimitValue"), clearanceLimit);
    EXPECT_EQ(app_.shownMessage(), "");
  }

  SettingsFolder settings_;
  HttpPeer pocketBase_;
  AppWindow app_;
};

TEST_F(UsageCounting, OneRecordPerOpeningOfTheSummaryScreen) {
  const auto resizeSummaryScreen = [this] {
    // A QPointer turns null when its object is destroyed, so a new state that happened to get the
    // old address would still differ from it.
    const QPointer<QObject> summary = app_.topState();
    app_.window().resize(700, 420);
    app_.settle();
    app_.window().resize(1280, 720);
    app_.settle();
    EXPECT_EQ(app_.topState(), summary.data()) << "the summary screen was made anew";
  };
  // Every journey starts on a fresh expected-clearance screen, and `records` is what it adds by
  // itself. The four rows bring the running total to 1, 2, 4 and 6.
  const struct {
    const char* name;
    std::vector<std::function<void()>> steps;
    int records;
  } journeys[] = {
      {"skip to end", {[&] { app_.click("skipToEndButton"); }}, 1},
      {"proceed", {[&] { app_.click("nextButton"); }, [&] { app_.click("proceedButton"); }}, 1},
      {"home button and again",
       {[&] { app_.click("skipToEndButton"); }, [&] { app_.click("homeButton"); }, [&] { app_.click("nextButton"); },
        [&] { app_.click("proceedButton"); }},
       2},
      // The later opening is the mark: a record posted by the resize would come before it.
      {"resize of the summary screen, then a second opening",
       {[&] { app_.click("skipToEndButton"); }, resizeSummaryScreen, [&] { app_.click("homeButton"); },
        [&] { app_.click("skipToEndButton"); }},
       2},
  };
  for (const auto& journey : journeys) {
    SCOPED_TRACE(journey.name);
    const int before = records();
    const int closedBefore = pocketBase_.closedConnections();
    for (const auto& step : journey.steps) step();
    ASSERT_EQ(app_.topScreen()->objectName(), "finalClearanceDisplay");
    // This wait ends as soon as enough records are in. A surplus passes it and is caught by the
    // exact comparison below, made after the connections have closed and the window has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() - before >= journey.records; }));
    ASSERT_TRUE(pocketBase_.waitForClosedConnections(closedBefore + journey.records));
    app_.settle();
    EXPECT_EQ(records() - before, journey.records);
    // The next journey clicks buttons of the expected-clearance screen first, so this one has to
    // hand that screen back.
    app_.click("homeButton");
  }
  EXPECT_EQ(pocketBase_.requests().size(), records()) << "requests other than record posts";
}

TEST_F(UsageCounting, FailingBackendLeavesNoTraceOnTheScreens) {
  const struct {
    const char* name;
    // The 200 of the "no answer" row only makes the optional hold a value, which picks the
    // listening peer over the refusing address; hold_ then keeps the answer back.
    std::optional<int> status;  // none: nobody listens
    bool neverAnswers = false;
  } backends[] = {
      {"status 500", 500},
      {"status 400", 400},
      {"no answer", 200, true},
      {"unreachable", std::nullopt},
  };
  for (const auto& backend : backends) {
    SCOPED_TRACE(backend.name);
    // The address, the answer and hold_ are set anew in each round that uses the peer, so no row
    // depends on what the row before it left behind.
    if (backend.status) {
      qputenv("SKYQUILL_USAGE_URL", pocketBase_.baseUrl().toUtf8());
      pocketBase_.answer_ = {.status = *backend.status,
                             .body = R"({"status":400,"message":"Failed to create record.","data":{}})",
                             .contentType = "application/json"};
      pocketBase_.hold_ = backend.neverAnswers;
    } else {
      qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8());
    }
    const int requestsBefore = pocketBase_.requests().size();
    const int closedBefore = pocketBase_.closedConnections();
    app_.typeInto("clearanceLimitField", "EDDM");
    app_.click("skipToEndButton");
    // Open at once: the screen never waits for the report.
    expectSummaryScreenShows("EDDM");
    // Only an answered report closes its connection, so only these rounds can wait for that. One
    // request more than before, after settling, means that the failure was not followed by a
    // second try.
    if (backend.status && !backend.neverAnswers) {
      ASSERT_TRUE(pocketBase_.waitForClosedConnections(closedBefore + 1));
      app_.settle();
      EXPECT_EQ(pocketBase_.requests().size(), requestsBefore + 1) << "retried";
    } else if (backend.neverAnswers) {
      // Makes sure the report is really pending at the peer while the screen is looked at again
      // and then left.
      ASSERT_TRUE(QTest::qWaitFor([&] { return pocketBase_.heldCount() == 1; }));
    }
    // The check above came right after the opening; this one comes after the failure had time to
    // arrive.
    expectSummaryScreenShows("EDDM");
    app_.click("homeButton");
    ASSERT_EQ(app_.screenCount(), 1);
    EXPECT_EQ(app_.text("clearanceLimitField"), "");
    EXPECT_EQ(app_.shownMessage(), "");
    if (backend.neverAnswers) {
      // The report is let go only now, so the way home was taken while it was still waiting.
      // Holding ends first, and index 0 is the one request held.
      pocketBase_.hold_ = false;
      pocketBase_.release(0, kRecord);
    }
  }
}

// A backend that accepts and never answers, and 600 openings of the summary
// screen (its state's start hook, without the QML type around it): the screens
// keep only a few reports under way, and threads and descriptors stay few.
TEST_F(UsageCounting, SilentBackendAfter600OpeningsLeavesThreadsAndDescriptorsFew) {
  constexpr int kOpenings = 600;
  pocketBase_.hold_ = true;
  // Read with the window and the peer already running, so the limits below apply to what the
  // openings add.
  const int descriptorsBefore = openDescriptors();
  const int threadsBefore = runningThreads();
  for (int opening = 0; opening < kOpenings; ++opening) {
    // The state is destroyed at the end of each pass, so a report has to get along without the
    // state that started it. The clearance is set before componentComplete(), the hook QML calls
    // once an object's properties are in place.
    auto summary = std::make_unique<FinalClearanceDisplayState>();
    summary->setClearance(Clearance{QStringLiteral("EDDM")});
    summary->classBegin();
    summary->componentComplete();
  }
  // Runs the event loop, so that started reports can reach the peer before anything is counted.
  QTest::qWait(500);
  std::cout << "after " << kOpenings << " openings: " << pocketBase_.openConnections() << " reports waiting, "
            << openDescriptors() - descriptorsBefore << " descriptors and " << runningThreads() - threadsBefore
            << " threads added\n";
  EXPECT_LE(pocketBase_.heldCount(), 4);
  EXPECT_LE(pocketBase_.openConnections(), 4);
  EXPECT_LE(openDescriptors() - descriptorsBefore, 16);
  EXPECT_LE(runningThreads() - threadsBefore, 5);
  // Read once, so the loop's bound stays put while the requests are being released.
  const int held = pocketBase_.heldCount();
  for (int index = 0; index < held; ++index) pocketBase_.release(index, kRecord);
  // The answered reports end, and nothing of them outlives the test.
  EXPECT_TRUE(QTest::qWaitFor([] { return reportExchanges().inFlight() == 0; }, 10'000));
  // Objects given to deleteLater() wait for the event loop; this deletes them now, for all
  // receivers, before the fixture is torn down.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace skyquill::testing
