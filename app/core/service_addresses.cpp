/*
 * Looks up a service's base address afresh at each call, letting an environment variable override
 * the built-in one, and joins request paths onto it.
 */
#include "core/service_addresses.h"

#include <QtGlobal>

namespace skyquill {
namespace {

// A variable set to empty text counts as unset.
QString fromEnvironmentOr(const char* variable, const char* builtIn) {
  const QString value = qEnvironmentVariable(variable);
  return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

}  // namespace

QString simbriefBaseUrl() { return fromEnvironmentOr("SKYQUILL_SIMBRIEF_URL", SKYQUILL_SIMBRIEF_BASE_URL); }

QString usageBackendBaseUrl() { return fromEnvironmentOr("SKYQUILL_USAGE_URL", SKYQUILL_USAGE_BASE_URL); }

QUrl serviceUrl(const QString& baseUrl, const QString& encodedPath) {
  QUrl url(baseUrl);
  // Encoded both ways, so that an escape such as %2F stays one.
  QString path = url.path(QUrl::FullyEncoded);
  // A base path of "/api/" becomes "/api", so adding "/v1" gives "/api/v1".
  if (path.endsWith(u'/')) path.chop(1);
  url.setPath(path + encodedPath, QUrl::TolerantMode);
  return url;
}

}  // namespace skyquill
