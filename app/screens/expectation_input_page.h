#pragma once

#include "screens/clearance_entry_state.h"
#include "screens/screen_context.h"
#include "widgets/focus_holder.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// State of the expected-clearance screen. It lives while the screen is on the
// navigation stack and owns its holders.
class ExpectationInputPageState : public skyquill::ClearanceEntryState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(skyquill::TextHolder* simbriefId READ simbriefId CONSTANT)
  Q_PROPERTY(skyquill::FocusHolder* clearanceLimitFocus READ clearanceLimitFocus CONSTANT)
  Q_PROPERTY(skyquill::FocusHolder* routeFocus READ routeFocus CONSTANT)
  Q_PROPERTY(skyquill::FocusHolder* altitudeFocus READ altitudeFocus CONSTANT)
  Q_PROPERTY(skyquill::FocusHolder* frequencyFocus READ frequencyFocus CONSTANT)
  Q_PROPERTY(skyquill::FocusHolder* spareFocus READ spareFocus CONSTANT)
  // Written by the "Save SimBrief ID" box: each write also stores or removes
  // the remembered ID.
  Q_PROPERTY(bool saveSimbriefId READ saveSimbriefId WRITE setSaveSimbriefId NOTIFY saveSimbriefIdChanged)

 public:
  explicit ExpectationInputPageState(QObject* parent = nullptr);

  TextHolder* simbriefId() const { return simbriefId_; }
  FocusHolder* clearanceLimitFocus() const { return clearanceLimitFocus_; }
  FocusHolder* routeFocus() const { return routeFocus_; }
  FocusHolder* altitudeFocus() const { return altitudeFocus_; }
  FocusHolder* frequencyFocus() const { return frequencyFocus_; }
  FocusHolder* spareFocus() const { return spareFocus_; }
  bool saveSimbriefId() const { return saveSimbriefId_; }
  void setSaveSimbriefId(bool save);

  // The clearance handed to the screens opened from here, taken from the
  // holders at the moment of the call.
  Q_INVOKABLE skyquill::Clearance clearance() const;

  // "Load SimBrief Data": fills clearance limit and route from the pilot's
  // latest flight plan.
  Q_INVOKABLE void importFlightPlan();

  void componentComplete() override;

  QCoro::Task<> _saveSimbriefIdToPrefs();

 Q_SIGNALS:
  void saveSimbriefIdChanged();
  // A transient message for the pilot; the screen hands it up to the root.
  void messagePosted(const QString& text, int durationMs);

 private:
  QCoro::Task<> _loadSavedSimbriefId();
  QCoro::Task<> _fetchSimbriefData();
  void assignSaveSimbriefId(bool save);

  TextHolder* simbriefId_;
  FocusHolder* clearanceLimitFocus_;
  FocusHolder* routeFocus_;
  FocusHolder* altitudeFocus_;
  FocusHolder* frequencyFocus_;
  FocusHolder* spareFocus_;
  bool saveSimbriefId_ = false;
};

}  // namespace skyquill
