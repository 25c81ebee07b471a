#include "settings/settings_backends.h"

#include "settings/settings_file.h"

#include <QtGlobal>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "settings/windows/windows_settings_folder.h"
#else
#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

#include <exception>
#include <iostream>

namespace skyquill {
namespace {

SettingsFolderFinder& folderFinder() {
  static SettingsFolderFinder finder;
  return finder;
}

SettingsBackendFactory& backendFactory() {
  static SettingsBackendFactory factory;
  return factory;
}

#ifndef Q_OS_WIN
// The program's file name without its extension.
QString productFolderName() {
  const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                       : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return QFileInfo(program).completeBaseName();
}
#endif

}  // namespace

void setSettingsFolderFinder(SettingsFolderFinder finder) { folderFinder() = std::move(finder); }

const SettingsFolderFinder& settingsFolderFinder() { return folderFinder(); }

void setSettingsBackendFactory(SettingsBackendFactory factory) { backendFactory() = std::move(factory); }

const SettingsBackendFactory& settingsBackendFactory() { return backendFactory(); }

#ifndef Q_OS_WIN
std::optional<QString> homeFolder() {
  const QString fromEnvironment = qEnvironmentVariable("HOME");
  if (QDir::isAbsolutePath(fromEnvironment)) {
    return fromEnvironment;
  }
  // Without HOME, Qt's home path is the root folder, and the settings would
  // land in /.config.
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  const QString fromDatabase = QFile::decodeName(found->pw_dir);
  if (!QDir::isAbsolutePath(fromDatabase)) {
    return std::nullopt;
  }
  return fromDatabase;
}
#endif

std::optional<QString> platformSettingsFolder() {
#ifdef Q_OS_WIN
  // The lookup makes the folder (the Windows host keeps its window record
  // there too).
  const std::optional<std::wstring> found = findWindowsSettingsFolder();
  if (!found) {
    return std::nullopt;
  }
  return QString::fromStdWString(*found);
#else
  // XDG_CONFIG_HOME counts only as an absolute path; else ~/.config. No
  // company level here.
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(base)) {
    const std::optional<QString> home = homeFolder();
    if (!home) {
      return std::nullopt;  // nowhere to keep settings: nothing is stored
    }
    base = QDir(*home).filePath(QStringLiteral(".config"));
  }
  const QString product = productFolderName();
  if (product.isEmpty()) {
    return std::nullopt;
  }
  const QString folder = QDir(base).filePath(product);
  // Made on the first load even if nothing is ever written. When it can't be
  // made, the load reads no file and the first write reports the failure.
  if (!QFileInfo(folder).isDir()) {
    QDir().mkpath(folder);
  }
  return folder;
#endif
}

void registerSettingsFolderBackend() { setSettingsFolderFinder(&platformSettingsFolder); }

void registerSettingsFileBackend() {
  setSettingsBackendFactory([] { return std::make_unique<JsonFileSettingsBackend>(); });
}

void registerBackendsGuarded(std::initializer_list<BackendRegistration> registrations) {
  for (const BackendRegistration& registration : registrations) {
    std::string error;
    try {
      registration.registerBackend();
      continue;
    } catch (const std::exception& thrown) {
      error = thrown.what();
    } catch (...) {
      error = "unknown error";
    }
    std::cout << "Registering the " << registration.name << " backend failed: " << error
              << ". The application may not function as expected until that backend is removed." << std::endl;
  }
}

void registerPlatformBackends() {
  registerBackendsGuarded({
      {"settings folder", &registerSettingsFolderBackend},
      {"settings file", &registerSettingsFileBackend},
  });
}

}  // namespace skyquill
