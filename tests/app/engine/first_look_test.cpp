// The Linux host on a real X server, watched from outside: from the moment
// its window is mapped, every look at it shows the drawn first screen, never
// an unpainted window, with either renderer and either stored theme.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace {

// A private X server for this suite; its display number is chosen by the server.
class XServer {
 public:
  XServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    process_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    if (!process_.waitForStarted(5000)) return;
    for (int i = 0; i < 50 && !process_.canReadLine(); ++i) process_.waitForReadyRead(100);
    const QByteArray number = process_.readLine().trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
  }
  ~XServer() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  QString display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

struct FirstLookCase {
  const char* name;
  const char* renderer;  // QT_QUICK_BACKEND; empty: the default (OpenGL)
  bool storedDark;
};
void PrintTo(const FirstLookCase& run, std::ostream* out) { *out << run.name; }

class HostFirstLook : public ::testing::TestWithParam<FirstLookCase> {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<XServer>(); }
  static void TearDownTestSuite() { server.reset(); }
  static std::unique_ptr<XServer> server;
};
std::unique_ptr<XServer> HostFirstLook::server;

// Top bar, away from its buttons.
constexpr const char* kProbe = "640,20";
constexpr const char* kLightTopBar = "#878787";
constexpr const char* kDarkTopBar = "#292929";

TEST_P(HostFirstLook, EveryLookFromTheMapOnShowsTheDrawnScreen) {
  if (server->display().isEmpty()) GTEST_SKIP() << "no Xvfb to run the host on";
  const FirstLookCase& run = GetParam();
  QTemporaryDir configHome;
  if (run.storedDark) {
    ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("skyquill")));
    QFile file(configHome.filePath(QStringLiteral("skyquill/settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"sq.pref.isDarkMode":true})");
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.insert(QStringLiteral("DISPLAY"), server->display());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
  if (run.renderer[0] != '\0') environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QString::fromUtf8(run.renderer));
  else environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
  // Under the sanitizers the timed host runs with quick stack unwinding and
  // no leak report: slow unwinding on every allocation would swamp the
  // timings, and the in-process engine tests check the same code for leaks.
  if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
    environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                           QStringLiteral(":fast_unwind_on_malloc=1:detect_leaks=0"));
  QProcess watch;
  watch.setProcessEnvironment(environment);
  watch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  watch.start(QStringLiteral(SKYQUILL_FRAME_WATCH),
              {QStringLiteral("--stop-after-ms"), QStringLiteral("2500"), QStringLiteral("--probe"),
               QString::fromLatin1(kProbe), QStringLiteral("--"), QStringLiteral(SKYQUILL_HOST_PROGRAM)});
  ASSERT_TRUE(watch.waitForFinished(30000));

  QMap<QString, QString> seen;
  const QList<QByteArray> lines = watch.readAllStandardOutput().split('\n');
  for (const QByteArray& line : lines)
    for (const QByteArray& pair : line.split(' '))
      if (const qsizetype equals = pair.indexOf('='); equals > 0 && !line.startsWith("frame "))
        seen.insert(QString::fromUtf8(pair.left(equals)), QString::fromUtf8(pair.mid(equals + 1)));

  ASSERT_TRUE(seen.contains(QStringLiteral("map_ms"))) << "the window was never mapped";
  ASSERT_TRUE(seen.contains(QStringLiteral("painted_ms"))) << "the window never showed drawn content";
  EXPECT_GT(seen.value(QStringLiteral("looks")).toInt(), 0);
  EXPECT_EQ(seen.value(QStringLiteral("unpainted_looks")).toStdString(), "0")
      << "mapped at " << seen.value(QStringLiteral("map_ms")).toStdString() << " ms, first drawn content at "
      << seen.value(QStringLiteral("painted_ms")).toStdString() << " ms";
  EXPECT_EQ(seen.value(QStringLiteral("probe_settled")).toStdString(), run.storedDark ? kDarkTopBar : kLightTopBar);
}

INSTANTIATE_TEST_SUITE_P(Renderers, HostFirstLook,
                         ::testing::Values(FirstLookCase{"OpenGL", "", false},
                                           FirstLookCase{"OpenGLStoredDark", "", true},
                                           FirstLookCase{"Software", "software", false},
                                           FirstLookCase{"SoftwareStoredDark", "software", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
