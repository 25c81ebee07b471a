/*
 * Creates the text holders as children of the state, which deletes them with itself, and copies
 * their current texts into a Clearance by member position.
 */
#include "screens/clearance_entry_state.h"

namespace skyquill {

ClearanceEntryState::ClearanceEntryState(QObject* parent)
    : QObject(parent),
      clearanceLimit_(new TextHolder(this)),
      route_(new TextHolder(this)),
      altitude_(new TextHolder(this)),
      squawk_(new TextHolder(this)),
      frequency_(new TextHolder(this)) {}

Clearance ClearanceEntryState::textsAsClearance() const {
  return Clearance{clearanceLimit_->text(), route_->text(), altitude_->text(), squawk_->text(), frequency_->text()};
}

}  // namespace skyquill
