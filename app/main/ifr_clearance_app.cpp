#include "main/ifr_clearance_app.h"

#include "core/detached_task.h"
#include "main/global_shortcut.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <exception>

namespace skyquill {
namespace {

// Quiet time after a toggle before the flag is written: longer than the gap
// between two clicks of a pilot clicking on and on.
constexpr std::chrono::milliseconds kSaveDelay{400};
// Long enough to read twice.
constexpr int kShortcutTakenMessageMs = 8000;

// A value of another kind leaves its choice at the default, with a line; the
// other choice still loads.
bool storedFlag(const SettingsStore& store, QLatin1String key) {
  try {
    return store.boolValue(key).value_or(false);
  } catch (const SettingsTypeError& error) {
    reportUnhandledError(error.what());
    return false;
  }
}

}  // namespace

IFRClearanceAppState::IFRClearanceAppState(QObject* parent)
    : QObject(parent),
      context_(new ScreenContext([this] { _toggleDarkMode(); }, [this] { _toggleKeepOnTop(); }, this)) {
  saveAfterToggles_.setSingleShot(true);
  saveAfterToggles_.setInterval(kSaveDelay);
  connect(&saveAfterToggles_, &QTimer::timeout, this, [this] { startDetached(_saveDarkModeSetting(darkMode())); });
  saveZoom_.setSingleShot(true);
  saveZoom_.setInterval(kSaveDelay);
  connect(&saveZoom_, &QTimer::timeout, this, [this] { startDetached(_saveTextZoomSetting(textZoom_)); });
  connect(context_, &ScreenContext::darkModeChanged, this, &IFRClearanceAppState::firstLookKeyChanged);
  connect(context_, &ScreenContext::keepOnTopChanged, this, &IFRClearanceAppState::firstLookKeyChanged);
  loadStoredChoices();
}

IFRClearanceAppState::~IFRClearanceAppState() {
  // With the store loaded the write finishes before this returns.
  if (saveAfterToggles_.isActive()) startDetached(_saveDarkModeSetting(darkMode()));
  if (saveZoom_.isActive()) startDetached(_saveTextZoomSetting(textZoom_));
}

void IFRClearanceAppState::loadStoredChoices() {
  // The stored choices are read at once, before the root's first build: the
  // first frame is drawn in the stored theme, never in the light one first,
  // and the window is kept on top from its first showing. Only while the
  // store loads in the background (a second root in one process) are they
  // taken from that load instead.
  try {
    if (SettingsStore* store = SettingsStore::sharedNow()) {
      takeStoredChoices(*store);
      return;
    }
  } catch (const std::exception& error) {
    // A file the store refuses is reported once, not once for each choice.
    // The run goes on with the defaults, which is what every screen shows.
    reportUnhandledError(error.what());
    globalShortcut_ = kDefaultGlobalShortcut;
    choicesKnown_ = true;
    return;
  }
  startDetached(_loadStoredChoices());
}

QCoro::Task<> IFRClearanceAppState::_loadStoredChoices() {
  QPointer<IFRClearanceAppState> self(this);
  SettingsStore* store = co_await SettingsStore::shared();
  if (self) takeStoredChoices(*store);
}

void IFRClearanceAppState::takeStoredChoices(const SettingsStore& store) {
  context_->setDarkMode(storedFlag(store, kDarkModeKey));
  context_->setKeepOnTop(storedFlag(store, kKeepOnTopKey));
  try {
    storedPilotText_ = store.stringValue(kSimbriefIdKey).has_value();
  } catch (const SettingsTypeError&) {
    storedPilotText_ = true;  // whatever the screen makes of it
  }
  takeStoredShortcut(store);
  takeStoredZoom(store);
  choicesKnown_ = true;
  Q_EMIT firstLookKeyChanged();
}

void IFRClearanceAppState::takeStoredShortcut(const SettingsStore& store) {
  std::optional<QString> stored;
  bool unreadable = false;
  try {
    stored = store.stringValue(kGlobalShortcutKey);
  } catch (const SettingsTypeError& error) {
    reportUnhandledError(error.what());
  }
  const QString shortcut = chosenGlobalShortcut(stored, &unreadable);
  if (unreadable)
    reportUnhandledError(QStringLiteral("the settings name no shortcut Skyquill knows under \"%1\": %2")
                             .arg(kGlobalShortcutKey, *stored)
                             .toStdString());
  if (shortcut == globalShortcut_) return;
  globalShortcut_ = shortcut;
  Q_EMIT globalShortcutChanged();
}

const std::vector<int>& IFRClearanceAppState::textZoomSteps() {
  static const std::vector<int> steps{100, 110, 125, 150, 175, 200};
  return steps;
}

void IFRClearanceAppState::takeStoredZoom(const SettingsStore& store) {
  std::optional<QString> stored;
  try {
    stored = store.stringValue(kTextZoomKey);
  } catch (const SettingsTypeError& error) {
    reportUnhandledError(error.what());
  }
  bool number = false;
  const int percent = stored ? stored->trimmed().toInt(&number) : 100;
  // A zoom between the steps is kept as it is; one outside them is brought
  // within.
  setTextZoom(number || !stored ? std::clamp(percent, textZoomSteps().front(), textZoomSteps().back()) : 100);
}

void IFRClearanceAppState::setTextZoom(int percent) {
  if (percent == textZoom_) return;
  textZoom_ = percent;
  Q_EMIT textZoomChanged();
}

void IFRClearanceAppState::_zoomIn() {
  const std::vector<int>& steps = textZoomSteps();
  const auto next = std::upper_bound(steps.begin(), steps.end(), textZoom_);
  if (next == steps.end()) return;
  setTextZoom(*next);
  saveZoom_.start();
}

void IFRClearanceAppState::_zoomOut() {
  const std::vector<int>& steps = textZoomSteps();
  const auto next = std::lower_bound(steps.begin(), steps.end(), textZoom_);
  if (next == steps.begin()) return;
  setTextZoom(*std::prev(next));
  saveZoom_.start();
}

void IFRClearanceAppState::_resetZoom() {
  if (textZoom_ == textZoomSteps().front()) return;
  setTextZoom(textZoomSteps().front());
  saveZoom_.start();
}

QCoro::Task<> IFRClearanceAppState::_saveTextZoomSetting(int percent) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putString(kTextZoomKey, QString::number(percent));
}

void IFRClearanceAppState::_focusFirstEmptyField(QQuickItem* screen) { focusFirstEmptyField(screen); }

void IFRClearanceAppState::_reportShortcutTaken() {
  if (shortcutTakenReported_) return;
  shortcutTakenReported_ = true;
  context_->showMessage(QStringLiteral("Another program already uses %1, so it does not bring Skyquill forward. "
                                       "Another shortcut can be set in the settings file.")
                            .arg(globalShortcut_),
                        kShortcutTakenMessageMs);
}

QString IFRClearanceAppState::firstLookKey() const {
  if (!choicesKnown_ || storedPilotText_) return {};
  return QLatin1String(darkMode() ? "dark" : "light") + QLatin1String(keepOnTop() ? " pinned" : "");
}

void IFRClearanceAppState::_toggleDarkMode() {
  context_->setDarkMode(!darkMode());
  saveAfterToggles_.start();
}

QCoro::Task<> IFRClearanceAppState::_saveDarkModeSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(kDarkModeKey, value);
}

void IFRClearanceAppState::_toggleKeepOnTop() {
  context_->setKeepOnTop(!keepOnTop());
  startDetached(_saveKeepOnTopSetting(keepOnTop()));
}

QCoro::Task<> IFRClearanceAppState::_saveKeepOnTopSetting(bool value) {
  SettingsStore* store = co_await SettingsStore::shared();
  co_await store->putBool(kKeepOnTopKey, value);
}

}  // namespace skyquill
