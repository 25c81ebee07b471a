/*
 * Runs the expected-clearance screen: it remembers the SimBrief ID and imports a flight plan into
 * the entry fields. The slow work sits in coroutines started detached, so the screen can be
 * destroyed while one is suspended. For that reason they hold a QPointer to the state and test it
 * after a wait before touching members again. The saveSimbriefId_ flag decides whether the ID is
 * stored or erased.
 */
#include "screens/expectation_input_page.h"

#include "core/detached_task.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "simbrief/flight_plan_reading.h"
#include "simbrief/flight_plan_request.h"

#include <exception>

namespace skyquill {

ExpectationInputPageState::ExpectationInputPageState(QObject* parent)
    : ClearanceEntryState(parent),
      simbriefId_(new TextHolder(this)),
      clearanceLimitFocus_(new FocusHolder(this)),
      routeFocus_(new FocusHolder(this)),
      altitudeFocus_(new FocusHolder(this)),
      frequencyFocus_(new FocusHolder(this)),
      spareFocus_(new FocusHolder(this)) {}

void ExpectationInputPageState::componentComplete() { startDetached(_loadSavedSimbriefId()); }

Clearance ExpectationInputPageState::clearance() const { return textsAsClearance(); }

// The flag is set before the task starts, because the task reads the flag rather than taking a
// parameter. Writing the same value again emits no signal but still stores or erases.
void ExpectationInputPageState::setSaveSimbriefId(bool save) {
  assignSaveSimbriefId(save);
  startDetached(_saveSimbriefIdToPrefs());
}

void ExpectationInputPageState::importFlightPlan() { startDetached(_fetchSimbriefData()); }

QCoro::Task<> ExpectationInputPageState::_fetchSimbriefData() {
  constexpr int kMessageDurationMs = 4000;
  QPointer<ExpectationInputPageState> self(this);
  try {
    // Stored before the request goes out, whatever its outcome.
    if (saveSimbriefId_) {
      // An exception while storing lands in the catch below, so no request goes out in that case.
      co_await _saveSimbriefIdToPrefs();
      if (!self) co_return;
    }
    const std::optional<HttpReply> response = co_await simbrief::fetchFlightPlan(simbriefId_->text());
    if (!self) co_return;
    // No response: a later press took this one's place.
    if (!response || response->status != 200) co_return;
    // Both values are read before any field changes, so a failure changes none.
    const simbrief::FlightPlanEntries entries = simbrief::readFlightPlan(response->body, response->contentType);
    // Altitude and frequency are emptied so that old entries do not stand beside the new route;
    // the squawk keeps its text.
    clearanceLimit()->setText(entries.clearanceLimit);
    route()->setText(entries.route);
    altitude()->setText(QString());
    frequency()->setText(QString());
    Q_EMIT messagePosted(QStringLiteral("SimBrief Daten erfolgreich geladen"), kMessageDurationMs);
  } catch (const std::exception& error) {
    // The exception may arrive after a wait during which the screen was destroyed; then there is
    // nobody to tell.
    if (self)
      Q_EMIT self->messagePosted(
          QStringLiteral("Fehler beim Laden der SimBrief Daten: ") + QString::fromUtf8(error.what()),
          kMessageDurationMs);
  }
}

// A stored ID also means the box was ticked, so finding one ticks it again. Without one, both the
// field and the box stay as they are.
QCoro::Task<> ExpectationInputPageState::_loadSavedSimbriefId() {
  QPointer<ExpectationInputPageState> self(this);
  SettingsStore* store = co_await SettingsStore::shared();
  if (!self) co_return;
  const std::optional<QString> saved = store->stringValue(kSimbriefIdKey);
  if (!saved) co_return;
  simbriefId_->setText(*saved);
  // Not setSaveSimbriefId, which would start a task to store the ID just read.
  assignSaveSimbriefId(true);
}

// If the box is ticked and unticked before the store is ready, both tasks find the flag false when
// they resume, and both erase.
QCoro::Task<> ExpectationInputPageState::_saveSimbriefIdToPrefs() {
  QPointer<ExpectationInputPageState> self(this);
  SettingsStore* store = co_await SettingsStore::shared();
  if (!self) co_return;
  // Read now, not when the box was clicked: each click acts on its own moment.
  if (saveSimbriefId_) {
    co_await store->putString(kSimbriefIdKey, simbriefId_->text());
  } else {
    co_await store->erase(kSimbriefIdKey);
  }
}

// Changes the flag and tells bindings, without touching the store; callers that want the ID stored
// or erased start that themselves.
void ExpectationInputPageState::assignSaveSimbriefId(bool save) {
  if (save == saveSimbriefId_) return;
  saveSimbriefId_ = save;
  Q_EMIT saveSimbriefIdChanged();
}

}  // namespace skyquill
