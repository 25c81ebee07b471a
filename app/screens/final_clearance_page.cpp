#include "screens/final_clearance_page.h"

#include "core/detached_task.h"

namespace skyquill {

FinalClearanceDisplayState::FinalClearanceDisplayState(QObject* parent) : QObject(parent) {}

void FinalClearanceDisplayState::componentComplete() {
  clearanceLimit_ = configuration_.clearanceLimit;
  route_ = configuration_.route;
  altitude_ = configuration_.altitude;
  squawk_ = configuration_.squawk;
  frequency_ = configuration_.frequency;
  Q_EMIT itemsCopied();
  startDetached(_createPageViewRecord());
}

QCoro::Task<> FinalClearanceDisplayState::_createPageViewRecord() {
  // The report never touches the screen, and every failure is dropped
  // without a trace: nothing shown, printed or retried.
  try {
    co_await usageBackend_.createRecord(QStringLiteral("SkyquillUsage"), usageRecordFields(usageTimestampMillis()));
  } catch (...) {
  }
}

}  // namespace skyquill
