// Usage records counted through the real screens, against a stand-in for
// the PocketBase backend on 127.0.0.1: one record per opening of the
// summary screen, and a failing backend leaves no trace on the screens.
#include "app_window.h"
#include "http_peer.h"
#include "process_counts.h"

#include "screens/final_clearance_page.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace skyquill::testing {
namespace {

const QString kRecordsPath = QStringLiteral("/api/collections/SkyquillUsage/records");
const HttpPeer::Answer kRecord = {
    .status = 200,
    .body = R"({"id":"k3v0sd8fa1h2b9q","collectionId":"pbc_3417829951","collectionName":"SkyquillUsage",)"
            R"("created":"2024-05-01 10:00:00.000Z","timestamp":1714557600123})",
    .contentType = "application/json"};

class UsageCounting : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SKYQUILL_USAGE_URL", pocketBase.baseUrl().toUtf8());
    pocketBase.answer = kRecord;
  }

  int records() const {
    int count = 0;
    for (const HttpPeer::Request& request : pocketBase.requests())
      count += request.method == "POST" && request.path == kRecordsPath && request.query.isEmpty();
    return count;
  }

  void expectSummaryScreenShows(const char* clearanceLimit) {
    ASSERT_EQ(app.topScreen()->objectName(), "finalClearanceDisplay");
    EXPECT_EQ(app.text("summaryClearanceLimitValue"), clearanceLimit);
    EXPECT_EQ(app.shownMessage(), "");
  }

  SettingsFolder settings;
  HttpPeer pocketBase;
  AppWindow app;
};

TEST_F(UsageCounting, OneRecordPerOpeningOfTheSummaryScreen) {
  const auto resizeSummaryScreen = [this] {
    const QPointer<QObject> summary = app.topState();
    app.window().resize(700, 420);
    app.settle();
    app.window().resize(1280, 720);
    app.settle();
    EXPECT_EQ(app.topState(), summary.data()) << "the summary screen was made anew";
  };
  const struct {
    const char* name;
    std::vector<std::function<void()>> steps;
    int records;
  } journeys[] = {
      {"skip to end", {[&] { app.click("skipToEndButton"); }}, 1},
      {"proceed", {[&] { app.click("nextButton"); }, [&] { app.click("proceedButton"); }}, 1},
      {"home button and again",
       {[&] { app.click("skipToEndButton"); }, [&] { app.click("homeButton"); }, [&] { app.click("nextButton"); },
        [&] { app.click("proceedButton"); }},
       2},
      // The later opening is the mark: a record posted by the resize would come before it.
      {"resize of the summary screen, then a second opening",
       {[&] { app.click("skipToEndButton"); }, resizeSummaryScreen, [&] { app.click("homeButton"); },
        [&] { app.click("skipToEndButton"); }},
       2},
  };
  for (const auto& journey : journeys) {
    SCOPED_TRACE(journey.name);
    const int before = records();
    const int closedBefore = pocketBase.closedConnections();
    for (const auto& step : journey.steps) step();
    ASSERT_EQ(app.topScreen()->objectName(), "finalClearanceDisplay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() - before >= journey.records; }));
    ASSERT_TRUE(pocketBase.waitForClosedConnections(closedBefore + journey.records));
    app.settle();
    EXPECT_EQ(records() - before, journey.records);
    app.click("homeButton");
  }
  EXPECT_EQ(pocketBase.requests().size(), records()) << "requests other than record posts";
}

TEST_F(UsageCounting, FailingBackendLeavesNoTraceOnTheScreens) {
  const struct {
    const char* name;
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
    if (backend.status) {
      qputenv("SKYQUILL_USAGE_URL", pocketBase.baseUrl().toUtf8());
      pocketBase.answer = {.status = *backend.status,
                           .body = R"({"status":400,"message":"Failed to create record.","data":{}})",
                           .contentType = "application/json"};
      pocketBase.hold = backend.neverAnswers;
    } else {
      qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8());
    }
    const int requestsBefore = pocketBase.requests().size();
    const int closedBefore = pocketBase.closedConnections();
    app.typeInto("clearanceLimitField", "EDDM");
    app.click("skipToEndButton");
    // Open at once: the screen never waits for the report.
    expectSummaryScreenShows("EDDM");
    if (backend.status && !backend.neverAnswers) {
      ASSERT_TRUE(pocketBase.waitForClosedConnections(closedBefore + 1));
      app.settle();
      EXPECT_EQ(pocketBase.requests().size(), requestsBefore + 1) << "retried";
    } else if (backend.neverAnswers) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return pocketBase.heldCount() == 1; }));
    }
    expectSummaryScreenShows("EDDM");
    app.click("homeButton");
    ASSERT_EQ(app.screenCount(), 1);
    EXPECT_EQ(app.text("clearanceLimitField"), "");
    EXPECT_EQ(app.shownMessage(), "");
    if (backend.neverAnswers) {
      pocketBase.hold = false;
      pocketBase.release(0, kRecord);
    }
  }
}

// A backend that accepts and never answers, and 600 openings of the summary
// screen (its state's start hook, without the QML type around it): the screens
// keep only a few reports under way, and threads and descriptors stay few.
TEST_F(UsageCounting, SilentBackendAfter600OpeningsLeavesThreadsAndDescriptorsFew) {
  constexpr int kOpenings = 600;
  pocketBase.hold = true;
  const int descriptorsBefore = openDescriptors();
  const int threadsBefore = runningThreads();
  for (int opening = 0; opening < kOpenings; ++opening) {
    auto summary = std::make_unique<FinalClearanceDisplayState>();
    summary->setClearance(Clearance{QStringLiteral("EDDM")});
    summary->classBegin();
    summary->componentComplete();
  }
  QTest::qWait(500);
  std::cout << "after " << kOpenings << " openings: " << pocketBase.openConnections() << " reports waiting, "
            << openDescriptors() - descriptorsBefore << " descriptors and " << runningThreads() - threadsBefore
            << " threads added\n";
  EXPECT_LE(pocketBase.heldCount(), 4);
  EXPECT_LE(pocketBase.openConnections(), 4);
  EXPECT_LE(openDescriptors() - descriptorsBefore, 16);
  EXPECT_LE(runningThreads() - threadsBefore, 5);
  const int held = pocketBase.heldCount();
  for (int index = 0; index < held; ++index) pocketBase.release(index, kRecord);
}

}  // namespace
}  // namespace skyquill::testing
