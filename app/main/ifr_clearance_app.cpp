#include "main/ifr_clearance_app.h"

#include "core/detached_task.h"
#include "settings/settings_store.h"

#include <QPointer>

#include <chrono>

namespace skyquill {
namespace {

// Quiet time after a toggle before the flag is written: longer than the gap
// between two clicks of a pilot clicking on and on.
constexpr std::chrono::milliseconds kSaveDelay{400};

}  // namespace

IFRClearanceAppState::IFRClearanceAppState(QObject* parent)
    : QObject(parent), context_(new ScreenContext([this] { _toggleDarkMode(); }, this)) {
  saveAfterToggles_.setSingleShot(true);
  saveAfterToggles_.setInterval(kSaveDelay);
  connect(&saveAfterToggles_, &QTimer::timeout, this, [this] { startDetached(_saveDarkModeSetting(_darkMode)); });
}

IFRClearanceAppState::~IFRClearanceAppState() {
  // With the store loaded the write finishes before this returns.
  if (saveAfterToggles_.isActive()) startDetached(_saveDarkModeSetting(_darkMode));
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
  saveAfterToggles_.start();
}

QCoro::Task<> IFRClearanceAppState::_saveDarkModeSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(QStringLiteral("isDarkMode"), value);
}

void IFRClearanceAppState::setDarkMode(bool dark) {
  if (dark == _darkMode) return;
  _darkMode = dark;
  Q_EMIT darkModeChanged();
  context_->setDarkMode(dark);
}

}  // namespace skyquill
