#include "settings/settings_file.h"

#include "settings/settings_file_reading.h"
#include "settings/settings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace skyquill {
namespace {

std::string text(const QString& value) { return value.toStdString(); }

void printLine(const std::string& line) { std::cout << line << std::endl; }

[[noreturn]] void refuse(const QString& path, const std::string& reason) {
  throw SettingsLoadError("Cannot use the settings file " + text(path) + ": " + reason + ".");
}

// The bytes of the settings file, or none when there is no file. Only a
// regular file of at most maxSettingsFileSize bytes is read: a FIFO, a device
// or anything else that a symlink may name is refused without waiting on it.
std::optional<QByteArray> readSettingsBytes(const QString& path) {
  QFile file;
#ifdef Q_OS_UNIX
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    refuse(path, std::strerror(errno));
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    refuse(path, "it is not a regular file");
  }
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    refuse(path, text(file.errorString()));
  }
#else
  file.setFileName(path);
  const QFileInfo info(path);
  if (!info.exists()) {
    return std::nullopt;
  }
  if (!info.isFile()) {
    refuse(path, "it is not a regular file");
  }
  if (!file.open(QIODevice::ReadOnly)) {
    refuse(path, text(file.errorString()));
  }
#endif
  if (file.size() > maxSettingsFileSize) {
    refuse(path, "it is larger than " + std::to_string(maxSettingsFileSize) + " bytes");
  }
  // One byte more than allowed: the file may have grown since.
  QByteArray bytes = file.read(maxSettingsFileSize + 1);
  if (file.error() != QFileDevice::NoError) {
    refuse(path, text(file.errorString()));
  }
  return bytes;
}

// QSaveFile's temporaries for the settings file: its name, a dot and six
// letters. A write killed between creating and renaming one leaves it behind.
bool isSaveTemporaryName(const QString& name) {
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(QString::fromUtf8(settingsFileName)) + QStringLiteral("\\.[A-Za-z]{6}")));
  return pattern.match(name).hasMatch();
}

// Removes the store's own temporaries that no write can still be using. A
// write takes milliseconds, so one untouched for a minute belongs to a write
// that was killed; a younger one may be another run's write in progress.
void removeStaleTemporaries(const QString& folder) {
  constexpr qint64 staleAfterSeconds = 60;
  const QDateTime now = QDateTime::currentDateTime();
  const QString filter = QString::fromUtf8(settingsFileName) + QStringLiteral(".??????");
  for (const QFileInfo& entry : QDir(folder).entryInfoList({filter}, QDir::Files | QDir::Hidden | QDir::System)) {
    if (entry.isSymLink() || !entry.isFile() || !isSaveTemporaryName(entry.fileName())) {
      continue;
    }
    const QDateTime modified = entry.lastModified();
    if (std::abs(modified.secsTo(now)) > staleAfterSeconds) {
      QFile::remove(entry.filePath());
    }
  }
}

}  // namespace

nlohmann::ordered_json JsonFileSettingsBackend::load() {
  const SettingsFolderFinder& findFolder = settingsFolderFinder();
  if (!findFolder) {
    throw SettingsLoadError("No settings folder backend is registered, so there is no settings file to read.");
  }
  m_fileMap = nlohmann::ordered_json::object();
  const std::optional<QString> folder = findFolder();
  if (!folder) {
    return m_fileMap;
  }
  removeStaleTemporaries(*folder);
  const QString path = QDir(*folder).filePath(QString::fromUtf8(settingsFileName));
  const std::optional<QByteArray> bytes = readSettingsBytes(path);
  if (!bytes) {
    return m_fileMap;
  }
  nlohmann::ordered_json parsed;
  try {
    parsed = readSettingsFile(*bytes);
  } catch (const SettingsLoadError& error) {
    throw SettingsLoadError("Cannot use the settings file " + text(path) + ": " + error.what() + ".");
  }
  m_fileMap = std::move(parsed);
  return m_fileMap;
}

bool JsonFileSettingsBackend::setMember(const std::string& name, nlohmann::ordered_json value) {
  m_fileMap[name] = std::move(value);  // a new name goes to the end
  return writeFile();
}

bool JsonFileSettingsBackend::removeMember(const std::string& name) {
  m_fileMap.erase(name);
  return writeFile();
}

bool JsonFileSettingsBackend::writeFile() const {
  try {
    // The folder is looked up again: it may have gone since the load.
    const SettingsFolderFinder& findFolder = settingsFolderFinder();
    const std::optional<QString> folder = findFolder ? findFolder() : std::nullopt;
    if (!folder) {
      printLine("Unable to determine where to write preferences.");
      return false;
    }
    if (!QDir().mkpath(*folder)) {
      throw std::runtime_error("Cannot create the folder " + text(*folder));
    }
    removeStaleTemporaries(*folder);

    // A temporary file renamed over the old one: a crash mid-write leaves
    // either the old file or the new one, never a torn one.
    QSaveFile file(QDir(*folder).filePath(QString::fromUtf8(settingsFileName)));
    if (!file.open(QIODevice::WriteOnly)) {
      throw std::runtime_error("Cannot open " + text(file.fileName()) + " for writing: " + text(file.errorString()));
    }
    const std::string content = m_fileMap.dump();  // compact UTF-8, no newline
    const auto size = static_cast<qint64>(content.size());
    if (file.write(content.data(), size) != size || !file.commit()) {
      throw std::runtime_error("Cannot write " + text(file.fileName()) + ": " + text(file.errorString()));
    }
    return true;
  } catch (const std::exception& error) {
    printLine(std::string("Error saving preferences to disk: ") + error.what());
  } catch (...) {
    printLine("Error saving preferences to disk: unknown error");
  }
  return false;
}

}  // namespace skyquill
