// The draft of a clearance being typed: what a draft file must hold to be
// offered, what is refused without a word, and when the keeper writes,
// leaves alone and removes it.
#include "screens/clearance_draft.h"
#include "screens/comparison_page.h"
#include "screens/draft_keeper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include <sys/stat.h>

namespace skyquill {
namespace {

// A fixed clock in milliseconds, handed to the code under test, keeps the age checks independent
// of the real time.
constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kHour = 60 * 60 * 1000;

// Saved one hour before kNow, so it is fresh. The two halves hold different values and each has
// empty items, so swapped halves or a lost empty item would show in a comparison.
ClearanceDraft typedDraft() {
  ClearanceDraft draft;
  draft.savedAtMs = kNow - kHour;
  draft.expected = {"EDDM", "KEPEK1A", "5000", "", "118.50"};
  draft.listening = true;
  draft.actual = {"", "KEPEK1B", "FL70", "4723", ""};
  return draft;
}

// Each refused input departs from a good draft in one respect or is no draft at all. The
// replacements rely on the exact text that encodeDraft writes; if that changed, a replacement
// would find nothing, the draft would stay good and the case would fail.
TEST(ClearanceDraftFile, ADraftComesBackAsWrittenAndAnythingElseIsRefused) {
  const QByteArray good = encodeDraft(typedDraft());
  ASSERT_EQ(decodeDraft(good, kNow), typedDraft());
  QByteArray withNewline = good;
  // This inserts a backslash and an n, which is a valid JSON escape. The file still parses, and
  // the line break appears only in the decoded item.
  withNewline.replace("KEPEK1B", "KEPEK\\n1B");
  ClearanceDraft stale = typedDraft();
  stale.savedAtMs = kNow - 25 * kHour;
  ClearanceDraft fromTheFuture = typedDraft();
  fromTheFuture.savedAtMs = kNow + 25 * kHour;
  ClearanceDraft empty = typedDraft();
  // The time and the listening flag stay valid, leaving the lack of any text as the one reason to
  // refuse.
  empty.expected = empty.actual = Clearance{};
  const std::pair<const char*, QByteArray> refused[] = {
      {"not JSON", "{\"savedAt\":"},
      {"an array", "[]"},
      {"cut short", good.left(good.size() - 3)},
      {"a time that is no number", QByteArray(good).replace("\"savedAt\":\"", "\"savedAt\":\"x")},
      {"a number for a text", QByteArray(good).replace("\"KEPEK1B\"", "7")},
      {"an item missing", QByteArray(good).replace(",\"squawk\":\"4723\"", "")},
      {"a member more", QByteArray(good).replace("{\"actual\"", "{\"more\":1,\"actual\"")},
      {"a line break in an item", withNewline},
      {"older than a day", encodeDraft(stale)},
      {"a day ahead", encodeDraft(fromTheFuture)},
      {"nothing typed", encodeDraft(empty)},
  };
  for (const auto& [what, bytes] : refused)
    EXPECT_FALSE(decodeDraft(bytes, kNow)) << what << ": " << bytes.toStdString();
}

class DraftFolder : public ::testing::Test {
 protected:
  QString path() const { return QDir(folder_.path()).filePath(QString::fromUtf8(kDraftFileName)); }
  void put(const QByteArray& bytes) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  // QFileInfo::exists follows links and is false for one whose target is gone, so the link itself
  // is asked for as well.
  bool exists() const { return QFileInfo::exists(path()) || QFileInfo(path()).isSymLink(); }

  QTemporaryDir folder_;
};

// The plain file is read successfully first, so that the later refusals can be put down to size,
// link or file type.
TEST_F(DraftFolder, AHugeOrLinkedOrForeignFileIsNotReadAndNotTouched) {
  put(encodeDraft(typedDraft()));
  EXPECT_EQ(readDraftFile(folder_.path(), kNow), typedDraft());

  // Padded past what a draft can be: the JSON would still parse.
  QByteArray huge = encodeDraft(typedDraft());
  huge.append(QByteArray(kMaxDraftFileSize, ' '));
  put(huge);
  EXPECT_FALSE(readDraftFile(folder_.path(), kNow));

  // A link to a good draft elsewhere.
  const QString elsewhere = QDir(folder_.path()).filePath("elsewhere.json");
  {
    QFile file(elsewhere);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeDraft(typedDraft()));
  }
  QFile::remove(path());
  ASSERT_TRUE(QFile::link(elsewhere, path()));
  EXPECT_FALSE(readDraftFile(folder_.path(), kNow));
  // A write replaces the link, never the file it names.
  EXPECT_TRUE(writeDraftFile(folder_.path(), typedDraft()));
  EXPECT_FALSE(QFileInfo(path()).isSymLink());
  QFile linked(elsewhere);
  ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
  EXPECT_EQ(linked.readAll(), encodeDraft(typedDraft()));

  // A FIFO is refused at once, never waited on.
  QFile::remove(path());
  // Opening a FIFO for reading normally blocks until a writer opens it, so a reader without a
  // check would hang the test here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
  EXPECT_FALSE(readDraftFile(folder_.path(), kNow));
}

// The keeper over two screens' states, as the screens hand them over.
class Keeping : public DraftFolder {
 protected:
  // The keeper gets its folder and clock as callbacks, so a test moves time by changing now_. Each
  // call stands for a new run of the program over the same folder.
  std::unique_ptr<DraftKeeper> start() {
    return std::make_unique<DraftKeeper>(
        nullptr, [this] { return std::optional<QString>(folder_.path()); }, [this] { return now_; });
  }
  // Lets the keeper's timer run out.
  void settle() { QTest::qWait(700); }
  // The marker keeps a missing file distinct from an empty one.
  QByteArray content() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  }

  qint64 now_ = kNow;
};

TEST_F(Keeping, TypingIsWrittenSoonAndNothingIsWrittenWhileNothingChanges) {
  auto keeper = start();
  EXPECT_FALSE(keeper->offered());
  ComparisonPageState expected;
  keeper->trackExpected(&expected);
  settle();
  EXPECT_FALSE(exists()) << "nothing typed yet";

  expected.route()->setText("KEPEK1A");
  // The keeper's delay is longer than these 100 ms and shorter than the 700 ms of settle(), so the
  // two checks bracket the write.
  QTest::qWait(100);
  EXPECT_FALSE(exists()) << "each keystroke written at once";
  settle();
  ClearanceDraft shown;
  shown.savedAtMs = kNow;
  shown.expected.route = "KEPEK1A";
  EXPECT_EQ(readDraftFile(folder_.path(), kNow), shown);

  // The same text again, and the clock moving on: no write.
  const QDateTime written = QFileInfo(path()).lastModified();
  // With the clock an hour on, a needless write would show as a savedAtMs of kNow + kHour. The two
  // texts are set without an event loop turn between them, so the timer finds only the final one,
  // equal to what was written.
  now_ += kHour;
  expected.route()->setText("KEPEK1B");
  expected.route()->setText("KEPEK1A");
  settle();
  EXPECT_EQ(readDraftFile(folder_.path(), now_)->savedAtMs, kNow);
  EXPECT_EQ(QFileInfo(path()).lastModified(), written);

  {
    // This state is destroyed at the end of the block while the expected one lives on, which the
    // keeper takes as a return from the listening screen.
    ComparisonPageState listening;
    keeper->trackListening(&listening);
    listening.squawk()->setText("4723");
    settle();
    shown.savedAtMs = now_;
    shown.listening = true;
    shown.actual.squawk = "4723";
    EXPECT_EQ(readDraftFile(folder_.path(), now_), shown);
  }
  // Back from the listening screen: its entries are gone.
  settle();
  shown.listening = false;
  shown.actual = Clearance{};
  EXPECT_EQ(readDraftFile(folder_.path(), now_), shown);

  // Fields emptied leave no draft.
  expected.route()->setText("");
  settle();
  EXPECT_FALSE(exists());
}

// Here both states go together, the listening one first, with no event loop turn between them.
// That is what sets a closing window apart from a step back, after which the listening entries
// would be dropped.
TEST_F(Keeping, TheScreensGoingWithTheWindowLeaveTheDraftAsItWas) {
  auto keeper = start();
  {
    ComparisonPageState expected;
    ComparisonPageState listening;
    keeper->trackExpected(&expected);
    keeper->trackListening(&listening);
    listening.route()->setText("KEPEK1B");
    settle();
  }
  // Read before the event loop runs again, so this is the file as it stood when the screens went;
  // the settle() below gives a late write its chance.
  const QByteArray before = content();
  ASSERT_TRUE(before.contains("KEPEK1B"));
  settle();
  EXPECT_EQ(content(), before);
}

TEST_F(Keeping, ACompletedReadbackAndHomeLeaveNoDraft) {
  auto keeper = start();
  ComparisonPageState expected;
  keeper->trackExpected(&expected);
  expected.clearanceLimit()->setText("EDDM");
  settle();
  ASSERT_TRUE(exists());
  // The file is removed within the call, so no settle() is needed before the check.
  keeper->readbackCompleted();
  EXPECT_FALSE(exists());
  // The screens beneath the summary change no more, and Home brings a fresh one.
  expected.clearanceLimit()->setText("EDDF");
  settle();
  EXPECT_FALSE(exists());
  ComparisonPageState fresh;
  keeper->trackExpected(&fresh);
  settle();
  EXPECT_FALSE(exists());
}

TEST_F(Keeping, ADraftLeftByAnEarlierRunIsOfferedRestoredOrDismissed) {
  put(encodeDraft(typedDraft()));
  {
    auto keeper = start();
    ASSERT_TRUE(keeper->offered());
    // The time is formatted in the same way as the offer, so the check holds in any time zone.
    EXPECT_EQ(keeper->offerText(),
              "Restore the clearance typed at " + QDateTime::fromMSecsSinceEpoch(kNow - kHour).toString("HH:mm"));
    ComparisonPageState expected;
    keeper->trackExpected(&expected);
    settle();
    // The fresh screen, empty, leaves the draft on offer in place.
    EXPECT_EQ(content(), encodeDraft(typedDraft()));
    // Restored on the listening screen, which the caller opens.
    int listeningAsked = 0;
    QObject::connect(keeper.get(), &DraftKeeper::listeningRestored, [&] { ++listeningAsked; });
    // The expected half is filled in during this call and the signal asks for the listening
    // screen. The actual half waits until that screen's state is handed to trackListening.
    keeper->restoreOffer();
    EXPECT_EQ(listeningAsked, 1);
    EXPECT_FALSE(keeper->offered());
    EXPECT_EQ(expected.route()->text(), "KEPEK1A");
    ComparisonPageState listening;
    keeper->trackListening(&listening);
    EXPECT_EQ(listening.route()->text(), "KEPEK1B");
    EXPECT_EQ(listening.squawk()->text(), "4723");
    settle();
    // Restoring keeps every item, but the draft is written anew and so carries the current time
    // instead of the earlier one.
    ClearanceDraft again = typedDraft();
    again.savedAtMs = kNow;
    EXPECT_EQ(readDraftFile(folder_.path(), kNow), again);
  }
  {
    auto keeper = start();
    ASSERT_TRUE(keeper->offered());
    keeper->dismissOffer();
    EXPECT_FALSE(keeper->offered());
    EXPECT_FALSE(exists());
  }
  // The dismissal deleted the file, so the next run needs a new one.
  put(encodeDraft(typedDraft()));
  {
    auto keeper = start();
    ComparisonPageState expected;
    keeper->trackExpected(&expected);
    ASSERT_TRUE(keeper->offered());
    // Completing another readback withdraws an offer that was neither restored nor dismissed.
    keeper->readbackCompleted();
    EXPECT_FALSE(keeper->offered()) << "still offered after another clearance was read back";
  }
  put(encodeDraft(typedDraft()));
  // The draft was saved an hour before kNow, so 24 hours on it is 25 hours old and past the limit
  // of a day. It was put back just above, so age and not absence is the reason for no offer.
  now_ += 24 * kHour;
  EXPECT_FALSE(start()->offered()) << "a day old";
}

}  // namespace
}  // namespace skyquill
