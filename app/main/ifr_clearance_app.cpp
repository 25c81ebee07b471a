#include "main/ifr_clearance_app.h"

#include "core/detached_task.h"
#include "settings/settings_store.h"

#include <QPointer>

namespace skyquill {

IFRClearanceAppState::IFRClearanceAppState(QObject* parent)
    : QObject(parent), context_(new ScreenContext([this] { _toggleDarkMode(); }, this)) {}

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
