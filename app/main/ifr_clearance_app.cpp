#include "main/ifr_clearance_app.h"

#include "core/detached_task.h"
#include "settings/settings_backends.h"
#include "settings/settings_store.h"

#include <QPointer>

#include <string>

namespace skyquill {
namespace {

// The stored flag, read from the settings file at once: the first frame is
// drawn in the stored theme, never in the light one first. The store's own
// load follows as usual and reports what is wrong with the file; a file it
// refuses (not a regular file, too large, not JSON) gives false here too.
bool storedDarkModeNow() {
  try {
    const SettingsBackendFactory& makeBackend = settingsBackendFactory();
    if (!makeBackend) return false;
    const nlohmann::ordered_json fileMap = makeBackend()->load();
    const auto found = fileMap.find(std::string(keyPrefix) + "isDarkMode");
    return found != fileMap.end() && found->is_boolean() && found->get<bool>();
  } catch (...) {
    return false;
  }
}

}  // namespace

IFRClearanceAppState::IFRClearanceAppState(QObject* parent)
    : QObject(parent),
      _darkMode(storedDarkModeNow()),
      context_(new ScreenContext([this] { _toggleDarkMode(); }, this)) {
  context_->setDarkMode(_darkMode);
}

void IFRClearanceAppState::componentComplete() { startDetached(_loadDarkModeSetting()); }

QCoro::Task<> IFRClearanceAppState::_loadDarkModeSetting() {
  QPointer<IFRClearanceAppState> self(this);
  SettingsStore* store = co_await SettingsStore::shared();
  if (!self) co_return;
  setDarkMode(store->boolValue(QStringLiteral("isDarkMode")).value_or(false));
}

void IFRClearanceAppState::_toggleDarkMode() {
  setDarkMode(!_darkMode);
  startDetached(_saveDarkModeSetting(_darkMode));
}

QCoro::Task<> IFRClearanceAppState::_saveDarkModeSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(QStringLiteral("isDarkMode"), value);
}

void IFRClearanceAppState::setDarkMode(bool dark) {
  if (dark == _darkMode) return;
  _darkMode = dark;
  // The root pictures the window before anything on it changes.
  Q_EMIT darkModeChanged();
  context_->setDarkMode(dark);
}

}  // namespace skyquill
