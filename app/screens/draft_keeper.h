#pragma once

#include "screens/clearance_draft.h"
#include "screens/clearance_entry_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace skyquill {

// Keeps what is typed on the expected-clearance and listening screens in the
// draft file, and offers the draft that a killed run left behind. A change
// is written within half a second, and nothing is written while nothing
// changes. A completed readback, and fields all emptied (Home starts over
// with a fresh screen), leave no draft.
class DraftKeeper : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // A draft from an earlier run is waiting to be restored or dismissed.
  Q_PROPERTY(bool offered READ offered NOTIFY offerChanged)
  // "Restore the clearance typed at 14:32".
  Q_PROPERTY(QString offerText READ offerText NOTIFY offerChanged)

 public:
  // The folder to keep the draft in (none: no draft is kept), and the time
  // in milliseconds since the epoch.
  using FolderFinder = std::function<std::optional<QString>()>;
  using Clock = std::function<qint64()>;
  // Reads the draft that an earlier run left, to offer it.
  explicit DraftKeeper(QObject* parent, FolderFinder folder = {}, Clock clock = {});
  // A closed window keeps what was typed up to its last keystroke.
  ~DraftKeeper() override;

  bool offered() const { return offer_.has_value(); }
  QString offerText() const;

  // The screen whose entries are the expected clearance: the first one, and
  // each fresh one that Home makes.
  Q_INVOKABLE void trackExpected(skyquill::ClearanceEntryState* state);
  // The listening screen, while it is open. A restored draft's actual
  // entries go into it.
  Q_INVOKABLE void trackListening(skyquill::ClearanceEntryState* state);
  // The readback summary opened: the clearance is complete, and a draft
  // still on offer is offered no more.
  Q_INVOKABLE void readbackCompleted();

  // Puts the offered draft's expected entries into the tracked screen. A
  // draft taken on the listening screen then asks for it again
  // (listeningRestored), and its trackListening receives the actual entries.
  Q_INVOKABLE void restoreOffer();
  // The pilot does not want the offered draft: it goes.
  Q_INVOKABLE void dismissOffer();

  // What the screens show now.
  ClearanceDraft snapshot() const;
  // Writes a change still waiting (also done by the timer).
  void writePending();

 Q_SIGNALS:
  void offerChanged();
  void listeningRestored();

 private:
  void _noteChange();
  // A field changed, or a screen came: what the screens show now is kept.
  void _noteEdit();
  // Writes draft, or removes the file for one without entries, unless the
  // file already holds it.
  void _write(const ClearanceDraft& draft);
  void _watch(ClearanceEntryState* state);
  std::optional<QString> _folder() const;

  FolderFinder folder_;
  Clock clock_;
  QPointer<ClearanceEntryState> expected_;
  QPointer<ClearanceEntryState> listening_;
  QTimer writeSoon_;
  // What the screens showed at the latest edit or screen change, taken while
  // they were there: a window that goes takes its screens first.
  std::optional<ClearanceDraft> latest_;
  // What the file holds, as far as this run knows: none at the start.
  std::optional<ClearanceDraft> written_;
  bool completed_ = false;
  std::optional<ClearanceDraft> offer_;
  std::optional<Clearance> pendingActual_;
};

}  // namespace skyquill
