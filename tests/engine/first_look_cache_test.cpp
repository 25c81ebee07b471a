// The kept first frame on disk: where it goes, what it is keyed on, and what
// it does with whatever else lies at its name.
#include "first_look_cache.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

namespace skyquill::engine {
namespace {

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
 public:
  // The old value is read before the new one is set. An empty optional records that the variable
  // was not set at all, which is different from being set to an empty string. Just the pointer to
  // the name is kept, so the name must outlive the object, as a string literal does.
  ScopedVariable(const char* name, std::optional<QByteArray> value)
      : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    set(value);
  }
  // Puts the old value back, or unsets the variable if it had not been set. Nested objects for one
  // variable unwind in reverse order.
  ~ScopedVariable() { set(saved_); }

 private:
  // An empty byte array still sets the variable, to an empty value; only an empty optional removes
  // it.
  void set(const std::optional<QByteArray>& value) {
    if (value)
      qputenv(name_, *value);
    else
      qunsetenv(name_);
  }
  const char* name_;
  std::optional<QByteArray> saved_;
};

// Looks up the effective user. getpwuid returns a pointer into storage that later calls may
// overwrite, so the path is copied into a QString at once. Without an entry the result is empty
// and the expected folder would begin with "/.cache", which the test below rejects.
QString passwordDatabaseHome() {
  const passwd* entry = getpwuid(geteuid());
  return entry != nullptr ? QFile::decodeName(entry->pw_dir) : QString();
}

TEST(FirstLookCacheFolder, IsAbsoluteAndTheUsersOwn) {
  QTemporaryDir home;
  const QString program = QCoreApplication::applicationName();
  struct Case {
    const char* what;
    // An empty optional leaves the variable unset for that case.
    std::optional<QByteArray> home, cacheHome;
    QString expected;
  };
  // The cases fix an order: an absolute XDG_CACHE_HOME wins, then an absolute HOME with "/.cache"
  // added, then the home folder from the password database. Empty or relative values count as not
  // given, so a relative XDG_CACHE_HOME together with a relative HOME leads to the database. The
  // program's name ends the path in each of them.
  const Case cases[] = {
      {"HOME only", home.path().toUtf8(), std::nullopt, home.path() + "/.cache/" + program},
      {"absolute XDG_CACHE_HOME", home.path().toUtf8(), QByteArray("/var/tmp/elsewhere"),
       "/var/tmp/elsewhere/" + program},
      {"relative XDG_CACHE_HOME is ignored", home.path().toUtf8(), QByteArray("cache"),
       home.path() + "/.cache/" + program},
      {"empty XDG_CACHE_HOME", home.path().toUtf8(), QByteArray(""), home.path() + "/.cache/" + program},
      {"HOME unset: the password database", std::nullopt, std::nullopt, passwordDatabaseHome() + "/.cache/" + program},
      {"relative HOME: the password database", QByteArray("somewhere"), QByteArray("rel/cache"),
       passwordDatabaseHome() + "/.cache/" + program},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    // Both variables are restored at the end of each round, so no case sees the values of the one
    // before.
    ScopedVariable homeVariable("HOME", run.home);
    ScopedVariable cacheVariable("XDG_CACHE_HOME", run.cacheHome);
    const QString folder = firstLookCacheFolder();
    EXPECT_EQ(folder, QDir::cleanPath(run.expected));
    EXPECT_TRUE(QDir::isAbsolutePath(folder));
    // A path starting with "/.cache" would be absolute too, but it is what comes out when an empty
    // home is joined with the rest.
    EXPECT_FALSE(folder.startsWith(QStringLiteral("/.cache")));
  }
}

// A grabbed frame comes in the renderer's format; the kept and shown one is
// what Qt's own conversion to opaque 32-bit pixels makes of it.
TEST(OpaqueFrame, GivesWhatQtsConversionGives) {
  // An odd width makes the row padding count: at three bytes a pixel a row has 111 bytes, and
  // QImage pads it to 112. Code that took the rows as packed would shift the picture.
  QImage drawn(37, 23, QImage::Format_RGB32);
  drawn.fill(QColor(12, 200, 99));
  {
    // The inner block ends the painter before the image is copied and converted.
    QPainter painter(&drawn);
    painter.fillRect(3, 2, 20, 9, QColor(250, 1, 128));
    painter.setPen(QColor(0, 0, 255));
    painter.drawLine(0, 22, 36, 0);
  }
  struct Case {
    const char* what;
    QImage frame;
  };
  QImage translucent = drawn.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  // One pixel that is not opaque, so a frame whose channels are merely reordered does not pass for
  // a converted one.
  translucent.setPixelColor(5, 5, QColor(100, 50, 20, 128));
  const Case cases[] = {
      {"opaque 0xffRRGGBB already", drawn},
      {"ARGB32, premultiplied", drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
      {"ARGB32", drawn.convertToFormat(QImage::Format_ARGB32)},
      {"RGBA8888, premultiplied (OpenGL's read-back)", drawn.convertToFormat(QImage::Format_RGBA8888_Premultiplied)},
      {"RGBA8888", drawn.convertToFormat(QImage::Format_RGBA8888)},
      {"RGBA8888 with a translucent pixel", translucent},
      {"RGB888", drawn.convertToFormat(QImage::Format_RGB888)},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    // The expectation is computed from the very frame handed to opaqueFrame, so any loss from
    // converting the drawing to that format first is the same on both sides.
    const QImage expected = run.frame.convertToFormat(QImage::Format_RGB32);
    const QImage opaque = opaqueFrame(run.frame);
    EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
    EXPECT_EQ(opaque, expected);
  }
}

class FirstLookCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cacheHome_.isValid());
    window_.resize(64, 48);
    identity_ = cacheHome_.filePath(QStringLiteral("app.so"));
    // The content matters as well as the path: tests change these bytes and expect the key to
    // follow.
    writeFile(identity_, QByteArray(4096, 'a'));
  }
  // Frames are written on the global thread pool. Waiting here keeps a late write from running
  // while the temporary folder is being removed.
  void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

  // Replaces the old content, as opening with WriteOnly truncates. An ASSERT that fails leaves
  // just this function, not the calling test.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that cannot be opened reads as empty, so comparing with known content fails instead of
  // stopping the test.
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Built anew at each call from the current environment and the current bytes of the identity
  // file. The key tests depend on that: they change one input, call this again and compare.
  FirstLookSlot slot(const QByteArray& lookKey = "light", const QString& installation = QStringLiteral("/opt/one")) {
    return firstLookSlot(window_, installation, {identity_}, lookKey);
  }
  // The black block makes the picture more than one flat colour, so pixels in the wrong place show
  // up. The temporary painter ends with its statement, before the image is returned.
  QImage frame(QColor colour) const {
    QImage image(pixelSize(), QImage::Format_RGB32);
    image.fill(colour);
    QPainter(&image).fillRect(4, 4, 20, 10, Qt::black);
    return image;
  }
  // Frames are measured in device pixels: at a ratio of 2 the window of 64 by 48 needs a frame of
  // 128 by 96.
  QSize pixelSize() const { return window_.size() * window_.devicePixelRatio(); }
  // Stores a frame and waits until it is written.
  void store(const FirstLookSlot& into, const QImage& image) {
    // Returns before the file is written, so a test that read it straight away would race with the
    // pool.
    storeFirstLook(into, image);
    QThreadPool::globalInstance()->waitForDone();
  }

  QTemporaryDir cacheHome_;
  // Declared after the folder because it takes its path, and destroyed before it, so the variable
  // is restored before the folder goes. It also takes effect before any test asks for a slot.
  ScopedVariable cacheVariable_{"XDG_CACHE_HOME", cacheHome_.path().toUtf8()};
  QQuickWindow window_;
  QString identity_;
};

TEST_F(FirstLookCache, KeepsTheFrameInAPrivateFolderAndGivesItBack) {
  const FirstLookSlot kept = slot();
  ASSERT_FALSE(kept.file.isEmpty());
  EXPECT_TRUE(kept.file.startsWith(cacheHome_.path() + QLatin1Char('/')));
  const QImage image = frame(Qt::darkCyan);
  store(kept, image);
  EXPECT_EQ(loadFirstLook(kept, pixelSize()), image);
  // Masks out the owner's bits and leaves read and write for group and others, which must all be
  // clear. Mode 0700 passes, while 0750 fails on the group's read bit.
  EXPECT_EQ(QFileInfo(QFileInfo(kept.file).path()).permissions() &
                (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());
  EXPECT_TRUE(loadFirstLook(kept, pixelSize() / 2).isNull()) << "a frame of another size";
  // Only the frame remains in the folder, no temporary.
  EXPECT_EQ(QDir(QFileInfo(kept.file).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(kept.file).fileName()});
}

TEST_F(FirstLookCache, KeyFollowsEverythingTheLookDependsOn) {
  const QByteArray base = slot().key;
  EXPECT_EQ(slot().key, base) << "the same inputs give the same key";
  struct Change {
    const char* what;
    // A function rather than a stored key, because the key has to be computed while the change is
    // in force.
    std::function<QByteArray()> keyAfter;
  };
  const Change changes[] = {
      {"the application's look key", [&] { return slot("dark").key; }},
      {"QT_SCALE_FACTOR",
       [&] {
         // The returned key is computed before this object is destroyed, so it reflects the
         // changed variable, and the old value is back when the lambda has returned.
         ScopedVariable variable("QT_SCALE_FACTOR", QByteArray("0.75"));
         return slot().key;
       }},
      {"QT_FONT_DPI",
       [&] {
         ScopedVariable variable("QT_FONT_DPI", QByteArray("144"));
         return slot().key;
       }},
      {"the Material accent",
       [&] {
         ScopedVariable variable("QT_QUICK_CONTROLS_MATERIAL_ACCENT", QByteArray("Teal"));
         return slot().key;
       }},
      {"the Material theme",
       [&] {
         ScopedVariable variable("QT_QUICK_CONTROLS_MATERIAL_THEME", QByteArray("Dark"));
         return slot().key;
       }},
      {"a program file's content, at the same size and date",
       [&] {
         // The date is noted before the rewrite and put back after it. With 4096 bytes both times
         // and the same date, only the content can make the key differ.
         const QDateTime modified = QFileInfo(identity_).lastModified();
         writeFile(identity_, QByteArray(4096, 'b'));
         QFile file(identity_);
         // ReadWrite opens the file without truncating it, and setFileTime needs it open.
         file.open(QIODevice::ReadWrite);
         file.setFileTime(modified, QFileDevice::FileModificationTime);
         file.close();
         const QByteArray key = slot().key;
         // The old bytes return with a new modification date, so the check that the key comes back
         // also requires that the date has no part in it.
         writeFile(identity_, QByteArray(4096, 'a'));
         return key;
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    EXPECT_NE(change.keyAfter(), base);
    // Also keeps the rows independent: a change left behind would make the next row differ for the
    // wrong reason.
    EXPECT_EQ(slot().key, base) << "the key did not come back";
  }
  // A frame kept under one key is not shown under another.
  store(slot("light"), frame(Qt::white));
  EXPECT_TRUE(loadFirstLook(slot("dark"), pixelSize()).isNull());
  EXPECT_FALSE(loadFirstLook(slot("light"), pixelSize()).isNull());
}

// A program or library is known by the build ID its linker wrote into it:
// a new build changes the key, while the rest of the file is not read.
TEST_F(FirstLookCache, ProgramFileIsKnownByItsBuildId) {
  // This test's own executable serves as a real program file, which the made-up identity file is
  // not.
  QByteArray program = readFile(QCoreApplication::applicationFilePath());
  // The GNU build-id note: name size 4, a 20-byte digest, type 3, "GNU".
  const QByteArray noteHead("\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0", 16);
  // The header array is given its length explicitly because it contains zero bytes. The digest
  // begins 16 bytes after the position found here.
  const qsizetype note = program.indexOf(noteHead);
  if (note < 0) GTEST_SKIP() << "this test program was linked without a 20-byte build ID";
  writeFile(identity_, program);
  const QByteArray base = slot().key;
  struct Change {
    const char* what;
    qsizetype at;
    bool changesKey;
  };
  // The first change hits the eighth of the digest's 20 bytes and must alter the key. The second
  // lies 64 bytes before the end of the file and must not.
  const Change changes[] = {
      {"a byte of the build ID", note + noteHead.size() + 7, true},
      {"a byte past the header and the notes", program.size() - 64, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    QByteArray changed = program;
    // Flipping one bit guarantees a different byte whatever was there before. Each round starts
    // from a fresh copy of the program, so the changes do not add up.
    changed[change.at] = static_cast<char>(changed[change.at] ^ 0x40);
    writeFile(identity_, changed);
    EXPECT_EQ(slot().key != base, change.changesKey);
  }
  writeFile(identity_, program);
  EXPECT_EQ(slot().key, base);
}

// The two slots differ only in the installation path, and that alone must give them different
// files.
TEST_F(FirstLookCache, OneFramePerInstallation) {
  const FirstLookSlot one = slot("light", QStringLiteral("/opt/one"));
  const FirstLookSlot two = slot("light", QStringLiteral("/home/pilot/skyquill"));
  EXPECT_NE(one.file, two.file);
  store(one, frame(Qt::red));
  store(two, frame(Qt::blue));
  // Each start of either keeps the other's frame.
  store(one, frame(Qt::red));
  // Each frame is compared in full and the colours differ, so a mix-up between the two files would
  // show.
  EXPECT_EQ(loadFirstLook(one, pixelSize()), frame(Qt::red));
  EXPECT_EQ(loadFirstLook(two, pixelSize()), frame(Qt::blue));
}

// A kept frame whose bytes were spoilt after a valid header is never shown.
TEST_F(FirstLookCache, SpoiltFramesAreRefused) {
  const FirstLookSlot kept = slot();
  store(kept, frame(Qt::darkGreen));
  const QByteArray good = readFile(kept.file);
  // The spoilings below keep the first 64 bytes and replace the rest, which needs something beyond
  // them.
  ASSERT_GT(good.size(), 64);
  struct Spoiling {
    const char* what;
    std::function<QByteArray()> bytes;
  };
  const Spoiling spoilings[] = {
      {"pixels replaced, header kept", [&] { return good.left(64) + QByteArray(good.size() - 64, '\x5a'); }},
      {"one pixel changed",
       [&] {
         QByteArray bytes = good;
         // Flips the lowest bit of the byte in the middle, which changes neither the length nor
         // the start of the file. Only a check that covers the content can notice it.
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
         return bytes;
       }},
      {"cut short", [&] { return good.left(good.size() - 4); }},
      {"one byte too many", [&] { return good + '\0'; }},
      {"empty", [] { return QByteArray(); }},
  };
  for (const Spoiling& spoiling : spoilings) {
    SCOPED_TRACE(spoiling.what);
    // Written over the file at the slot's own name, so the loader meets it exactly where it
    // expects its frame.
    writeFile(kept.file, spoiling.bytes());
    EXPECT_TRUE(loadFirstLook(kept, pixelSize()).isNull());
    store(kept, frame(Qt::darkGreen));  // replaced by the next start
    // Equality of the whole file means that storing the same picture under the same key gives the
    // same bytes, with nothing such as a time in them. The next round relies on that too.
    EXPECT_EQ(readFile(kept.file), good);
  }
}

// The same pixels at another scale are another look (text, lines and the
// layout are drawn for the scale): a frame kept at one scale is never shown
// at another. The suite runs on two screens, at scales 1 and 2.
TEST_F(FirstLookCache, FrameKeptAtOneScaleIsNotShownAtAnother) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2) << "run through CTest, on the two screens of two_screens.json";
  QQuickWindow scaled;
  scaled.setScreen(screens[1]);
  scaled.resize(window_.size() / 2);
  ASSERT_EQ(scaled.devicePixelRatio(), 2.0);
  ASSERT_EQ(scaled.size() * scaled.devicePixelRatio(), pixelSize()) << "the same pixels";
  const FirstLookSlot atTwo = firstLookSlot(scaled, QStringLiteral("/opt/one"), {identity_}, "light");
  EXPECT_NE(atTwo.key, slot().key);
  store(slot(), frame(Qt::white));
  EXPECT_TRUE(loadFirstLook(atTwo, pixelSize()).isNull());
  store(atTwo, frame(Qt::darkBlue));
  EXPECT_EQ(loadFirstLook(atTwo, pixelSize()), frame(Qt::darkBlue));
  EXPECT_TRUE(loadFirstLook(slot(), pixelSize()).isNull()) << "the frame at scale 2 shown at scale 1";
}

// What else may lie at the frame's name is in tests/platform (every file
// the program keeps, against every hostile kind).

// Run as root with another user's folder as the cache: nothing is written
// into it, and nothing kept there is shown.
TEST_F(FirstLookCache, AFolderOfAnotherUserIsNotUsed) {
  const FirstLookSlot kept = slot();
  // Stored while the folder still belongs to this user, so a valid frame is there to be refused
  // afterwards.
  store(kept, frame(Qt::darkGreen));
  const QString folder = QFileInfo(kept.file).path();
  // Handing a folder to another user takes privileges that ordinary users lack, so the test is
  // skipped for them.
  if (::chown(QFile::encodeName(folder), 65534, 65534) != 0) GTEST_SKIP() << "cannot hand a folder to another user";
  // The file changes owner together with its folder, as if the other user had kept the frame.
  ASSERT_EQ(::chown(QFile::encodeName(kept.file), 65534, 65534), 0);
  EXPECT_TRUE(loadFirstLook(kept, pixelSize()).isNull());
  // Removed first, so that a file found afterwards could only come from the second store.
  QFile::remove(kept.file);
  store(kept, frame(Qt::red));
  EXPECT_FALSE(QFileInfo::exists(kept.file));
  // Gives the folder back to the user running the test before the fixture removes it.
  ASSERT_EQ(::chown(QFile::encodeName(folder), geteuid(), getegid()), 0);
}

}  // namespace
}  // namespace skyquill::engine
