/*
 * Prepares the summary once, when QML has finished creating the object. componentComplete copies
 * the clearance, works out a note for each item that differs from the expected one, and builds the
 * readback line that copyReadback later puts on the clipboard. A usage report is then started on
 * its own.
 */
#include "screens/final_clearance_page.h"

#include "core/detached_task.h"
#include "screens/clearance_comparison.h"

#include <QClipboard>
#include <QGuiApplication>

namespace skyquill {

FinalClearanceDisplayState::FinalClearanceDisplayState(QObject* parent) : QObject(parent) {}

// Both clearances must be set by now. Setting either one later changes none of the shown items,
// notes or readback.
void FinalClearanceDisplayState::componentComplete() {
  clearanceLimit_ = configuration_.clearanceLimit;
  route_ = configuration_.route;
  altitude_ = configuration_.altitude;
  squawk_ = configuration_.squawk;
  frequency_ = configuration_.frequency;
  auto note = [](const QString& actual, const QString& expected, auto differs) {
    return differs(actual, expected) ? expectedNote(expected) : QString();
  };
  notes_.clearanceLimit = note(clearanceLimit_, expected_.clearanceLimit, valueDiffers);
  notes_.route = note(route_, expected_.route, valueDiffers);
  notes_.altitude = note(altitude_, expected_.altitude, altitudeDiffers);
  notes_.squawk = note(squawk_, expected_.squawk, valueDiffers);
  notes_.frequency = note(frequency_, expected_.frequency, valueDiffers);
  readback_ = readbackLine(configuration_);
  // Emitted once everything above is filled in, because this one signal refreshes the items, the
  // notes and the readback together.
  Q_EMIT itemsCopied();
  startDetached(_createPageViewRecord());
}

void FinalClearanceDisplayState::copyReadback() const { QGuiApplication::clipboard()->setText(readback_); }

QCoro::Task<> FinalClearanceDisplayState::_createPageViewRecord() {
  // The report never touches the screen, and every failure is dropped
  // without a trace: nothing shown, printed or retried.
  try {
    co_await usageBackend_.createRecord(QStringLiteral("SkyquillUsage"), usageRecordFields(usageTimestampMillis()));
  } catch (...) {
  }
}

}  // namespace skyquill
