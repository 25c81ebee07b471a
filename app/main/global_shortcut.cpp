/*
 * Normalises the stored shortcut text through QKeySequence, and finds the input to focus by
 * walking Qt's focus chain from the screen item. The two functions share no state.
 */
#include "main/global_shortcut.h"

#include <QKeySequence>
#include <QQuickItem>

#include <unordered_set>

namespace skyquill {

QString chosenGlobalShortcut(const std::optional<QString>& stored, bool* unreadable) {
  if (unreadable != nullptr) *unreadable = false;
  if (!stored) return kDefaultGlobalShortcut;
  const QString text = stored->trimmed();
  if (text.isEmpty()) return {};
  const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
  // The count comes first, so sequence[0] is read only when it exists; "Ctrl+K, Ctrl+C" counts 2
  // and is refused.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0) {
    if (unreadable != nullptr) *unreadable = true;
    return {};
  }
  return sequence.toString(QKeySequence::PortableText);
}

bool focusFirstEmptyField(QQuickItem* screen) {
  if (screen == nullptr) return false;
  std::unordered_set<QQuickItem*> seen;
  // The chain can lead outside the screen, so foreign items are skipped; `seen` ends a loop that
  // never returns to the screen.
  for (QQuickItem* item = screen->nextItemInFocusChain(true);
       item != nullptr && item != screen && seen.insert(item).second; item = item->nextItemInFocusChain(true)) {
    if (!screen->isAncestorOf(item) || !item->isVisible() || !item->isEnabled()) continue;
    if (!item->inherits("QQuickTextInput") || item->property("readOnly").toBool()) continue;
    if (!item->property("text").toString().isEmpty()) continue;
    item->forceActiveFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return false;
}

}  // namespace skyquill
