/*
 * Keeps two process-wide hooks, one that finds the settings folder and one that makes the
 * file-backed store, and fills them with the platform's own. A settings load reads both, so
 * registration has to run before the first load.
 */
#include "settings/settings_backends.h"

#include "settings/settings_file.h"

#include "platform/user_folders.h"

#include <QFile>

#include <exception>
#include <iostream>

namespace skyquill {
namespace {

// Built on first use, so a registration that runs before main still finds a constructed object. It
// starts empty, which is how a reader tells that nothing was registered.
SettingsFolderFinder& folderFinder() {
  static SettingsFolderFinder finder;
  return finder;
}

SettingsBackendFactory& backendFactory() {
  static SettingsBackendFactory factory;
  return factory;
}

}  // namespace

void setSettingsFolderFinder(SettingsFolderFinder finder) { folderFinder() = std::move(finder); }

const SettingsFolderFinder& settingsFolderFinder() { return folderFinder(); }

void setSettingsBackendFactory(SettingsBackendFactory factory) { backendFactory() = std::move(factory); }

const SettingsBackendFactory& settingsBackendFactory() { return backendFactory(); }

std::optional<QString> platformSettingsFolder() {
  const std::optional<std::filesystem::path> folder = platform::settingsFolder();
  if (!folder) return std::nullopt;
#ifdef Q_OS_WIN
  return QString::fromStdWString(folder->wstring());
#else
  // decodeName is the counterpart of the encodeName that the file backend applies to the path
  // later, so both directions use the same encoding.
  return QFile::decodeName(folder->c_str());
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
      // Only a registration that threw reaches the report below.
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
