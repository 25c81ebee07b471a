#include "main/ifr_clearance_app.h"

#include "core/detached_task.h"
#include "main/application_start.h"
#include "settings/settings_backends.h"
#include "settings/settings_store.h"

#include <QPointer>

#include <chrono>
#include <string>

namespace skyquill {
namespace {

// The stored choices, read from the settings file at once: the first frame
// is drawn in the stored theme, never in the light one first, and the window
// is kept on top from its first showing. The store's own load follows as
// usual and reports what is wrong with the file; a file it refuses (not a
// regular file, too large, not JSON) gives the defaults here too.
struct StoredChoices {
  bool darkMode = false;
  bool keepOnTop = false;
};

StoredChoices storedChoicesNow() {
  StoredChoices choices;
  try {
    const SettingsBackendFactory& makeBackend = settingsBackendFactory();
    if (!makeBackend) return choices;
    const nlohmann::ordered_json fileMap = makeBackend()->load();
    auto flag = [&](const char* key) {
      const auto found = fileMap.find(std::string(keyPrefix) + key);
      return found != fileMap.end() && found->is_boolean() && found->get<bool>();
    };
    choices.darkMode = flag("isDarkMode");
    choices.keepOnTop = flag("keepOnTop");
  } catch (...) {
  }
  return choices;
}

// Quiet time after a toggle before the flag is written: longer than the gap
// between two clicks of a pilot clicking on and on.
constexpr std::chrono::milliseconds kSaveDelay{400};

const QString kKeepOnTopKey = QStringLiteral("keepOnTop");

}  // namespace

IFRClearanceAppState::IFRClearanceAppState(QObject* parent)
    : QObject(parent),
      context_(new ScreenContext([this] { _toggleDarkMode(); }, [this] { _toggleKeepOnTop(); }, this)) {
  const StoredChoices stored = storedChoicesNow();
  context_->setDarkMode(stored.darkMode);
  setKeepOnTop(stored.keepOnTop);
  saveAfterToggles_.setSingleShot(true);
  saveAfterToggles_.setInterval(kSaveDelay);
  connect(&saveAfterToggles_, &QTimer::timeout, this, [this] { startDetached(_saveDarkModeSetting(darkMode())); });
}

IFRClearanceAppState::~IFRClearanceAppState() {
  // With the store loaded the write finishes before this returns.
  if (saveAfterToggles_.isActive()) startDetached(_saveDarkModeSetting(darkMode()));
}

void IFRClearanceAppState::componentComplete() { startDetached(_loadDarkModeSetting()); }

QCoro::Task<> IFRClearanceAppState::_loadDarkModeSetting() {
  QPointer<IFRClearanceAppState> self(this);
  SettingsStore* store = co_await SettingsStore::shared();
  if (!self) co_return;
  context_->setDarkMode(store->boolValue(QStringLiteral("isDarkMode")).value_or(false));
  // The keep-on-top choice comes with the same load: a file the store
  // refuses is reported once, not once for each choice.
  setKeepOnTop(store->boolValue(kKeepOnTopKey).value_or(false));
}

void IFRClearanceAppState::_toggleDarkMode() {
  context_->setDarkMode(!darkMode());
  saveAfterToggles_.start();
}

QCoro::Task<> IFRClearanceAppState::_saveDarkModeSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(QStringLiteral("isDarkMode"), value);
}

void IFRClearanceAppState::_toggleKeepOnTop() {
  setKeepOnTop(!keepOnTop());
  startDetached(_saveKeepOnTopSetting(keepOnTop()));
}

QCoro::Task<> IFRClearanceAppState::_saveKeepOnTopSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(kKeepOnTopKey, value);
}

void IFRClearanceAppState::setKeepOnTop(bool keep) {
  if (keep == keepOnTop()) return;
  keepWindowAbove(keep);
  context_->setKeepOnTop(keep);
}

}  // namespace skyquill
