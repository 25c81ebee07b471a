#pragma once

#include "settings/settings_backends.h"
#include "settings/settings_store.h"
#include "task_outcome.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace skyquill::testing {

// Catches what is written to standard output (file descriptor 1) between
// construction and text(). Only what was flushed shows up.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(1);
    dup2(fileno(file_), 1);
  }
  ~StdoutCapture() { restore(); }

  std::string text() {
    restore();
    std::string captured;
    std::rewind(file_);
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
      captured.append(buffer, n);
    }
    return captured;
  }

 private:
  void restore() {
    if (saved_ >= 0) {
      dup2(saved_, 1);
      close(saved_);
      saved_ = -1;
    }
  }

  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// A private XDG_CONFIG_HOME with the real backends registered and no store
// loaded. The settings folder is named after this test program.
class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(configHome_.isValid());
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
      savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    }
    qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
    SettingsStore::resetSharedForTesting();
    registerPlatformBackends();
  }

  void TearDown() override {
    SettingsStore::resetSharedForTesting();
    registerPlatformBackends();
    if (savedConfigHome_) {
      qputenv("XDG_CONFIG_HOME", *savedConfigHome_);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }

  QString folder() const { return configHome_.filePath(QStringLiteral("settings_test")); }
  QString filePath() const { return QDir(folder()).filePath(QStringLiteral("settings.json")); }

  void writeFile(const QByteArray& content) const {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
  }

  // The file's bytes, or none when there is no file.
  std::optional<QByteArray> fileContent() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
      return std::nullopt;
    }
    return file.readAll();
  }

  // The shared store; a failed load fails the test.
  SettingsStore& loadedStore() {
    TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
    if (!outcome.value || !*outcome.value) {
      throw std::runtime_error("loading the settings failed: " + outcome.error.value_or("no store"));
    }
    return **outcome.value;
  }

 private:
  QTemporaryDir configHome_;
  std::optional<QByteArray> savedConfigHome_;
};

}  // namespace skyquill::testing
