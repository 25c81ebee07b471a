#pragma once

#include <QLatin1String>

namespace skyquill {

// Every key the application stores, each named once here. In the file each
// stands behind kKeyPrefix.
inline constexpr QLatin1String kDarkModeKey{"isDarkMode"};
inline constexpr QLatin1String kKeepOnTopKey{"keepOnTop"};
inline constexpr QLatin1String kSimbriefIdKey{"simbrief_id"};

}  // namespace skyquill
