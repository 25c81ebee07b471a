#include "settings/settings_file.h"

#include "settings/settings_file_reading.h"
#include "settings/settings_store.h"

#include "platform/own_files.h"
#include "platform/printable_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace skyquill {
namespace {

std::string text(const QString& value) { return value.toStdString(); }

// A path for a message line: whole when short, else its start and its end
// (the file and its folder) around an ellipsis, so that the line stays one
// or two lines on screen and still says which file it is.
std::string shownPath(const QString& path) {
  constexpr qsizetype kMaxShownChars = 40;
  if (path.size() <= kMaxShownChars) return text(path);
  const QString native = QDir::toNativeSeparators(path);
  const QChar separator = QDir::separator();
  const qsizetype fileStart = native.lastIndexOf(separator);
  const qsizetype folderStart = fileStart > 0 ? native.lastIndexOf(separator, fileStart - 1) : -1;
  QString end = native.mid(folderStart >= 0 ? folderStart : fileStart);
  if (end.size() > kMaxShownChars - 10) end = native.right(kMaxShownChars - 10);
  return text(native.left(kMaxShownChars - 1 - end.size()) + QChar(0x2026) + end);
}

void printLine(const std::string& line) { std::cout << line << std::endl; }

[[noreturn]] void refuse(const QString& path, const std::string& reason) {
  throw SettingsLoadError("Cannot use the settings file " + shownPath(path) + ": " + reason + ".");
}

std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A settings file kept elsewhere by the user, behind a symbolic link at the
// settings path, is read and updated there; the link stays. One that the
// user made read-only is not replaced.
constexpr platform::ReadRules kReadRules{kMaxSettingsFileSize, true};
constexpr platform::WriteRules kWriteRules{kMaxSettingsFileSize, true, true, false, true};

// The bytes of the settings file, or none when there is no file. Only a
// regular file of the user's own of at most kMaxSettingsFileSize bytes is
// read: a FIFO, a device or anything else that a symlink may name is refused
// without waiting on it.
std::optional<QByteArray> readSettingsBytes(const QString& path) {
  std::string bytes;
  const platform::FileRead read = platform::readOwnFile(nativePath(path), bytes, kReadRules);
  switch (read.outcome) {
    case platform::ReadOutcome::kMissing:
      return std::nullopt;
    case platform::ReadOutcome::kRefused:
      refuse(path, read.reason);
    case platform::ReadOutcome::kRead:
      break;
  }
  return QByteArray::fromStdString(bytes);
}

}  // namespace

nlohmann::ordered_json JsonFileSettingsBackend::load() {
  const SettingsFolderFinder& findFolder = settingsFolderFinder();
  if (!findFolder) {
    throw SettingsLoadError("No settings folder backend is registered, so there is no settings file to read.");
  }
  fileMap_ = nlohmann::ordered_json::object();
  const std::optional<QString> folder = findFolder();
  if (!folder) {
    return fileMap_;
  }
  const QString path = QDir(*folder).filePath(QString::fromUtf8(kSettingsFileName));
  platform::removeStaleTemporaries(nativePath(path));
  const std::optional<QByteArray> bytes = readSettingsBytes(path);
  if (!bytes) {
    return fileMap_;
  }
  nlohmann::ordered_json parsed;
  try {
    parsed = readSettingsFile(*bytes);
  } catch (const SettingsLoadError& error) {
    // The reason may quote the file (a member's name).
    throw SettingsLoadError("Cannot use the settings file " + shownPath(path) + ": " +
                            platform::printableText(error.what()) + ".");
  }
  fileMap_ = std::move(parsed);
  return fileMap_;
}

bool JsonFileSettingsBackend::setMember(const std::string& name, nlohmann::ordered_json value) {
  fileMap_[name] = std::move(value);  // a new name goes to the end
  return writeFile();
}

bool JsonFileSettingsBackend::removeMember(const std::string& name) {
  fileMap_.erase(name);
  return writeFile();
}

bool JsonFileSettingsBackend::writeFile() const {
  try {
    // The folder is looked up again, which makes it anew when it has gone
    // since the load.
    const SettingsFolderFinder& findFolder = settingsFolderFinder();
    const std::optional<QString> folder = findFolder ? findFolder() : std::nullopt;
    if (!folder) {
      printLine("Unable to determine where to write preferences.");
      return false;
    }
    if (!QFileInfo(*folder).isDir()) {
      throw std::runtime_error("Cannot create the folder " + shownPath(*folder));
    }
    const QString path = QDir(*folder).filePath(QString::fromUtf8(kSettingsFileName));
    // Compact UTF-8, no newline. Never more than the next load would take:
    // a file that grew past it would lose every stored choice.
    const platform::FileWrite written = platform::replaceOwnFile(nativePath(path), fileMap_.dump(), kWriteRules);
    if (!written.written) throw std::runtime_error("Cannot write " + shownPath(path) + ": " + written.reason);
    return true;
  } catch (const std::exception& error) {
    printLine(std::string("Error saving preferences to disk: ") + error.what());
  } catch (...) {
    printLine("Error saving preferences to disk: unknown error");
  }
  return false;
}

}  // namespace skyquill
