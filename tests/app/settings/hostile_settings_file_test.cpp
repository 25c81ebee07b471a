// Settings files that someone else put there: special files, huge or deeply
// nested ones, bytes after the JSON. Each is refused without touching it, or
// loaded, and the program goes on.
#include "settings_test_support.h"

#include "settings/settings_file_reading.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skyquill::testing {
namespace {

QByteArray nestedArrays(int depth) { return "{\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}"; }

// A file of `members` members, the application's two keys at the end.
QByteArray manyMembers(int members) {
  QByteArray content = "{";
  for (int i = 0; i < members; ++i) {
    content += "\"member" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
  }
  return content + R"("sq.pref.isDarkMode":true,"sq.pref.simbrief_id":"last"})";
}

// --- Contents that are refused ---------------------------------------------

struct RefusedCase {
  const char* name;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
  QByteArray content;
};

class RefusedContent : public SettingsFolderTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedContent, FailsEveryLoadWithOneLineAndLeavesTheFileAlone) {
  writeFile(GetParam().content);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
    ASSERT_TRUE(outcome.error) << "attempt " << attempt;
    EXPECT_EQ(outcome.error->find('\n'), std::string::npos) << *outcome.error;
    EXPECT_LT(outcome.error->size(), 400u) << "the reason, not the data";
  }
  EXPECT_EQ(fileContent(), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedContent,
    ::testing::Values(RefusedCase{"DeeplyNestedArrays", nestedArrays(100'000)},
                      RefusedCase{"NestedOneLevelTooDeep", nestedArrays(64)},
                      RefusedCase{"NulAfterTheObject", QByteArray("{\"sq.pref.isDarkMode\":true}\0garbage", 35)},
                      RefusedCase{"NulAlone", QByteArray("\0", 1)},
                      RefusedCase{"NulInsideAString", QByteArray("{\"sq.pref.simbrief_id\":\"1\0002\"}", 30)},
                      RefusedCase{"SecondValueAfterTheObject", R"({"sq.pref.isDarkMode":true}{})"},
                      RefusedCase{"LargerThanAnySettingsFile", "{\"x\":\"" + QByteArray(4 * 1024 * 1024, 'A') + "\"}"}),
    [](const auto& info) { return info.param.name; });

// However deep the settings folder lies, the line names the file in a few
// dozen characters: its folder's start and the file's own folder and name.
TEST_F(SettingsFolderTest, ARefusedFileInADeepFolderIsNamedInAShortLine) {
  QString deep = folder();
  for (int level = 0; level < 12; ++level) deep += QStringLiteral("/a-folder-with-a-rather-long-name-%1").arg(level);
  deep += QStringLiteral("/skyquill");
  ASSERT_TRUE(QDir().mkpath(deep));
  setSettingsFolderFinder([deep] { return std::optional<QString>(deep); });
  QFile file(QDir(deep).filePath("settings.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{broken");
  file.close();

  const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
  ASSERT_TRUE(outcome.error);
  const QString line = QString::fromStdString(*outcome.error);
  // With the import's own words in front, two lines of the message bar.
  EXPECT_LE(line.size(), 130) << *outcome.error;
  EXPECT_TRUE(line.contains(QStringLiteral("\u2026/skyquill/settings.json: "))) << *outcome.error;
  EXPECT_TRUE(line.contains(deep.left(10))) << *outcome.error;
}

// --- Contents that load -------------------------------------------------------

TEST_F(SettingsFolderTest, NestingUpToTheLimitLoadsAndIsWrittenBack) {
  const QByteArray content = nestedArrays(63);
  writeFile(content);
  EXPECT_TRUE(QCoro::waitFor(loadedStore().putBool("isDarkMode", true)));
  EXPECT_EQ(fileContent(), content.chopped(1) + R"(,"sq.pref.isDarkMode":true})");
}

TEST_F(SettingsFolderTest, AHundredThousandMembersLoadAndAreWrittenBackInTheirOrder) {
  const QByteArray content = manyMembers(100'000);
  writeFile(content);
  SettingsStore& store = loadedStore();
  EXPECT_EQ(store.boolValue("isDarkMode"), true);
  EXPECT_EQ(store.stringValue("simbrief_id"), QString("last"));

  EXPECT_TRUE(QCoro::waitFor(store.putString("simbrief_id", "new")));
  EXPECT_EQ(fileContent(), QByteArray(content).replace(R"("last")", R"("new")"));
}

TEST_F(SettingsFolderTest, ARepeatedNameKeepsItsFirstPlaceAndItsLastValue) {
  writeFile(R"({"a":1,"sq.pref.isDarkMode":false,"b":2,"sq.pref.isDarkMode":true,"a":3})");
  SettingsStore& store = loadedStore();
  EXPECT_EQ(store.boolValue("isDarkMode"), true);
  EXPECT_TRUE(QCoro::waitFor(store.erase("simbrief_id")));
  EXPECT_EQ(fileContent(), QByteArray(R"({"a":3,"sq.pref.isDarkMode":true,"b":2})"));
}

TEST_F(SettingsFolderTest, ASymlinkToARegularFileIsFollowed) {
  const QString target = QDir(folder()).filePath("kept-elsewhere.json");
  ASSERT_TRUE(QDir().mkpath(folder()));
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"sq.pref.isDarkMode":true})");
  file.close();
  ASSERT_TRUE(QFile::link(target, filePath()));
  EXPECT_EQ(loadedStore().boolValue("isDarkMode"), true);

  // A write updates the linked file and leaves the link in place.
  EXPECT_TRUE(QCoro::waitFor(loadedStore().putBool("isDarkMode", false)));
  EXPECT_EQ(QFileInfo(filePath()).symLinkTarget(), target);
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray(R"({"sq.pref.isDarkMode":false})"));
}

// A file as large as the load takes: it loads, and a change that would make
// it larger than that is not written, so that the next start still has
// every choice stored in it.
TEST_F(SettingsFolderTest, AWriteNeverMakesTheFileLargerThanTheLoadTakes) {
  const QByteArray head = R"({"sq.pref.isDarkMode":false,"x":")";
  const QByteArray content = head + QByteArray(kMaxSettingsFileSize - head.size() - 2, 'A') + "\"}";
  ASSERT_EQ(content.size(), kMaxSettingsFileSize);
  writeFile(content);
  SettingsStore& store = loadedStore();
  StdoutCapture capture;
  EXPECT_FALSE(QCoro::waitFor(store.putString("simbrief_id", "123456")));
  EXPECT_TRUE(capture.text().starts_with("Error saving preferences to disk: ")) << capture.text();
  EXPECT_EQ(fileContent(), content);

  SettingsStore::resetSharedForTesting();
  EXPECT_EQ(loadedStore().boolValue("isDarkMode"), false);
}

// --- Special files at the settings path ---------------------------------------

// Opens the other end of a FIFO after a while, so that a load that blocks in
// open() comes back (and the test fails) instead of hanging.
class FifoRelease {
 public:
  explicit FifoRelease(std::string path)
      : thread_([this, path = std::move(path)] {
          for (int i = 0; i < 50 && !done_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
          if (!done_) {
            released_ = true;
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
              ::close(writer);
            }
          }
        }) {}
  ~FifoRelease() {
    done_ = true;
    thread_.join();
  }
  bool released() const { return released_; }

 private:
  std::atomic<bool> done_ = false;
  std::atomic<bool> released_ = false;
  std::thread thread_;
};

TEST_F(SettingsFolderTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(filePath()).constData(), 0600), 0);
  TaskOutcome<SettingsStore*> outcome;
  bool blocked = false;
  {
    FifoRelease release(QFile::encodeName(filePath()).toStdString());
    outcome = outcomeOf(SettingsStore::shared());
    blocked = release.released();
  }
  EXPECT_FALSE(blocked) << "the load waited in open() for a writer";
  EXPECT_TRUE(outcome.error);
  EXPECT_TRUE(QFileInfo(filePath()).isSymLink() || !QFileInfo(filePath()).isFile()) << "still the FIFO";
}

// Bytes this process has read so far, from any file.
qint64 bytesReadByThisProcess() {
  QFile io("/proc/self/io");
  if (!io.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray& line : io.readAll().split('\n')) {
    if (line.startsWith("rchar:")) {
      return line.mid(6).trimmed().toLongLong();
    }
  }
  return -1;
}

TEST_F(SettingsFolderTest, ASymlinkToADeviceIsRefusedWithoutReadingIt) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  ASSERT_TRUE(QFile::link("/dev/zero", filePath()));
  const qint64 readBefore = bytesReadByThisProcess();
  const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
  const qint64 readDuringLoad = bytesReadByThisProcess() - readBefore;
  EXPECT_TRUE(outcome.error);
  EXPECT_LT(readDuringLoad, 1024 * 1024) << "bytes read from /dev/zero";
  EXPECT_EQ(QFileInfo(filePath()).symLinkTarget(), QString("/dev/zero"));
}

}  // namespace
}  // namespace skyquill::testing
