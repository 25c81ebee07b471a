#include "screens/draft_keeper.h"

#include "settings/settings_backends.h"

#include <QDateTime>

#include <exception>

namespace skyquill {
namespace {

// Half the second that a draft may lag behind the screen: the write itself,
// and a busy machine, take from the other half.
constexpr int kWriteDelayMs = 500;

Clearance entries(const ClearanceEntryState* state) {
  if (state == nullptr) return {};
  return Clearance{state->clearanceLimit()->text(), state->route()->text(), state->altitude()->text(),
                   state->squawk()->text(), state->frequency()->text()};
}

void fill(ClearanceEntryState* state, const Clearance& clearance) {
  state->clearanceLimit()->setText(clearance.clearanceLimit);
  state->route()->setText(clearance.route);
  state->altitude()->setText(clearance.altitude);
  state->squawk()->setText(clearance.squawk);
  state->frequency()->setText(clearance.frequency);
}

std::optional<QString> settingsFolder() {
  const SettingsFolderFinder& find = settingsFolderFinder();
  return find ? find() : std::nullopt;
}

}  // namespace

DraftKeeper::DraftKeeper(QObject* parent, FolderFinder folder, Clock clock)
    : QObject(parent),
      folder_(folder ? std::move(folder) : FolderFinder(&settingsFolder)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
  writeSoon_.setSingleShot(true);
  writeSoon_.setInterval(kWriteDelayMs);
  connect(&writeSoon_, &QTimer::timeout, this, &DraftKeeper::writePending);
  if (const std::optional<QString> folderPath = _folder()) offer_ = readDraftFile(*folderPath, clock_());
}

DraftKeeper::~DraftKeeper() {
  // The timer never fires once the window has gone: the edit it waits for
  // is written now, as the screens showed it before they went.
  if (writeSoon_.isActive() && !completed_ && latest_) _write(*latest_);
}

std::optional<QString> DraftKeeper::_folder() const {
  // Without a folder no draft is kept; the program works as before.
  try {
    return folder_();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString DraftKeeper::offerText() const {
  if (!offer_) return {};
  const QString time = QDateTime::fromMSecsSinceEpoch(offer_->savedAtMs).toString(QStringLiteral("HH:mm"));
  return QStringLiteral("Restore the clearance typed at ") + time;
}

void DraftKeeper::_watch(ClearanceEntryState* state) {
  for (TextHolder* holder :
       {state->clearanceLimit(), state->route(), state->altitude(), state->squawk(), state->frequency()})
    connect(holder, &TextHolder::textChanged, this, &DraftKeeper::_noteEdit);
  connect(state, &QObject::destroyed, this, &DraftKeeper::_noteChange);
}

void DraftKeeper::trackExpected(ClearanceEntryState* state) {
  if (state == nullptr) return;
  expected_ = state;
  listening_ = nullptr;
  completed_ = false;
  _watch(state);
  _noteEdit();
}

void DraftKeeper::trackListening(ClearanceEntryState* state) {
  if (state == nullptr) return;
  listening_ = state;
  _watch(state);
  if (pendingActual_) {
    fill(state, *pendingActual_);
    pendingActual_.reset();
  }
  _noteEdit();
}

void DraftKeeper::readbackCompleted() {
  completed_ = true;
  // A clearance read back since: the one on offer is history.
  if (offer_) {
    offer_.reset();
    Q_EMIT offerChanged();
  }
  writeSoon_.stop();
  if (const std::optional<QString> folderPath = _folder()) removeDraftFile(*folderPath);
  written_ = ClearanceDraft{};
}

void DraftKeeper::restoreOffer() {
  if (!offer_) return;
  const ClearanceDraft draft = *offer_;
  offer_.reset();
  Q_EMIT offerChanged();
  if (expected_) fill(expected_, draft.expected);
  if (!draft.listening) return;
  pendingActual_ = draft.actual;
  Q_EMIT listeningRestored();
}

void DraftKeeper::dismissOffer() {
  if (!offer_) return;
  offer_.reset();
  Q_EMIT offerChanged();
  // The file still holds the offered draft unless this run wrote its own.
  if (!written_)
    if (const std::optional<QString> folderPath = _folder()) removeDraftFile(*folderPath);
  written_ = written_.value_or(ClearanceDraft{});
}

ClearanceDraft DraftKeeper::snapshot() const {
  ClearanceDraft draft;
  draft.expected = entries(expected_);
  draft.listening = !listening_.isNull();
  draft.actual = entries(listening_);
  return draft;
}

void DraftKeeper::_noteChange() {
  if (!completed_ && !writeSoon_.isActive()) writeSoon_.start();
}

void DraftKeeper::_noteEdit() {
  if (!expected_.isNull()) latest_ = snapshot();
  _noteChange();
}

void DraftKeeper::writePending() {
  writeSoon_.stop();
  // No expected-clearance screen: the window is going with its screens (Home
  // replaces it only after a completed readback). The draft stays as it was.
  if (completed_ || expected_.isNull()) return;
  _write(snapshot());
}

void DraftKeeper::_write(const ClearanceDraft& draft) {
  const bool empty = !holdsEntries(draft);
  // Nothing changed since the last write (or, at the start, nothing typed
  // over the draft on offer): nothing to write.
  if (written_ ? draft == *written_ || (empty && !holdsEntries(*written_)) : empty) return;
  const std::optional<QString> folderPath = _folder();
  if (!folderPath) return;
  if (empty) {
    removeDraftFile(*folderPath);
    written_ = ClearanceDraft{};
    return;
  }
  ClearanceDraft stamped = draft;
  stamped.savedAtMs = clock_();
  if (writeDraftFile(*folderPath, stamped)) written_ = draft;
}

}  // namespace skyquill
