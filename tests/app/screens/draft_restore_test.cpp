// The draft from the pilot's side: a run that died leaves what was typed,
// the next start offers it in the usual first screen's top bar, one click brings
// it back on the screen where it was typed, another lets it go; a completed
// readback and Home leave nothing to offer.
#include "app_window.h"
#include "http_peer.h"

#include "screens/clearance_draft.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <optional>

namespace skyquill::testing {
namespace {

class DraftRestore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qputenv("SKYQUILL_USAGE_URL", refusingAddress().toUtf8()); }

  AppWindow& start() {
    app_.reset();
    SettingsStore::resetSharedForTesting();
    // The draft an earlier window left stays: a new run after a kill.
    return app_.emplace(AppWindow::Draft::kKept);
  }
  QString draftPath() const {
    return QFileInfo(settings_.filePath()).dir().filePath(QString::fromUtf8(kDraftFileName));
  }
  void putDraft(const ClearanceDraft& draft) {
    QDir().mkpath(QFileInfo(draftPath()).path());
    QFile file(draftPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(encodeDraft(draft));
  }
  // The offer, found from the root down.
  QQuickItem* onRoot(const char* objectName) { return app_->findItem(app_->root(), QString::fromUtf8(objectName)); }
  bool offerShown() {
    QQuickItem* offer = onRoot("draftOffer");
    return offer != nullptr && offer->isVisible();
  }
  // Long enough for the draft's write to be due.
  static void letTheDraftBeWritten() { QTest::qWait(800); }

  SettingsFolder settings_;
  std::optional<AppWindow> app_;
};

ClearanceDraft listeningDraft(qint64 savedAtMs) {
  ClearanceDraft draft;
  draft.savedAtMs = savedAtMs;
  draft.expected = {"EDDM", "KEPEK1A", "5000", "", "118.50"};
  draft.listening = true;
  draft.actual = {"", "KEPEK1B", "", "4723", ""};
  return draft;
}

TEST_F(DraftRestore, TheNextStartOffersTheDraftBesideTheUsualFirstScreenAndOneClickRestoresIt) {
  const qint64 savedAt = QDateTime::currentMSecsSinceEpoch() - 60'000;
  putDraft(listeningDraft(savedAt));
  AppWindow& app = start();
  ASSERT_TRUE(offerShown());
  // The first screen as at every start: empty, its first field to type in.
  EXPECT_EQ(app.topScreen()->objectName(), "expectationInputPage");
  EXPECT_EQ(app.screenCount(), 1);
  EXPECT_EQ(app.text("clearanceLimitField"), "");
  QQuickItem* restore = onRoot("restoreDraftButton");
  ASSERT_NE(restore, nullptr);
  const QString offer =
      "Restore the clearance typed at " + QDateTime::fromMSecsSinceEpoch(savedAt).toString(QStringLiteral("HH:mm"));
  EXPECT_EQ(restore->property("text").toString(), offer);
  for (const auto& [button, name] : {std::pair{"restoreDraftButton", offer},
                                     std::pair{"dismissDraftButton", QString("Dismiss the clearance typed earlier")}}) {
    QQuickItem* item = onRoot(button);
    QQmlExpression spoken(qmlContext(item), item, QStringLiteral("Accessible.name"));
    EXPECT_EQ(spoken.evaluate().toString(), name) << button;
  }
  // Typing goes on beneath it as on any start.
  app.typeInto("clearanceLimitField", "X");
  EXPECT_EQ(app.text("clearanceLimitField"), "X");

  app.click(restore);
  EXPECT_FALSE(offerShown());
  ASSERT_EQ(app.topScreen()->objectName(), "comparisonPage");
  const std::pair<const char*, const char*> restored[] = {
      {"actualClearanceLimit", ""}, {"actualRoute", "KEPEK1B"}, {"actualSquawk", "4723"}};
  for (const auto& [field, text] : restored) EXPECT_EQ(app.text(field).toStdString(), text) << field;
  EXPECT_TRUE(app.item("actualRouteDifference")->isVisible());
  app.click("backButton");
  const std::pair<const char*, const char*> expected[] = {{"clearanceLimitField", "EDDM"},
                                                          {"routeField", "KEPEK1A"},
                                                          {"altitudeField", "5000"},
                                                          {"frequencyField", "118.50"}};
  for (const auto& [field, text] : expected) EXPECT_EQ(app.text(field).toStdString(), text) << field;
}

TEST_F(DraftRestore, DismissedOrStaleDraftsAreNotOfferedAgain) {
  putDraft(listeningDraft(QDateTime::currentMSecsSinceEpoch()));
  start();
  ASSERT_TRUE(offerShown());
  app_->click(onRoot("dismissDraftButton"));
  EXPECT_FALSE(offerShown());
  EXPECT_EQ(app_->topScreen()->objectName(), "expectationInputPage");
  start();
  EXPECT_FALSE(offerShown());

  putDraft(listeningDraft(QDateTime::currentMSecsSinceEpoch() - 25LL * 60 * 60 * 1000));
  start();
  EXPECT_FALSE(offerShown());
}

TEST_F(DraftRestore, WhatIsTypedIsOfferedAfterTheRunEndsUntilTheReadbackIsCompleted) {
  start();
  EXPECT_FALSE(offerShown());
  app_->typeInto("routeField", "KEPEK1A");
  app_->click("nextButton");
  app_->typeInto("actualRoute", "KEPEK1B");
  letTheDraftBeWritten();
  start();
  ASSERT_TRUE(offerShown());
  app_->click(onRoot("restoreDraftButton"));
  ASSERT_EQ(app_->topScreen()->objectName(), "comparisonPage");
  EXPECT_EQ(app_->text("actualRoute"), "KEPEK1B");

  // The readback: nothing left to offer, and Home starts over.
  app_->click("proceedButton");
  ASSERT_EQ(app_->topScreen()->objectName(), "finalClearanceDisplay");
  EXPECT_FALSE(QFileInfo::exists(draftPath()));
  app_->click("homeButton");
  letTheDraftBeWritten();
  EXPECT_FALSE(QFileInfo::exists(draftPath()));
  start();
  EXPECT_FALSE(offerShown());
}

TEST_F(DraftRestore, AWindowClosedRightAfterAKeystrokeKeepsIt) {
  start();
  app_->typeInto("routeField", "KEPEK1A");
  app_->click("nextButton");
  app_->typeInto("actualRoute", "KEPEK1B");
  // Closed before the draft's write was due.
  start();
  ASSERT_TRUE(offerShown());
  app_->click(onRoot("restoreDraftButton"));
  ASSERT_EQ(app_->topScreen()->objectName(), "comparisonPage");
  EXPECT_EQ(app_->text("actualRoute"), "KEPEK1B");
}

}  // namespace
}  // namespace skyquill::testing
