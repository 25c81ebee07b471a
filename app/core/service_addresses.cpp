#include "core/service_addresses.h"

#include <QtGlobal>

namespace skyquill {
namespace {

QString fromEnvironmentOr(const char* variable, const char* builtIn) {
  const QString value = qEnvironmentVariable(variable);
  return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

}  // namespace

QString simbriefBaseUrl() { return fromEnvironmentOr("SKYQUILL_SIMBRIEF_URL", SKYQUILL_SIMBRIEF_BASE_URL); }

QString usageBackendBaseUrl() { return fromEnvironmentOr("SKYQUILL_USAGE_URL", SKYQUILL_USAGE_BASE_URL); }

}  // namespace skyquill
