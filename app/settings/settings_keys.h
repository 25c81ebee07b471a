#pragma once

#include <QLatin1String>

namespace skyquill {

// Every key the application stores, each named once here. In the file each
// stands behind kKeyPrefix.
inline constexpr QLatin1String kDarkModeKey{"isDarkMode"};
// A text: the system-wide shortcut that brings the window forward, in Qt's
// portable form ("Ctrl+Shift+C" when absent); an empty text switches it off.
inline constexpr QLatin1String kGlobalShortcutKey{"globalShortcut"};
inline constexpr QLatin1String kKeepOnTopKey{"keepOnTop"};
inline constexpr QLatin1String kSimbriefIdKey{"simbrief_id"};
// A text: the text zoom in percent ("150"), 100 to 200.
inline constexpr QLatin1String kTextZoomKey{"textZoom"};

}  // namespace skyquill
