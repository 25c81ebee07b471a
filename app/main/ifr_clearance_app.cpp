#include "main/ifr_clearance_app.h"

#include "core/detached_task.h"
#include "main/main.h"
#include "settings/settings_store.h"

#include <QPointer>

namespace skyquill {

IFRClearanceAppState::IFRClearanceAppState(QObject* parent)
    : QObject(parent),
      context_(new ScreenContext([this] { _toggleDarkMode(); }, [this] { _toggleKeepOnTop(); }, this)) {}

void IFRClearanceAppState::componentComplete() {
  startDetached(_loadDarkModeSetting());
  startDetached(_loadKeepOnTopSetting());
}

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

namespace {
const QString kKeepOnTopKey = QStringLiteral("keepOnTop");
}  // namespace

// Like the theme, in force as soon as the store has loaded, right after the
// first frame.
QCoro::Task<> IFRClearanceAppState::_loadKeepOnTopSetting() {
  QPointer<IFRClearanceAppState> self(this);
  SettingsStore* store = co_await SettingsStore::shared();
  if (!self) co_return;
  setKeepOnTop(store->boolValue(kKeepOnTopKey).value_or(false));
}

void IFRClearanceAppState::_toggleKeepOnTop() {
  setKeepOnTop(!_keepOnTop);
  startDetached(_saveKeepOnTopSetting(_keepOnTop));
}

QCoro::Task<> IFRClearanceAppState::_saveKeepOnTopSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(kKeepOnTopKey, value);
}

void IFRClearanceAppState::setKeepOnTop(bool keep) {
  if (keep == _keepOnTop) return;
  _keepOnTop = keep;
  keepWindowAbove(keep);
  Q_EMIT keepOnTopChanged();
  context_->setKeepOnTop(keep);
}

}  // namespace skyquill
