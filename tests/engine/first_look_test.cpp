// The Linux host on a real X server, watched from outside: from the moment
// its window is mapped, every look at it shows the drawn first screen, never
// an unpainted window, with either renderer and either stored theme, on a
// first start and on a start from the frame kept by the one before.
#include "x_server.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <functional>

namespace {

struct FirstLookCase {
  const char* name;
  const char* renderer;  // QT_QUICK_BACKEND; empty: the default (OpenGL)
  bool storedDark;
};
void PrintTo(const FirstLookCase& run, std::ostream* out) { *out << run.name; }

class HostFirstLook : public ::testing::TestWithParam<FirstLookCase> {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<XServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  static std::unique_ptr<XServer> server_;
};
std::unique_ptr<XServer> HostFirstLook::server_;

// Top bar, away from its buttons.
constexpr const char* kProbe = "640,20";
constexpr const char* kLightTopBar = "#878787";
constexpr const char* kDarkTopBar = "#292929";

QProcessEnvironment hostEnvironment(const QString& display, const QString& configHome, const QString& cacheHome,
                                    const char* renderer) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  // Mesa keeps its compiled shaders where it always does: an empty shader
  // cache would make every OpenGL start here as slow as the machine's first.
  if (!environment.contains(QStringLiteral("MESA_SHADER_CACHE_DIR")))
    environment.insert(
        QStringLiteral("MESA_SHADER_CACHE_DIR"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/mesa_shader_cache"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
  if (renderer[0] != '\0')
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QString::fromUtf8(renderer));
  else
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
  // Under the sanitizers the host runs with quick stack unwinding: slow
  // unwinding on every allocation would make each start take seconds. An
  // error report makes it exit non-zero (watchHost); no leak check runs in
  // it, as it ends with _Exit.
  if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=1"));
  return environment;
}

// One start of the host under frame_watch: what it reported, as name=value
// (probe_look once for every change of the probed pixel).
// A start that is to draw nothing passes `expectDrawn` false.
// `wrapper` is a command that the watch runs under (its program first).
QMultiMap<QString, QString> watchHost(const QProcessEnvironment& environment, const char* probe = kProbe,
                                      bool expectDrawn = true, QStringList wrapper = {}) {
  QProcess watch;
  watch.setProcessEnvironment(environment);
  watch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList command = wrapper;
  // A start that draws is closed as soon as its content holds still, as a
  // pilot closes the window (the engine finishes keeping its frame first);
  // one that is to draw nothing is ended a while after its window appears.
  command << QStringLiteral(SKYQUILL_FRAME_WATCH) << QStringLiteral("--stop-after-ms")
          << (expectDrawn ? QStringLiteral("20000") : QStringLiteral("2500"));
  if (expectDrawn) command << QStringLiteral("--close-when-settled");
  command << QStringLiteral("--probe") << QString::fromLatin1(probe) << QStringLiteral("--")
          << QStringLiteral(SKYQUILL_HOST_PROGRAM);
  watch.start(command.takeFirst(), command);
  QMultiMap<QString, QString> seen;
  const bool finished = watch.waitForFinished(30000);
  if (!finished) {
    watch.kill();
    watch.waitForFinished();
  }
  const QByteArray output = watch.readAllStandardOutput();
  // The placement kept at the close is dropped: every start here opens at
  // the default size, the one its frame is kept for.
  QFile::remove(environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/skyquill/window.json"));
  // What the watch saw, for a start that went wrong.
  if (!finished || (expectDrawn && !output.contains("painted_ms=")))
    ADD_FAILURE() << (finished ? "" : "the watch did not end within 30 s; ") << "exit " << watch.exitCode()
                  << ", it saw:\n"
                  << output.toStdString();
  if (!finished) return seen;
  // Closed as a pilot closes it, or ended as a window manager ends it, the
  // host exits 0; under the sanitizers an error report would not.
  if (!output.contains("\nexit=0\n"))
    ADD_FAILURE() << "the host did not exit 0; the watch saw:\n" << output.toStdString();
  const QList<QByteArray> lines = output.split('\n');
  for (const QByteArray& line : lines)
    for (const QByteArray& pair : line.split(' '))
      if (const qsizetype equals = pair.indexOf('='); equals > 0 && !line.startsWith("frame "))
        seen.insert(QString::fromUtf8(pair.left(equals)), QString::fromUtf8(pair.mid(equals + 1)));
  return seen;
}

// Every look from the map on shows drawn content, and the probed pixel is
// `colour` in each of them: the kept or offscreen frame is what the window
// then draws itself, never another theme or scale first.
void expectDrawnFromTheMapOn(const QMultiMap<QString, QString>& seen, const char* colour) {
  ASSERT_TRUE(seen.contains(QStringLiteral("map_ms"))) << "the window was never mapped";
  ASSERT_TRUE(seen.contains(QStringLiteral("painted_ms"))) << "the window never showed drawn content";
  EXPECT_GT(seen.value(QStringLiteral("looks")).toInt(), 0);
  EXPECT_EQ(seen.value(QStringLiteral("unpainted_looks")).toStdString(), "0")
      << "mapped at " << seen.value(QStringLiteral("map_ms")).toStdString() << " ms, first drawn content at "
      << seen.value(QStringLiteral("painted_ms")).toStdString() << " ms";
  EXPECT_EQ(seen.value(QStringLiteral("probe_settled")).toStdString(), colour);
  const QStringList looks = seen.values(QStringLiteral("probe_look"));
  EXPECT_FALSE(looks.isEmpty());
  for (const QString& look : looks) EXPECT_EQ(look.toStdString(), colour) << "a look before the settled one";
}

// Every look of the probed pixel was the one it settled on: nothing else was
// shown first. Returns the settled colour.
QString expectEveryLookSettled(const QMultiMap<QString, QString>& seen, const char* otherwise) {
  const QString settled = seen.value(QStringLiteral("probe_settled"));
  EXPECT_FALSE(settled.isEmpty()) << "the probed pixel never settled";
  for (const QString& look : seen.values(QStringLiteral("probe_look"))) EXPECT_EQ(look, settled) << otherwise;
  return settled;
}

// The first frames kept in the host's cache folder.
QStringList keptFirstLooks(const QString& cacheHome) {
  QDir folder(cacheHome + QStringLiteral("/skyquill"));
  QStringList files;
  for (const QString& name : folder.entryList({QStringLiteral("first-look-*")}, QDir::Files))
    files.push_back(folder.filePath(name));
  return files;
}

// The first start draws its first frame offscreen and keeps it; the next
// start shows the kept one. Neither shows an unpainted window.
TEST_P(HostFirstLook, EveryLookFromTheMapOnShowsTheDrawnScreen) {
  ASSERT_FALSE(server_->display().isEmpty()) << "Xvfb could not be started to run the host on";
  const FirstLookCase& run = GetParam();
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  if (run.storedDark) {
    ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("skyquill")));
    QFile file(configHome.filePath(QStringLiteral("skyquill/settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"sq.pref.isDarkMode":true})");
  }
  const QProcessEnvironment environment =
      hostEnvironment(server_->display(), configHome.path(), cacheHome.path(), run.renderer);
  const char* topBar = run.storedDark ? kDarkTopBar : kLightTopBar;

  SCOPED_TRACE("first start");
  expectDrawnFromTheMapOn(watchHost(environment), topBar);
  const QStringList kept = keptFirstLooks(cacheHome.path());
  ASSERT_EQ(kept.size(), 1) << "the first frame was not kept";
  const QDateTime written = QFileInfo(kept.front()).lastModified();

  SCOPED_TRACE("second start, from the kept frame");
  expectDrawnFromTheMapOn(watchHost(environment), topBar);
  EXPECT_EQ(keptFirstLooks(cacheHome.path()), kept);
  EXPECT_EQ(QFileInfo(kept.front()).lastModified(), written) << "the kept frame was drawn again";
}

// A kept frame that cannot be read whole is drawn again and replaced; the
// window still never shows unpainted content.
TEST(HostFirstLookCache, UnusableKeptFrameIsDrawnAgain) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  struct Spoiling {
    const char* what;
    std::function<QByteArray(const QByteArray&)> spoil;
  };
  const Spoiling spoilings[] = {
      {"garbage", [](const QByteArray& kept) { return QByteArray(kept.size(), '\x5a'); }},
      {"pixels spoilt, header kept",
       [](const QByteArray& kept) { return kept.left(64) + QByteArray(kept.size() - 64, '\x5a'); }},
      {"empty", [](const QByteArray&) { return QByteArray(); }},
      {"cut short", [](const QByteArray& kept) { return kept.left(kept.size() / 2); }},
      {"one byte too many", [](const QByteArray& kept) { return kept + '\0'; }},
  };
  for (const Spoiling& spoiling : spoilings) {
    SCOPED_TRACE(spoiling.what);
    QTemporaryDir configHome;
    QTemporaryDir cacheHome;
    const QProcessEnvironment environment =
        hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "software");
    watchHost(environment);
    const QStringList kept = keptFirstLooks(cacheHome.path());
    ASSERT_EQ(kept.size(), 1);
    QFile file(kept.front());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray good = file.readAll();
    file.resize(0);
    file.seek(0);
    file.write(spoiling.spoil(good));
    file.close();

    expectDrawnFromTheMapOn(watchHost(environment), kLightTopBar);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == good) << "the spoilt frame was not replaced";
  }
}

// Something else at the kept frame's name: a link to a file of the pilot's
// or a FIFO. The start neither writes through it nor waits on it, the window
// still never shows unpainted content, and the frame takes its place.
TEST(HostFirstLookCache, WhatElseLiesAtItsNameIsReplacedNeverWrittenThrough) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  struct Occupant {
    const char* what;
    bool fifo;
  };
  for (const Occupant occupant : {Occupant{"a link to the pilot's notes", false}, Occupant{"a FIFO", true}}) {
    SCOPED_TRACE(occupant.what);
    QTemporaryDir configHome;
    QTemporaryDir cacheHome;
    const QProcessEnvironment environment =
        hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "software");
    watchHost(environment);
    const QStringList kept = keptFirstLooks(cacheHome.path());
    ASSERT_EQ(kept.size(), 1);
    ASSERT_TRUE(QFile::remove(kept.front()));
    const QByteArray name = QFile::encodeName(kept.front());
    const QString notes = cacheHome.filePath(QStringLiteral("notes.txt"));
    const QByteArray notesText = "26 bytes of a pilot's notes";
    {
      QFile file(notes);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(notesText);
    }
    if (occupant.fifo)
      ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    else
      ASSERT_EQ(::symlink(QFile::encodeName(notes).constData(), name.constData()), 0);

    for (int start = 0; start < 2; ++start) expectDrawnFromTheMapOn(watchHost(environment), kLightTopBar);
    struct stat status {};
    ASSERT_EQ(::lstat(name.constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == notesText) << "written through the link";
  }
}

// The cache folder on a full disk: an OpenGL start still opens and draws
// (Mesa's shader cache, which would write there through a mapping and die of
// SIGBUS, is kept off). Run as root: the disk is a full tmpfs mounted in a
// mount namespace of the start's own.
TEST(HostOnAFullDisk, AnOpenGlStartStillDraws) {
  if (::geteuid() != 0 ||
      QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "needs root for a mount namespace";
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  QProcessEnvironment environment = hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "");
  // Mesa's cache where a user's would be: in the cache folder.
  environment.remove(QStringLiteral("MESA_SHADER_CACHE_DIR"));
  environment.remove(QStringLiteral("MESA_SHADER_CACHE_DISABLE"));
  const QString fillTheDisk = QStringLiteral(
      "mount -t tmpfs -o size=4m tmpfs \"$0\" && { dd if=/dev/zero of=\"$0/filler\" bs=64k 2>/dev/null; exec \"$@\"; "
      "}");
  const QMultiMap<QString, QString> seen =
      watchHost(environment, kProbe, true,
                {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                 fillTheDisk, cacheHome.path()});
  expectDrawnFromTheMapOn(seen, kLightTopBar);
}

// A stored SimBrief pilot ID shows on the first screen: no frame of it is
// kept, and the frame kept before it was stored goes, so that an ID never
// stays in the cache folder once erased. Without the ID frames are kept
// again.
TEST(HostFirstLookCache, NoFrameOfAStoredPilotIdIsKept) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("skyquill")));
  const QProcessEnvironment environment =
      hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "software");
  const auto storeSettings = [&](const QByteArray& content) {
    QFile file(configHome.filePath(QStringLiteral("skyquill/settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  watchHost(environment);
  EXPECT_EQ(keptFirstLooks(cacheHome.path()).size(), 1);
  storeSettings(R"({"sq.pref.simbrief_id":"424242"})");
  for (int start = 0; start < 2; ++start) {
    expectDrawnFromTheMapOn(watchHost(environment), kLightTopBar);
    EXPECT_EQ(keptFirstLooks(cacheHome.path()), QStringList()) << "start " << start;
  }
  storeSettings("{}");
  watchHost(environment);
  EXPECT_EQ(keptFirstLooks(cacheHome.path()).size(), 1);
}

// The stored theme changed since the frame was kept (the pilot toggled it
// in the last run): the kept frame of the other theme is never shown.
TEST(HostFirstLookCache, FrameOfTheOtherThemeIsNotShown) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("skyquill")));
  const QProcessEnvironment environment =
      hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "software");
  for (const bool dark : {false, true, false}) {
    SCOPED_TRACE(dark ? "stored dark" : "stored light");
    QFile file(configHome.filePath(QStringLiteral("skyquill/settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dark ? R"({"sq.pref.isDarkMode":true})" : R"({"sq.pref.isDarkMode":false})");
    file.close();
    expectDrawnFromTheMapOn(watchHost(environment), dark ? kDarkTopBar : kLightTopBar);
  }
}

// A window at another scale than 1 (QT_SCALE_FACTOR here) never shows a
// frame of another scale before its own, on a first start or a later one.
TEST(HostFirstLookCache, ScaledWindowShowsNoFrameOfAnotherScale) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  for (const char* renderer : {"", "software"}) {
    SCOPED_TRACE(renderer[0] != '\0' ? renderer : "OpenGL");
    QTemporaryDir configHome;
    QTemporaryDir cacheHome;
    QProcessEnvironment environment = hostEnvironment(server.display(), configHome.path(), cacheHome.path(), renderer);
    watchHost(environment);  // a frame kept at scale 1
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("0.75"));
    for (int start = 0; start < 2; ++start) {
      // Below the top bar at this scale, on it at scale 1.
      const QMultiMap<QString, QString> seen = watchHost(environment, "480,48");
      expectEveryLookSettled(seen, "a look of another scale first");
    }
  }
}

// The raised buttons carry their shadow from the first frame of a start on
// (the kept one included), not only after a theme change.
TEST(HostRaisedButtons, ShadowFromTheFirstFrameOn) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  const QProcessEnvironment environment = hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "");
  for (const char* start : {"first start", "from the kept frame"}) {
    SCOPED_TRACE(start);
    // On the card, just below "Load SimBrief Data": white without a shadow.
    const QMultiMap<QString, QString> seen = watchHost(environment, "1020,238");
    EXPECT_NE(expectEveryLookSettled(seen, "a look without the shadow first"), QStringLiteral("#ffffff"))
        << "no shadow";
  }
}

// Each renderer draws its own first frame: a start with the other one keeps
// its frame beside the first, and neither replaces the other's.
TEST(HostFirstLookCache, EachRendererKeepsItsOwnFrame) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  auto start = [&](const char* renderer) {
    expectDrawnFromTheMapOn(watchHost(hostEnvironment(server.display(), configHome.path(), cacheHome.path(), renderer)),
                            kLightTopBar);
  };
  start("software");
  const QStringList software = keptFirstLooks(cacheHome.path());
  ASSERT_EQ(software.size(), 1);
  const QDateTime written = QFileInfo(software.front()).lastModified();
  start("");
  EXPECT_EQ(keptFirstLooks(cacheHome.path()).size(), 2);
  start("software");
  EXPECT_EQ(keptFirstLooks(cacheHome.path()).size(), 2);
  EXPECT_EQ(QFileInfo(software.front()).lastModified(), written);
}

// A renderer that draws nothing (Qt's null graphics backend here; on Windows,
// Direct3D 11 whose shaders all fail) leaves a first frame of one colour: it
// is not kept, so that no later start shows it in place of the screen.
TEST(HostFirstLookCache, BlankFirstFrameIsNotKept) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb could not be started to run the host on";
  QTemporaryDir configHome;
  QTemporaryDir cacheHome;
  QProcessEnvironment environment = hostEnvironment(server.display(), configHome.path(), cacheHome.path(), "");
  environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("null"));
  const QMultiMap<QString, QString> seen = watchHost(environment, kProbe, false);
  ASSERT_TRUE(seen.contains(QStringLiteral("map_ms"))) << "the window was never mapped";
  EXPECT_TRUE(keptFirstLooks(cacheHome.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Renderers, HostFirstLook,
                         ::testing::Values(FirstLookCase{"OpenGL", "", false},
                                           FirstLookCase{"OpenGLStoredDark", "", true},
                                           FirstLookCase{"Software", "software", false},
                                           FirstLookCase{"SoftwareStoredDark", "software", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
