// Kills a writing settings store with SIGKILL at random moments, again and
// again, and checks after each kill that the file holds either the content
// before the write that was running or the content after it. Then checks that
// the temporaries that killed writes leave behind go at the next start once
// they are stale.
//
//   settings_kill_test              a few hundred kills (the test suite)
//   settings_kill_test --kills=N    N kills
//   settings_kill_test --writer     the child: loads the store, then writes
//                                   forever, announcing each write on stdout
#include "settings/settings_backends.h"
#include "settings/settings_store.h"
#include "child_process.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace skyquill;

// The file after the write of pilot ID `id`; the unprefixed member is there
// from the start and must survive every write.
QByteArray contentAfterWrite(long id) {
  return R"({"other":"kept","sq.pref.simbrief_id":")" + QByteArray::number(id) + R"("})";
}

int runWriter(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  registerPlatformBackends();
  SettingsStore* store = QCoro::waitFor(SettingsStore::shared());
  long id = store->stringValue("simbrief_id").value_or("0").toLong();
  const bool once = argc > 2 && std::strcmp(argv[2], "--once") == 0;
  do {
    ++id;
    // Announced before the write starts, so that the parent knows which
    // write a kill may have cut.
    const std::string line = std::to_string(id) + "\n";
    if (::write(1, line.data(), line.size()) < 0) {
      return 1;
    }
    if (!QCoro::waitFor(store->putString("simbrief_id", QString::number(id)))) {
      return 1;
    }
  } while (!once);
  return 0;
}

using Child = skyquill::testing::ChildProcess;

Child startWriter(const char* self, bool once) {
  return skyquill::testing::startChild(self, {"--writer", once ? "--once" : nullptr});
}

// Reads the child's stdout until it has announced its first write (or has
// ended); returns what it read.
std::string readFirstAnnouncement(int output) {
  std::string text;
  char buffer[256];
  while (text.find('\n') == std::string::npos) {
    const ssize_t n = ::read(output, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Everything the child wrote to stdout; call once it has ended.
std::string drain(int output, std::string text = {}) {
  char buffer[4096];
  for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(output);
  return text;
}

// The last write the child announced, or -1 when it announced none.
long lastAnnounced(const std::string& output) {
  const std::size_t end = output.find_last_of('\n');
  if (end == std::string::npos) {
    return -1;
  }
  const std::size_t start = output.find_last_of('\n', end - 1);
  return std::stol(output.substr(start == std::string::npos || end == 0 ? 0 : start + 1));
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList temporaries(const QString& folder) {
  static const QRegularExpression pattern(QStringLiteral("^settings\\.json\\.~skyquill-write-[0-9a-f]{16}\\.tmp$"));
  return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(pattern);
}

int runKills(const char* self, int kills) {
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  const QString folder = configHome.filePath(QStringLiteral("settings_kill_test"));
  const QString path = QDir(folder).filePath(QStringLiteral("settings.json"));
  QDir().mkpath(folder);
  {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contentAfterWrite(0));
  }

  std::mt19937 random(20261221);
  // Most kills wait for the first write to begin, so that they land among
  // writes however long the child takes to start; the others may also cut
  // the loading.
  std::uniform_int_distribution<int> delayMicroseconds(0, 20'000);
  std::bernoulli_distribution waitForWriting(0.75);
  long fileId = 0;  // the write whose content the file holds
  int survived = 0;
  int duringWrites = 0;  // kills that came after the first write began
  int cutWrites = 0;     // kills that left the last announced write undone
  for (int kill = 1; kill <= kills; ++kill) {
    Child child = startWriter(self, false);
    const std::string before = waitForWriting(random) ? readFirstAnnouncement(child.output) : std::string();
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const long announced = lastAnnounced(drain(child.output, before));

    const QByteArray content = readAll(path);
    // Old: the file before the cut write. New: the file after it.
    const long oldId = announced < 0 ? fileId : announced - 1;
    const long newId = announced < 0 ? fileId : announced;
    if (content == contentAfterWrite(oldId)) {
      fileId = oldId;
    } else if (content == contentAfterWrite(newId)) {
      fileId = newId;
    } else {
      std::printf("kill %d: the file holds neither write %ld nor %ld: %s\n", kill, oldId, newId,
                  content.left(200).constData());
      continue;
    }
    ++survived;
    duringWrites += announced >= 0 ? 1 : 0;
    cutWrites += announced >= 0 && fileId == oldId ? 1 : 0;
  }

  // Temporaries left by the kills go at the next start once they are stale.
  const QStringList leftovers = temporaries(folder);
  for (const QString& name : leftovers) {
    QFile file(QDir(folder).filePath(name));
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
  }
  Child last = startWriter(self, true);
  int status = 0;
  ::waitpid(last.pid, &status, 0);
  drain(last.output);
  const QStringList remaining = temporaries(folder);
  const bool lastWriteOk =
      WIFEXITED(status) && WEXITSTATUS(status) == 0 && readAll(path) == contentAfterWrite(fileId + 1);

  std::printf(
      "kills survived: %d of %d (%d during writes, %d cut a write, %ld writes completed); "
      "temporaries left by kills: %lld, after the next start: %lld\n",
      survived, kills, duringWrites, cutWrites, fileId, static_cast<long long>(leftovers.size()),
      static_cast<long long>(remaining.size()));
  if (!lastWriteOk) {
    std::printf("the run after the kills did not write the next value\n");
  }
  // Kills that all missed the writes would prove nothing: the writer writes
  // without a pause, so most kills that wait for its first write cut one.
  const bool enoughCut = cutWrites >= kills / 4;
  if (!enoughCut) {
    std::printf("only %d of %d kills cut a write (at least %d must)\n", cutWrites, kills, kills / 4);
  }
  return survived == kills && remaining.isEmpty() && lastWriteOk && enoughCut ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--writer") == 0) {
    return runWriter(argc, argv);
  }
  int kills = 300;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--kills=", 8) == 0) {
      kills = std::atoi(argv[i] + 8);
    }
  }
  return runKills(argv[0], kills);
}
