// Loading the settings store from a large file: 100,000 members, about
// 1.5 MB, the application's two keys at the end. Prints the median and the
// range of several loads; not a test.
#include "settings/settings_backends.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Writes a generated settings file into a temporary configuration folder, then loads the shared
// store from it several times and times each load. The environment variable and the file have to
// be in place before the first load, and the store is reset before each run. The first argument
// sets the number of members, the second the number of runs.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int members = argc > 1 ? std::atoi(argv[1]) : 100'000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  const QString folder = configHome.filePath(QCoreApplication::applicationName());
  QDir().mkpath(folder);
  QByteArray content = "{";
  for (int i = 0; i < members; ++i) {
    content += "\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
  }
  // Each generated member ends in a comma, so these two keys must follow to close the object as
  // valid JSON.
  content += R"("sq.pref.isDarkMode":true,"sq.pref.simbrief_id":"123456"})";
  QFile file(QDir(folder).filePath("settings.json"));
  file.open(QIODevice::WriteOnly);
  file.write(content);
  file.close();

  skyquill::registerPlatformBackends();
  std::vector<double> milliseconds;
  for (int run = 0; run < runs; ++run) {
    skyquill::SettingsStore::resetSharedForTesting();
    const auto started = std::chrono::steady_clock::now();
    skyquill::SettingsStore* store = QCoro::waitFor(skyquill::SettingsStore::shared());
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    // Checked after the clock has stopped, so the lookup adds nothing to the figure.
    if (store->boolValue("isDarkMode") != true) {
      std::fprintf(stderr, "the file did not load\n");
      return 1;
    }
  }
  // Sorted for the median: five runs give index 2, the third fastest.
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("settings load, %d members, %lld bytes: median %.1f ms, min %.1f ms, max %.1f ms (n=%d)\n", members,
              static_cast<long long>(content.size()), milliseconds[milliseconds.size() / 2], milliseconds.front(),
              milliseconds.back(), runs);
  return 0;
}
