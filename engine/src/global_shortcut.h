// The system-wide shortcut the application asks for in its root's property
// "globalShortcut", taken for the window by the platform part.
#pragma once

#include <QKeyCombination>
#include <QString>

#include <optional>

class QQuickItem;
struct SqEngine_;

namespace skyquill::engine {

// One key with its modifiers, as Qt's portable text names it
// ("Ctrl+Shift+C"); none for an empty text, an unknown key or more than one.
std::optional<QKeyCombination> shortcutFromText(const QString& text);

// Follows the root's property for the life of the root.
void followGlobalShortcut(SqEngine_& engine, QQuickItem& root);

// What the application is told: another program holds the shortcut; the
// shortcut brought the window forward.
void tellShortcutTaken(SqEngine_& engine);
void tellBroughtForward(SqEngine_& engine);

}  // namespace skyquill::engine
