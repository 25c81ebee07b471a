// Every file the program keeps, read and written by the program's own code,
// with each hostile thing that can lie at its name: nothing is read from it,
// nothing waits on it, nothing is written through it, and what the program
// writes next is a file it will read again.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <functional>
#include <thread>

#include "first_look_cache.h"
#include "kept_placement_file.h"
#include "platform/own_files.h"
#include "platform/renderer_verdict.h"
#include "settings/settings_backends.h"
#include "settings/settings_file_reading.h"
#include "settings/settings_store.h"
#include "task_outcome.h"

namespace skyquill::testing {
namespace {

using host::KeptPlacement;

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

std::filesystem::path native(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

mode_t kindAt(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// One file of the program's: how it looks when the program wrote it, and
// the program's own reading and writing of it.
struct KeptFile {
  const char* name;
  QString fileName;
  std::function<QByteArray()> valid;             // what a good file holds
  std::size_t largest;                           // what the reader takes at most
  std::function<bool(const QString&)> read;      // true: the program took a good record from it
  std::function<bool(const QString&)> write;     // what the program writes next; true: written
  std::function<bool(const QString&)> holdsNew;  // it holds what `write` wrote
  bool writesAfterRefusal;                       // the settings store writes nothing once its load failed
};

// --- The files --------------------------------------------------------------

const QByteArray kSettings = R"({"sq.pref.isDarkMode":true})";

SettingsStore* loadedSettings = nullptr;

bool readSettings(const QString& path) {
  SettingsStore::resetSharedForTesting();
  registerSettingsFileBackend();
  const QString folder = QFileInfo(path).path();
  setSettingsFolderFinder([folder] { return std::optional<QString>(folder); });
  const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
  loadedSettings = outcome.value ? *outcome.value : nullptr;
  return loadedSettings != nullptr && loadedSettings->boolValue("isDarkMode") == true;
}

bool writeSettings(const QString&) {
  return loadedSettings != nullptr && QCoro::waitFor(loadedSettings->putBool("isDarkMode", false));
}

const KeptPlacement kOldPlacement{{10, 20, 800, 600}, 96, false};
const KeptPlacement kNewPlacement{{30, 40, 900, 700}, 96, true};

const QSize kFrameSize(64, 48);

engine::FirstLookSlot frameSlot(const QString& path) {
  return {path, QCryptographicHash::hash("the look", QCryptographicHash::Sha256)};
}

void storeFrame(const QString& path, QColor colour) {
  QImage frame(kFrameSize, QImage::Format_RGB32);
  frame.fill(colour);
  engine::storeFirstLook(frameSlot(path), frame);
  QThreadPool::globalInstance()->waitForDone();
}

bool frameIs(const QString& path, QColor colour) {
  const QImage frame = engine::loadFirstLook(frameSlot(path), kFrameSize);
  return !frame.isNull() && frame.pixelColor(0, 0) == colour;
}

QByteArray validFrame() {
  QTemporaryDir scratch;
  const QString path = scratch.filePath(QStringLiteral("frame"));
  storeFrame(path, Qt::darkGreen);
  return readBytes(path);
}

const std::string kVerdictKey = "qt 6.4.2 1234:5678";

std::vector<KeptFile> keptFiles() {
  return {
      KeptFile{"Settings", "settings.json", [] { return kSettings; }, std::size_t(kMaxSettingsFileSize), &readSettings,
               &writeSettings, [](const QString& path) { return readBytes(path) == R"({"sq.pref.isDarkMode":false})"; },
               false},
      KeptFile{"Placement", "window.json",
               [] { return QByteArray::fromStdString(host::FormatKeptPlacement(kOldPlacement)); },
               host::kLargestPlacementRecord,
               [](const QString& path) { return host::ReadKeptPlacementFile(native(path)) == kOldPlacement; },
               [](const QString& path) { return host::WriteKeptPlacementFile(native(path), kNewPlacement); },
               [](const QString& path) { return host::ReadKeptPlacementFile(native(path)) == kNewPlacement; }, true},
      KeptFile{"KeptFrame", "first-look-1.0123456789abcdef.frame", &validFrame, std::size_t(validFrame().size()),
               [](const QString& path) { return frameIs(path, Qt::darkGreen); },
               [](const QString& path) {
                 storeFrame(path, Qt::red);
                 return true;
               },
               [](const QString& path) { return frameIs(path, Qt::red); }, true},
      KeptFile{"RendererVerdict", "direct3d11-fault",
               [] { return QByteArray::fromStdString(kVerdictKey + "\nno Direct3D 11 device\n"); },
               platform::kLargestRendererVerdict,
               [](const QString& path) {
                 return platform::readRendererVerdict(native(path), kVerdictKey) == "no Direct3D 11 device";
               },
               [](const QString& path) {
                 return platform::writeRendererVerdict(native(path), kVerdictKey, "its shaders do not compile");
               },
               [](const QString& path) {
                 return platform::readRendererVerdict(native(path), kVerdictKey) == "its shaders do not compile";
               },
               true},
  };
}

// --- What lies at the name ----------------------------------------------------

struct Place {
  QString file;       // the file's name
  QString elsewhere;  // a file of the user's beside the folder
  QString legacy;     // the name an earlier writer used for its temporary
};

struct HostileKind {
  const char* name;
  // Puts it there; false: this machine cannot make it (not root).
  std::function<bool(const Place&, const KeptFile&)> plant;
  bool taken;            // the program reads a good record through it
  bool takenBySettings;  // ... the settings store
  bool atLegacy;         // planted at the old temporary's name, beside a good file
};

bool asRoot() { return ::geteuid() == 0; }

const QByteArray kPilotsNotes = "26 bytes of a pilot's notes";

std::vector<HostileKind> hostileKinds() {
  return {
      {"SymlinkToAGoodCopy",
       [](const Place& at, const KeptFile& file) {
         writeBytes(at.elsewhere, file.valid());
         return ::symlink(QFile::encodeName(at.elsewhere), QFile::encodeName(at.file)) == 0;
       },
       false, true, false},
      {"SymlinkToADevice",
       [](const Place& at, const KeptFile&) { return ::symlink("/dev/zero", QFile::encodeName(at.file)) == 0; }, false,
       false, false},
      {"HardLinkToTheUsersFile",
       [](const Place& at, const KeptFile& file) {
         writeBytes(at.elsewhere, file.valid());
         return ::link(QFile::encodeName(at.elsewhere), QFile::encodeName(at.file)) == 0;
       },
       true, true, false},
      {"Fifo", [](const Place& at, const KeptFile&) { return ::mkfifo(QFile::encodeName(at.file), 0600) == 0; }, false,
       false, false},
      {"EmptyFolder", [](const Place& at, const KeptFile&) { return QDir().mkdir(at.file); }, false, false, false},
      {"Device",
       [](const Place& at, const KeptFile&) {
         return asRoot() && ::mknod(QFile::encodeName(at.file), S_IFCHR | 0600, makedev(1, 3)) == 0;
       },
       false, false, false},
      {"Huge",
       [](const Place& at, const KeptFile& file) {
         writeBytes(at.file, file.valid() + QByteArray(int(file.largest), ' '));
         return true;
       },
       false, false, false},
      {"Truncated",
       [](const Place& at, const KeptFile& file) {
         writeBytes(at.file, file.valid().chopped(3));
         return true;
       },
       false, false, false},
      {"Unreadable",
       [](const Place& at, const KeptFile& file) {
         writeBytes(at.file, file.valid());
         return ::chmod(QFile::encodeName(at.file), 0) == 0;
       },
       false, false, false},
      {"AnotherUsers",
       [](const Place& at, const KeptFile& file) {
         writeBytes(at.file, file.valid());
         return asRoot() && ::chown(QFile::encodeName(at.file), 65534, 65534) == 0;
       },
       false, false, false},
      {"FifoAtTheOldTemporary",
       [](const Place& at, const KeptFile&) { return ::mkfifo(QFile::encodeName(at.legacy), 0600) == 0; }, true, true,
       true},
      {"HardLinkAtTheOldTemporary",
       [](const Place& at, const KeptFile&) {
         writeBytes(at.elsewhere, kPilotsNotes);
         return ::link(QFile::encodeName(at.elsewhere), QFile::encodeName(at.legacy)) == 0;
       },
       true, true, true},
      {"SymlinkAtTheOldTemporary",
       [](const Place& at, const KeptFile&) {
         writeBytes(at.elsewhere, kPilotsNotes);
         return ::symlink(QFile::encodeName(at.elsewhere), QFile::encodeName(at.legacy)) == 0;
       },
       true, true, true},
      {"FolderAtTheOldTemporary", [](const Place& at, const KeptFile&) { return QDir().mkdir(at.legacy); }, true, true,
       true},
  };
}

// Opens a FIFO's other end after a while, so that anything that blocks on it
// comes back (and the case fails) instead of hanging the suite.
class FifoWatch {
 public:
  explicit FifoWatch(QStringList paths)
      : thread_([this, paths = std::move(paths)] {
          for (int tick = 0; tick < 300 && !done_; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (done_) return;
          released_ = true;
          for (const QString& path : paths) {
            const int end = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            if (end >= 0) ::close(end);
          }
        }) {}
  ~FifoWatch() {
    done_ = true;
    thread_.join();
  }
  bool released() const { return released_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> released_{false};
  std::thread thread_;
};

struct Case {
  KeptFile file;
  HostileKind kind;
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.file.name << " with " << c.kind.name; }
};

class HostileOccupant : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // A write into a FIFO whose reader went fails the case, not the suite.
    std::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    SettingsStore::resetSharedForTesting();
    registerPlatformBackends();
  }
  QTemporaryDir home_;
};

TEST_P(HostileOccupant, IsNeitherReadNorWrittenThroughNorWaitedOn) {
  const KeptFile& file = GetParam().file;
  const HostileKind& kind = GetParam().kind;
  const QString folder = home_.filePath(QStringLiteral("skyquill"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const Place at{QDir(folder).filePath(file.fileName), home_.filePath(QStringLiteral("elsewhere")),
                 QDir(folder).filePath(file.fileName + QStringLiteral(".new"))};
  if (kind.atLegacy) writeBytes(at.file, file.valid());
  if (!kind.plant(at, file)) GTEST_SKIP() << "this machine cannot make it (run as root)";
  const QByteArray elsewhereBefore = readBytes(at.elsewhere);
  const mode_t planted = kindAt(kind.atLegacy ? at.legacy : at.file);

  FifoWatch watch({at.file, at.legacy});
  bool taken = false;
  {
    // As root every file is readable: an unreadable one is read as another
    // user would.
    const bool dropped = std::string_view(kind.name) == "Unreadable" && asRoot();
    if (dropped) ::setfsuid(65534);
    taken = file.read(at.file);
    if (dropped) ::setfsuid(0);
  }
  const bool expectTaken = file.writesAfterRefusal ? kind.taken : kind.takenBySettings;
  EXPECT_EQ(taken, expectTaken);
  const bool written = file.write(at.file);
  EXPECT_FALSE(watch.released()) << "the program waited on a FIFO";

  // A settings file that the user keeps elsewhere behind a link is updated
  // there; nothing else is ever written through.
  const bool linkStays = std::string_view(kind.name) == "SymlinkToAGoodCopy" && !file.writesAfterRefusal;
  if (!linkStays) EXPECT_EQ(readBytes(at.elsewhere), elsewhereBefore) << "written through to the user's other file";
  if (kind.atLegacy) EXPECT_EQ(kindAt(at.legacy), planted) << "the old temporary's name was used";
  if (taken || file.writesAfterRefusal) {
    EXPECT_TRUE(written);
    EXPECT_TRUE(file.holdsNew(at.file)) << "the next start reads what was written";
    EXPECT_EQ(kindAt(at.file), linkStays ? S_IFLNK : S_IFREG);
  } else {
    EXPECT_FALSE(written);
    EXPECT_EQ(kindAt(at.file), planted) << "left as it was";
  }
  // Nothing of the writer's is left beside the file.
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
    EXPECT_FALSE(platform::isTemporaryOf(name.toStdString(), file.fileName.toStdString())) << name.toStdString();
}

std::vector<Case> everyCase() {
  std::vector<Case> cases;
  for (const KeptFile& file : keptFiles())
    for (const HostileKind& kind : hostileKinds()) cases.push_back({file, kind});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, HostileOccupant, ::testing::ValuesIn(everyCase()), [](const auto& info) {
  return std::string(info.param.file.name) + "_" + info.param.kind.name;
});

}  // namespace
}  // namespace skyquill::testing
