#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace skyquill {

// Finds the per-user folder that holds the settings file, creating it when
// it is missing. No value: there is no such folder on this machine. Throws
// when the lookup itself fails. Asked anew for the load and every write.
using SettingsFolderFinder = std::function<std::optional<QString>()>;

// The file-backed key-value store under SettingsStore. It owns the file map:
// every member of the file, prefixed or not, in the file's order.
class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;

  // Reads the file into the file map and returns it (a JSON object). Throws
  // when there is no folder finder or the file can't be used.
  virtual nlohmann::ordered_json load() = 0;

  // Sets (appending a new member) or removes one member of the file map,
  // then rewrites the whole file. False when the file wasn't written; the
  // reason has been printed to the console.
  virtual bool setMember(const std::string& name, nlohmann::ordered_json value) = 0;
  virtual bool removeMember(const std::string& name) = 0;
};

using SettingsBackendFactory = std::function<std::unique_ptr<SettingsBackend>()>;

// What the store runs on. Either may be empty (not registered); loading then
// fails. Registering again replaces the previous backend.
void setSettingsFolderFinder(SettingsFolderFinder finder);
const SettingsFolderFinder& settingsFolderFinder();
void setSettingsBackendFactory(SettingsBackendFactory factory);
const SettingsBackendFactory& settingsBackendFactory();

// This platform's folder (platform::settingsFolder): $XDG_CONFIG_HOME
// (default ~/.config) and the program's name on Linux, the roaming
// application-data lookup on Windows.
std::optional<QString> platformSettingsFolder();

// The platform backends, one registration each.
void registerSettingsFolderBackend();
void registerSettingsFileBackend();

struct BackendRegistration {
  const char* name;
  std::function<void()> registerBackend;
};

// Runs each registration under its own guard: one that throws prints a line
// naming the backend and the error, and the rest still run.
void registerBackendsGuarded(std::initializer_list<BackendRegistration> registrations);

// Registers the folder finder, then the file store. Call before the
// application's main.
void registerPlatformBackends();

}  // namespace skyquill
