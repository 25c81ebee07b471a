/*
 * Forwards focus requests to one item and reports that item's focus changes.
 */
#include "widgets/focus_holder.h"

namespace skyquill {

void FocusHolder::setItem(QQuickItem* item) {
  if (item == item_) return;
  // Otherwise the former item would still trigger focusChanged here.
  QObject::disconnect(focusConnection_);
  item_ = item;
  if (item_) focusConnection_ = connect(item_, &QQuickItem::activeFocusChanged, this, &FocusHolder::focusChanged);
  Q_EMIT itemChanged();
}

void FocusHolder::requestFocus() {
  if (item_) item_->forceActiveFocus(Qt::OtherFocusReason);
}

}  // namespace skyquill
