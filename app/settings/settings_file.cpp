#include "settings/settings_file.h"

#include "settings/settings_file_reading.h"
#include "settings/settings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

// A path for a message line: whole when short, else its start and its end
// (the file and its folder) around an ellipsis, so that the line stays one
// or two lines on screen and still says which file it is.
std::string shownPath(const QString& path) {
  constexpr qsizetype maxChars = 40;
  if (path.size() <= maxChars) return text(path);
  const QString native = QDir::toNativeSeparators(path);
  const QChar separator = QDir::separator();
  const qsizetype fileStart = native.lastIndexOf(separator);
  const qsizetype folderStart = fileStart > 0 ? native.lastIndexOf(separator, fileStart - 1) : -1;
  QString end = native.mid(folderStart >= 0 ? folderStart : fileStart);
  if (end.size() > maxChars - 10) end = native.right(maxChars - 10);
  return text(native.left(maxChars - 1 - end.size()) + QChar(0x2026) + end);
}

void printLine(const std::string& line) { std::cout << line << std::endl; }

[[noreturn]] void refuse(const QString& path, const std::string& reason) {
  throw SettingsLoadError("Cannot use the settings file " + shownPath(path) + ": " + reason + ".");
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

// The store's own temporaries: the settings file's name, a marker and a
// random part that no person would type. A write killed between creating
// and renaming one leaves it behind; nothing else in the folder is ever
// taken for one of them.
constexpr char temporaryMarker[] = ".~skyquill-write-";
constexpr char temporarySuffix[] = ".tmp";

QString newTemporaryName() {
  return QString::fromUtf8(settingsFileName) + QLatin1String(temporaryMarker) +
         QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')) +
         QLatin1String(temporarySuffix);
}

bool isStoreTemporaryName(const QString& name) {
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(QString::fromUtf8(settingsFileName) + QLatin1String(temporaryMarker)) +
      QStringLiteral("[0-9a-f]{16}") + QRegularExpression::escape(QLatin1String(temporarySuffix))));
  return pattern.match(name).hasMatch();
}

// Removes the store's own temporaries that no write can still be using. A
// write takes milliseconds, so one untouched for a minute belongs to a write
// that was killed; a younger one may be another run's write in progress.
void removeStaleTemporaries(const QString& folder) {
  constexpr qint64 staleAfterSeconds = 60;
  const QDateTime now = QDateTime::currentDateTime();
  const QString filter = QString::fromUtf8(settingsFileName) + QLatin1String(temporaryMarker) + u'*';
  for (const QFileInfo& entry : QDir(folder).entryInfoList({filter}, QDir::Files | QDir::Hidden | QDir::System)) {
    if (entry.isSymLink() || !entry.isFile() || !isStoreTemporaryName(entry.fileName())) {
      continue;
    }
#ifdef Q_OS_UNIX
    // A temporary has one name; a file with more is someone's hard link.
    struct stat status {};
    if (::lstat(QFile::encodeName(entry.filePath()).constData(), &status) != 0 || status.st_nlink != 1) {
      continue;
    }
#endif
    const QDateTime modified = entry.lastModified();
    if (std::abs(modified.secsTo(now)) > staleAfterSeconds) {
      QFile::remove(entry.filePath());
    }
  }
}

[[noreturn]] void failWrite(const std::string& what, const QString& path) {
  throw std::runtime_error(what + " " + shownPath(path) + ": " + text(qt_error_string(-1)));
}

#ifdef Q_OS_WIN
[[noreturn]] void failWindowsWrite(const std::string& what, const QString& path) {
  throw std::runtime_error(what + " " + shownPath(path) + ": " + text(qt_error_string(int(::GetLastError()))));
}
#endif

// Writes `content` to a new temporary beside `target` and renames it over
// `target` in one step, so that a kill at any moment leaves either the old
// file or the new one, never a torn one. The temporary is flushed to the disk
// before the rename.
void replaceFile(const QString& target, const std::string& content) {
  const QString temporary = QDir(QFileInfo(target).path()).filePath(newTemporaryName());
#ifdef Q_OS_WIN
  const std::wstring temporaryName = QDir::toNativeSeparators(temporary).toStdWString();
  const std::wstring targetName = QDir::toNativeSeparators(target).toStdWString();
  const HANDLE file =
      ::CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWindowsWrite("Cannot create", temporary);
  DWORD written = 0;
  const bool ok = ::WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
                  written == content.size() && ::FlushFileBuffers(file);
  const DWORD writeError = ::GetLastError();
  ::CloseHandle(file);
  if (!ok) {
    ::DeleteFileW(temporaryName.c_str());
    ::SetLastError(writeError);
    failWindowsWrite("Cannot write", temporary);
  }
  if (!::MoveFileExW(temporaryName.c_str(), targetName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD renameError = ::GetLastError();
    ::DeleteFileW(temporaryName.c_str());
    ::SetLastError(renameError);
    failWindowsWrite("Cannot replace", target);
  }
#else
  const QByteArray temporaryName = QFile::encodeName(temporary);
  const QByteArray targetName = QFile::encodeName(target);
  // The file keeps the permissions it had; a new one gets the usual ones.
  struct stat existing {};
  const bool exists = ::stat(targetName.constData(), &existing) == 0;
  const int descriptor =
      ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
  if (descriptor < 0) failWrite("Cannot create", temporary);
  bool ok = !exists || ::fchmod(descriptor, existing.st_mode & 07777) == 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(descriptor, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    done += ok ? std::size_t(n) : 0;
  }
  ok = ok && ::fsync(descriptor) == 0;
  const int writeError = errno;
  ok = ::close(descriptor) == 0 && ok;
  if (!ok) {
    ::unlink(temporaryName.constData());
    errno = writeError;
    failWrite("Cannot write", temporary);
  }
  if (::rename(temporaryName.constData(), targetName.constData()) != 0) {
    const int renameError = errno;
    ::unlink(temporaryName.constData());
    errno = renameError;
    failWrite("Cannot replace", target);
  }
#endif
}

// Where a write lands: the settings path, or the file that a symlink there
// names, so that a linked settings file is updated rather than replaced by a
// plain copy.
QString writeTarget(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink()) {
    const QString linked = info.canonicalFilePath();
    if (!linked.isEmpty()) return linked;
  }
  return path;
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
  removeStaleTemporaries(*folder);
  const QString path = QDir(*folder).filePath(QString::fromUtf8(settingsFileName));
  const std::optional<QByteArray> bytes = readSettingsBytes(path);
  if (!bytes) {
    return fileMap_;
  }
  nlohmann::ordered_json parsed;
  try {
    parsed = readSettingsFile(*bytes);
  } catch (const SettingsLoadError& error) {
    throw SettingsLoadError("Cannot use the settings file " + shownPath(path) + ": " + error.what() + ".");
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
    removeStaleTemporaries(*folder);

    const QString target = writeTarget(QDir(*folder).filePath(QString::fromUtf8(settingsFileName)));
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable()) {
      throw std::runtime_error("The file " + shownPath(target) + " is not writable");
    }
    replaceFile(target, fileMap_.dump());  // compact UTF-8, no newline
    return true;
  } catch (const std::exception& error) {
    printLine(std::string("Error saving preferences to disk: ") + error.what());
  } catch (...) {
    printLine("Error saving preferences to disk: unknown error");
  }
  return false;
}

}  // namespace skyquill
