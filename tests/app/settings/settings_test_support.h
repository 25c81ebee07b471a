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
    m_file = std::tmpfile();
    m_saved = dup(1);
    dup2(fileno(m_file), 1);
  }
  ~StdoutCapture() { restore(); }

  std::string text() {
    restore();
    std::string captured;
    std::rewind(m_file);
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) {
      captured.append(buffer, n);
    }
    return captured;
  }

 private:
  void restore() {
    if (m_saved >= 0) {
      dup2(m_saved, 1);
      close(m_saved);
      m_saved = -1;
    }
  }

  std::FILE* m_file = nullptr;
  int m_saved = -1;
};

// A private XDG_CONFIG_HOME with the real backends registered and no store
// loaded. The settings folder is named after this test program.
class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_configHome.isValid());
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
      m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    }
    qputenv("XDG_CONFIG_HOME", m_configHome.path().toUtf8());
    SettingsStore::resetSharedForTesting();
    registerPlatformBackends();
  }

  void TearDown() override {
    SettingsStore::resetSharedForTesting();
    registerPlatformBackends();
    if (m_savedConfigHome) {
      qputenv("XDG_CONFIG_HOME", *m_savedConfigHome);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }

  QString folder() const { return m_configHome.filePath(QStringLiteral("settings_test")); }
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
  QTemporaryDir m_configHome;
  std::optional<QByteArray> m_savedConfigHome;
};

}  // namespace skyquill::testing
