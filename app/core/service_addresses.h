#pragma once

#include <QString>
#include <QUrl>

namespace skyquill {

// Scheme and host of SimBrief's API server: SKYQUILL_SIMBRIEF_URL when set
// (tests, self-hosting), else the address the build was configured with.
QString simbriefBaseUrl();

// The PocketBase server that receives usage records: SKYQUILL_USAGE_URL when
// set, else the address the build was configured with.
QString usageBackendBaseUrl();

// The address of `encodedPath` (percent-encoded, beginning with "/") on a
// service: a path of baseUrl is kept as a prefix, joined with exactly one
// "/" whether or not baseUrl ends with one.
QUrl serviceUrl(const QString& baseUrl, const QString& encodedPath);

}  // namespace skyquill
