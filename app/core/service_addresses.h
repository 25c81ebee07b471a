#pragma once

#include <QString>

namespace skyquill {

// Scheme and host of SimBrief's API server: SKYQUILL_SIMBRIEF_URL when set
// (tests, self-hosting), else the address the build was configured with.
QString simbriefBaseUrl();

// The PocketBase server that receives usage records: SKYQUILL_USAGE_URL when
// set, else the address the build was configured with.
QString usageBackendBaseUrl();

}  // namespace skyquill
