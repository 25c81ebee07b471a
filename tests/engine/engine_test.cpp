/*
 * Tests the engine through its C interface inside this process, and the Linux host program as a
 * child process. The in-process tests create an engine from a bundle of paths, attach a view
 * controller and watch when the first frame makes the view visible. The child-process tests
 * prepare an environment, start the host, wait for it to end, and then judge its exit status, exit
 * code and error output. Those starts are meant to fail, with a message that names the cause.
 */
#include <skyquill/engine.h>

#include "x_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>

namespace {

// The bundle as the host gives it: paths relative to the executable's folder.
QByteArray relativeToTests(const char* path) {
  // SKYQUILL_STAGE_DIR is fixed when the tests are compiled, while the base folder is found at run
  // time, so the result climbs out of the executable's folder with ".." where needed.
  return QDir(QCoreApplication::applicationDirPath())
      .relativeFilePath(QStringLiteral(SKYQUILL_STAGE_DIR "/") + path)
      .toUtf8();
}

// Passed by address as the callback's user data, so it must outlive the callback's registration.
struct FrameRecord {
  SqViewRef view = nullptr;
  int calls = 0;
  // Starts as true so that a callback that never ran cannot satisfy the test's expectation of
  // false.
  bool visibleWhenCalled = true;
};

// Visibility has to be read before SqViewShow, since afterwards it would say nothing about the
// state in which the first frame was drawn.
void showOnFrame(void* userData) {
  auto* record = static_cast<FrameRecord*>(userData);
  ++record->calls;
  record->visibleWhenCalled = SqViewIsVisible(record->view);
  SqViewShow(record->view);
}

class Engine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt Quick takes the graphics API only before the first window exists, so this belongs in the
    // suite's set-up. The software renderer needs no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Keeps settings written during the tests out of the user's own configuration. The variable
    // stays set for the rest of this process.
    qputenv("XDG_CONFIG_HOME", settingsFolder().path().toUtf8());
  }
  // A function-local static, created at first use and removed when the program ends, so the folder
  // outlasts each test of the suite.
  static QTemporaryDir& settingsFolder() {
    static QTemporaryDir folder;
    return folder;
  }

  // The bundle holds bare char pointers. Both byte arrays are therefore stored in the fixture,
  // where their bytes remain valid after this function returns; a second call replaces them.
  SqEngineRef createEngine(const QByteArray& appLibrary) {
    assets_ = relativeToTests("data/assets");
    library_ = appLibrary;
    const SqAppBundle bundle{assets_.constData(), "data/icudtl.dat", library_.constData(), ""};
    return SqEngineCreate(&bundle);
  }

  QByteArray assets_;
  QByteArray library_;
};

TEST_F(Engine, ViewStaysHiddenUntilTheFirstFrameAndIsShownOnce) {
  SqEngineRef engine = createEngine(relativeToTests("data/app.so"));
  ASSERT_NE(engine, nullptr);
  SqViewControllerRef controller = SqViewControllerCreate(1280, 720, engine);
  ASSERT_NE(controller, nullptr);
  SqViewRef view = SqViewControllerGetView(controller);
  SqViewSetTitle(view, "skyquill");

  FrameRecord record{view};
  // Registered before the redraw is asked for, so that the first frame cannot pass unnoticed.
  SqEngineSetNextFrameCallback(engine, &showOnFrame, &record);
  SqViewControllerForceRedraw(controller);
  EXPECT_FALSE(SqViewIsVisible(view)) << "shown before a frame was drawn";
  // qWaitFor runs the event loop while it waits, which lets the frame be drawn and the callback
  // run. It returns as soon as the count rises and gives up after ten seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return record.calls > 0; }, 10000));
  EXPECT_FALSE(record.visibleWhenCalled);
  EXPECT_TRUE(SqViewIsVisible(view));

  // The callback is dropped after it fired: later frames call nothing.
  SqViewControllerForceRedraw(controller);
  // The absence of a second call can only be watched for a limited time; these 200 ms of event
  // processing give a later frame the chance to raise the count.
  QTest::qWait(200);
  EXPECT_EQ(record.calls, 1);

  SqViewControllerDestroy(controller);
}

TEST_F(Engine, NoEngineWithoutAUsableApplicationLibrary) {
  // Missing, and present but without the application's entry routine.
  EXPECT_EQ(createEngine(relativeToTests("data/missing.so")), nullptr);
  // This file exists, but it is the engine library and not an application, which makes it the
  // second of the two cases.
  EXPECT_EQ(createEngine(relativeToTests("libskyquill_engine.so")), nullptr);
  // A program with the application linked in names its entry routine.
  const SqAppBundle linked{assets_.constData(), "data/icudtl.dat", "", ""};
  // The library path is empty here and the entry routine is null, so neither way of finding the
  // application is given. `assets_` still holds the path stored by the createEngine calls above.
  EXPECT_EQ(SqEngineCreateWithLinkedApp(&linked, nullptr), nullptr);
}

TEST(LinuxHost, WithoutTheApplicationItReportsAndExitsWithOne) {
  // The host and the engine alone, with no data folder beside them.
  QTemporaryDir folder;
  // The host is copied into an empty folder because the stage folder has the application's data
  // beside it.
  const QString host = folder.filePath(QStringLiteral("skyquill"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SKYQUILL_HOST_PROGRAM), host));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SKYQUILL_STAGE_DIR "/libskyquill_engine.so"),
                          folder.filePath(QStringLiteral("libskyquill_engine.so"))));
  // process.start needs the copy to be executable, so the owner's bits are set explicitly.
  QFile(host).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The offscreen platform needs no display, which leaves the absent application as the reason for
  // the failure.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(host, {});
  ASSERT_TRUE(process.waitForFinished(20000));
  // Checked apart from the exit code, because QProcess gives no meaningful code for a process that
  // crashed.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("Failed to create view controller.\n"));
}

// Starts that find no windowing system to open: one line that says so and
// exit code 1, never an abort.
struct NoDisplayCase {
  // Becomes the suffix of the test's name through the generator at the end of the table, so it
  // must be unique and made of letters and digits.
  const char* name;
  // Sets the display variables; `display` is a running X server's.
  std::function<void(QProcessEnvironment&, const QString& display, const QString& runtime)> set;
  // Looked for as a substring of the error output, so other messages may surround it.
  const char* line;  // what the printed line holds
};
void PrintTo(const NoDisplayCase& run, std::ostream* out) { *out << run.name; }

class LinuxHostWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

// Each case starts from the inherited environment with its display variables removed, then adds
// just what it needs. Without the removal, the desktop or build machine running the tests would
// decide which windowing system the host tries.
TEST_P(LinuxHostWithoutDisplay, SaysSoAndExitsWithOne) {
  // Started for each case, though only NoSuchScreen makes use of its display name.
  XServer server;
  QTemporaryDir runtime;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"})
    environment.remove(QString::fromLatin1(name));
  // An empty folder, so no real compositor's socket can be found under a Wayland display name.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir::tempPath());
  // Runs after the removals and defaults above, so what the case sets is not undone by them.
  GetParam().set(environment, server.display(), runtime.path());
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(SKYQUILL_HOST_PROGRAM), {});
  ASSERT_TRUE(process.waitForFinished(20000));
  // Qt aborts by itself when no platform plugin can start, which would show here as a crash exit.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the host crashed";
  EXPECT_EQ(process.exitCode(), 1);
  const QByteArray errors = process.readAllStandardError();
  EXPECT_TRUE(errors.contains(GetParam().line)) << errors.toStdString();
}

// A socket that accepts connections, standing in for a compositor's.
bool listenAt(const QString& path) {
  // SOCK_CLOEXEC keeps the host process started later from inheriting the listener.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  // At most one byte less than the field is copied, and the structure was zeroed, so the name
  // stays terminated. A longer path would be cut and the socket bound under another name.
  std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof(address.sun_path) - 1));
  // The operands run from left to right, so bind and listen are tried only after the step before
  // them succeeded. Nothing calls accept: the kernel completes a client's connect while the
  // backlog of four has room.
  return listener >= 0 && ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
         ::listen(listener, 4) == 0;  // left open until the suite ends
}

// A missing platforms folder gives an empty list and so counts as no plugin.
bool qtHasWaylandPlugin() {
  return !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
              .entryList({QStringLiteral("libqwayland*")}, QDir::Files)
              .isEmpty();
}

using Environment = QProcessEnvironment;
// Each row pairs a change to the environment with the words the host must print for it. Together
// they show that the message names the display actually tried, including wayland-0 when Wayland is
// requested without a display name. The last argument turns a row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Displays, LinuxHostWithoutDisplay,
    ::testing::Values(NoDisplayCase{"Unset", [](Environment&, const QString&, const QString&) {}, "DISPLAY is not set"},
                      // A display number that no X server has here.
                      NoDisplayCase{"NoServer",
                                    [](Environment& environment, const QString&, const QString&) {
                                      environment.insert(QStringLiteral("DISPLAY"), ":4077");
                                    },
                                    "Cannot open the display :4077."},
                      // A server that is up, with no such screen.
                      NoDisplayCase{"NoSuchScreen",
                                    [](Environment& environment, const QString& display, const QString&) {
                                      // In an X display name the part after the dot is the screen,
                                      // so a server at :3 would be asked for as :3.5. The server
                                      // answers, and only the screen is missing.
                                      environment.insert(QStringLiteral("DISPLAY"), display + QStringLiteral(".5"));
                                    },
                                    "has no such screen"},
                      // A Wayland session without DISPLAY: Wayland is what is tried.
                      NoDisplayCase{"WaylandSessionWithoutCompositor",
                                    [](Environment& environment, const QString&, const QString&) {
                                      environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                                                         QStringLiteral("wayland-none"));
                                      environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
                                    },
                                    "Cannot open the Wayland display wayland-none."},
                      NoDisplayCase{"WaylandAskedForWithoutCompositor",
                                    [](Environment& environment, const QString&, const QString&) {
                                      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
                                    },
                                    "Cannot open the Wayland display wayland-0."},
                      NoDisplayCase{"UnknownPlatformAskedFor",
                                    [](Environment& environment, const QString&, const QString&) {
                                      environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                                                         QStringLiteral("no-such-platform"));
                                    },
                                    "no windowing system could be started"}),
    [](const auto& info) { return std::string(info.param.name); });

// A compositor that listens where WAYLAND_DISPLAY names, without DISPLAY:
// the start goes to Qt's Wayland plugin, which this machine lacks.
TEST(LinuxHostInAWaylandSession, WithoutDisplayItTakesWayland) {
  // The listener accepts connections but speaks no Wayland, so the expected message about the
  // absent plugin can come only where the plugin really is absent.
  if (qtHasWaylandPlugin()) GTEST_SKIP() << "Qt's Wayland plugin is installed: a stand-in compositor cannot serve it";
  QTemporaryDir runtime;
  // The socket must be listening before the host starts; otherwise the host would report a display
  // it cannot open instead of the plugin.
  ASSERT_TRUE(listenAt(runtime.filePath(QStringLiteral("wayland-test"))));
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "XDG_SESSION_TYPE"})
    environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-test"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir::tempPath());
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(SKYQUILL_HOST_PROGRAM), {});
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  const QByteArray errors = process.readAllStandardError();
  EXPECT_TRUE(errors.contains("Wayland platform plugin is not installed")) << errors.toStdString();
  // Shows that the missing DISPLAY was not taken as the cause once a Wayland display had been
  // named.
  EXPECT_FALSE(errors.contains("DISPLAY is not set")) << errors.toStdString();
}

}  // namespace
