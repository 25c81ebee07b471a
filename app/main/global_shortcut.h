// The system-wide shortcut that brings the window forward: the one the
// settings name, and where the keyboard focus goes when it brings the
// window forward.
#pragma once

#include <QString>

#include <optional>

class QQuickItem;

namespace skyquill {

inline constexpr QLatin1String kDefaultGlobalShortcut{"Ctrl+Shift+C"};

// The shortcut in Qt's portable form for the text stored (the default when
// none is): empty when the text is empty (switched off) or names no single
// key with its modifiers, in which case `unreadable` is set.
QString chosenGlobalShortcut(const std::optional<QString>& stored, bool* unreadable = nullptr);

// Gives the keyboard focus to the first field of the screen, in the order
// Tab takes, that can be typed into and is empty. Nothing changes when every
// field holds text. True when a field took the focus.
bool focusFirstEmptyField(QQuickItem* screen);

}  // namespace skyquill
