/*
 * Exercises the engine through its C interface inside the test process, and the Linux host as a
 * separate process. The in-process tests build an engine from staged files, wait for its first
 * frame through a callback that shows the view, and check that unusable libraries give no engine.
 * The host tests start the program without its application or without a display, then check its
 * exit code and error text.
 */
#include <skyquill/engine.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

namespace {

// The bundle as the host gives it: paths relative to the executable's folder.
QByteArray relativeToTests(const char* path) {
  // Needs the application object to exist, since the executable's folder comes from it.
  return QDir(QCoreApplication::applicationDirPath())
      .relativeFilePath(QStringLiteral(SKYQUILL_STAGE_DIR "/") + path)
      .toUtf8();
}

// The flag starts as true, so the test passes only if the callback really saw a hidden view.
struct FrameRecord {
  SqViewRef view = nullptr;
  int calls = 0;
  bool visibleWhenCalled = true;
};

// Visibility is read before the view is shown; the other way round it would say nothing about the
// state at the first frame.
void showOnFrame(void* userData) {
  auto* record = static_cast<FrameRecord*>(userData);
  ++record->calls;
  record->visibleWhenCalled = SqViewIsVisible(record->view);
  SqViewShow(record->view);
}

class Engine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The graphics API must be chosen before the first Qt Quick window is created. Software
    // rendering needs no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Keeps the tests away from the settings of the user who runs them.
    qputenv("XDG_CONFIG_HOME", settingsFolder().path().toUtf8());
  }
  static QTemporaryDir& settingsFolder() {
    // Created on first use and kept until the process ends, so the path stays valid for the whole
    // suite.
    static QTemporaryDir folder;
    return folder;
  }

  // The bundle holds bare pointers, so the byte arrays are kept in the fixture, where they outlive
  // this call. A second call replaces them.
  SqEngineRef createEngine(const QByteArray& appLibrary) {
    assets_ = relativeToTests("data/assets");
    library_ = appLibrary;
    const SqAppBundle bundle{assets_.constData(), "data/icudtl.dat", library_.constData(), "", 0, nullptr};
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

  // The engine is given this local's address, so it must live until the callback has fired.
  FrameRecord record{view};
  // Set before the redraw is asked for, so that the first frame cannot pass unnoticed.
  SqEngineSetNextFrameCallback(engine, &showOnFrame, &record);
  SqViewControllerForceRedraw(controller);
  EXPECT_FALSE(SqViewIsVisible(view)) << "shown before a frame was drawn";
  ASSERT_TRUE(QTest::qWaitFor([&] { return record.calls > 0; }, 10000));
  EXPECT_FALSE(record.visibleWhenCalled);
  EXPECT_TRUE(SqViewIsVisible(view));

  // The callback is dropped after it fired: later frames call nothing.
  SqViewControllerForceRedraw(controller);
  // Gives a second frame time to arrive; without the wait the count would be checked too early.
  QTest::qWait(200);
  EXPECT_EQ(record.calls, 1);

  SqViewControllerDestroy(controller);
}

TEST_F(Engine, NoEngineWithoutAUsableApplicationLibrary) {
  // Missing, and present but without the application's entry routine.
  EXPECT_EQ(createEngine(relativeToTests("data/missing.so")), nullptr);
  EXPECT_EQ(createEngine(relativeToTests("libskyquill_engine.so")), nullptr);
}

TEST(LinuxHost, WithoutTheApplicationItReportsAndExitsWithOne) {
  // The host and the engine alone, with no data folder beside them.
  QTemporaryDir folder;
  const QString host = folder.filePath(QStringLiteral("skyquill"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SKYQUILL_HOST_PROGRAM), host));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SKYQUILL_STAGE_DIR "/libskyquill_engine.so"),
                          folder.filePath(QStringLiteral("libskyquill_engine.so"))));
  QFile(host).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Lets Qt start without a display, so that the missing application is what ends the run.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(host, {});
  ASSERT_TRUE(process.waitForFinished(20000));
  // The exit code has meaning only after a normal exit, so a crash is ruled out first.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("Failed to create view controller.\n"));
}

struct NoDisplayCase {
  const char* name;
  const char* display;  // null: DISPLAY unset
};
// GoogleTest finds this by its argument type and prints the case's name instead of its raw bytes.
void PrintTo(const NoDisplayCase& run, std::ostream* out) { *out << run.name; }

class LinuxHostWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(LinuxHostWithoutDisplay, SaysSoAndExitsWithOne) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // An inherited platform choice such as offscreen, or a Wayland session, could let the host start
  // without an X display and the test would miss its case.
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // Unset and unreachable are separate cases: null removes the inherited variable, other values
  // replace it.
  if (GetParam().display != nullptr)
    environment.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(GetParam().display));
  else
    environment.remove(QStringLiteral("DISPLAY"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir::tempPath());
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(SKYQUILL_HOST_PROGRAM), {});
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the host crashed";
  EXPECT_EQ(process.exitCode(), 1);
  // Reading empties the channel, so the output is kept for both checks.
  const QByteArray errors = process.readAllStandardError();
  EXPECT_TRUE(errors.contains("Cannot open the display")) << errors.toStdString();
  EXPECT_TRUE(errors.contains("Failed to create view controller.\n")) << errors.toStdString();
}

// The last argument names each run after its case, so a report shows "Unset" or "NoServer" instead
// of an index. Such names must be unique.
INSTANTIATE_TEST_SUITE_P(Displays, LinuxHostWithoutDisplay,
                         ::testing::Values(NoDisplayCase{"Unset", nullptr},
                                           // A display number that no X server has here.
                                           NoDisplayCase{"NoServer", ":4077"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
