/*
 * Watches the presses in the spare item's window through an event filter on the window, which sees
 * them before Qt Quick delivers them to items. Setting the spare item picks the window, and the
 * filter moves along when the item changes window. A press is tested against the focused item and
 * the items under the point, and goes on to its target in either case.
 */
#include "widgets/tap_focus_release.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>

namespace skyquill {

void TapFocusRelease::setSpareFocus(QQuickItem* item) {
  if (item == spareFocus_) return;
  // Cut first, or the former item's moves between windows would still move the filter.
  QObject::disconnect(windowConnection_);
  spareFocus_ = item;
  if (item != nullptr)
    windowConnection_ = connect(item, &QQuickItem::windowChanged, this, &TapFocusRelease::watchWindow);
  watchWindow(item ? item->window() : nullptr);
  Q_EMIT spareFocusChanged();
}

void TapFocusRelease::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Q_EMIT activeChanged();
}

void TapFocusRelease::watchWindow(QQuickWindow* window) {
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

bool TapFocusRelease::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || !active_ || !spareFocus_) return false;
  QPointF scenePoint;
  if (event->type() == QEvent::MouseButtonPress) {
    scenePoint = static_cast<QMouseEvent*>(event)->scenePosition();
  } else if (event->type() == QEvent::TouchBegin) {
    const auto& points = static_cast<QTouchEvent*>(event)->points();
    if (points.isEmpty()) return false;
    scenePoint = points.first().scenePosition();
  } else {
    return false;
  }
  QQuickItem* focused = window_->activeFocusItem();
  if (focused == nullptr || focused == spareFocus_ || focused == window_->contentItem()) return false;
  if (focused->contains(focused->mapFromScene(scenePoint)) || underItemKeepingFocus(scenePoint)) return false;
  spareFocus_->forceActiveFocus(Qt::MouseFocusReason);
  return false;  // the press goes on to whatever lies under it
}

bool TapFocusRelease::underItemKeepingFocus(QPointF scenePoint) const {
  // Goes down from the root, each time into the topmost child at the point in that item's own
  // coordinates, until no child lies there; a missing keepsFocus property reads as false.
  for (QQuickItem* item = window_->contentItem(); item != nullptr;) {
    if (item->property("keepsFocus").toBool()) return true;
    const QPointF local = item->mapFromScene(scenePoint);
    item = item->childAt(local.x(), local.y());
  }
  return false;
}

}  // namespace skyquill
