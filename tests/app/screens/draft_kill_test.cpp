// Kills a program typing a clearance with SIGKILL at random moments, again
// and again, and checks after each kill that what the next start would
// offer is exactly what the screens showed at some moment of the last
// second before the kill (nothing, when nothing was typed by then).
//
//   draft_kill_test              a few dozen kills (the test suite)
//   draft_kill_test --kills=N    N kills
//   draft_kill_test --typer DIR  the child: types into the screens' states
//                                forever, announcing on stdout what they
//                                show after each keystroke
#include "screens/clearance_draft.h"
#include "screens/comparison_page.h"
#include "screens/draft_keeper.h"
#include "child_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace skyquill;

// Both processes read the same monotonic clock.
long long steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the screens show, as one line: the draft without its time.
QByteArray shownLine(const ClearanceDraft& draft) {
  ClearanceDraft untimed = draft;
  untimed.savedAtMs = 0;
  return encodeDraft(untimed);
}

int runTyper(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  DraftKeeper keeper(nullptr, [folder] { return std::optional<QString>(folder); });
  ComparisonPageState expected;
  ComparisonPageState listening;
  keeper.trackExpected(&expected);
  std::mt19937 random(static_cast<unsigned>(steadyMs()));
  std::vector<TextHolder*> fields = {expected.clearanceLimit(), expected.route(), expected.altitude(),
                                     expected.frequency()};
  auto announce = [&] {
    const std::string line = std::to_string(steadyMs()) + " " + shownLine(keeper.snapshot()).toStdString() + "\n";
    if (::write(1, line.data(), line.size()) < 0) std::_Exit(1);
  };
  announce();
  int keystrokes = 0;
  QTimer typing;
  typing.setSingleShot(true);
  QObject::connect(&typing, &QTimer::timeout, [&] {
    // Next, after a while: the listening screen opens.
    if (++keystrokes == 25) {
      keeper.trackListening(&listening);
      for (TextHolder* holder : {listening.clearanceLimit(), listening.route(), listening.altitude(),
                                 listening.squawk(), listening.frequency()})
        fields.push_back(holder);
    } else {
      TextHolder* field = fields[std::uniform_int_distribution<std::size_t>(0, fields.size() - 1)(random)];
      QString text = field->text();
      if (std::bernoulli_distribution(0.2)(random))
        text.chop(1);
      else
        text.append(QChar(u'A' + std::uniform_int_distribution<int>(0, 25)(random)));
      field->setText(text);
    }
    announce();
    typing.start(std::uniform_int_distribution<int>(5, 80)(random));
  });
  typing.start(0);
  return app.exec();
}

using Child = skyquill::testing::ChildProcess;

Child startTyper(const char* self, const QString& folder) {
  return skyquill::testing::startChild(self, {"--typer", folder.toLocal8Bit().constData()});
}

std::string drain(int output) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(output);
  return text;
}

struct Shown {
  long long atMs;
  QByteArray line;
};

std::vector<Shown> announcements(const std::string& output) {
  std::vector<Shown> shown;
  for (const QByteArray& line : QByteArray::fromStdString(output).split('\n')) {
    const qsizetype space = line.indexOf(' ');
    // A line cut by the kill is no announcement.
    if (space < 0 || !line.endsWith('}')) continue;
    shown.push_back({line.left(space).toLongLong(), line.mid(space + 1)});
  }
  return shown;
}

int runKills(const char* self, int kills) {
  QTemporaryDir folder;
  const QString draft = QDir(folder.path()).filePath(QString::fromUtf8(kDraftFileName));
  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> delayMs(50, 1800);
  int failures = 0;
  int withDraft = 0;
  for (int kill = 1; kill <= kills; ++kill) {
    QFile::remove(draft);
    Child child = startTyper(self, folder.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    const long long killedAt = steadyMs();
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const std::vector<Shown> shown = announcements(drain(child.output));

    // What the next start offers, as the screens would show it.
    const std::optional<ClearanceDraft> offered = readDraftFile(folder.path(), QDateTime::currentMSecsSinceEpoch());
    const QByteArray offeredLine = offered ? shownLine(*offered) : shownLine(ClearanceDraft{});
    withDraft += offered ? 1 : 0;
    // Allowed: what was shown a second before the kill, and everything
    // shown after it. Before the first announcement nothing was shown.
    bool allowed = shown.empty() && !offered;
    for (std::size_t i = 0; i < shown.size() && !allowed; ++i) {
      const bool stillShownThen = i + 1 == shown.size() || shown[i + 1].atMs > killedAt - 1000;
      allowed = stillShownThen && shown[i].line == offeredLine;
    }
    if (!allowed) {
      ++failures;
      std::printf("kill %d: the next start offers %s, not what was shown in the last second (%zu keystrokes)\n", kill,
                  offered ? offeredLine.constData() : "nothing", shown.size());
    }
  }
  std::printf("%d kills, %d offering a draft, %d wrong\n", kills, withDraft, failures);
  return failures == 0 && withDraft > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--typer") == 0) return runTyper(argc, argv);
  int kills = 20;
  if (argc > 1 && std::strncmp(argv[1], "--kills=", 8) == 0) kills = std::atoi(argv[1] + 8);
  return runKills(argv[0], kills);
}
