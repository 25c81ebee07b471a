// The SimBrief reader on an arbitrary body and Content-Type: it returns the
// two entries or throws SimbriefError, nothing else, and the route stops at
// its first blank; a body with a NUL is never accepted.
#include "fuzz_support.h"

#include "simbrief/flight_plan_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::string contentType = data.ConsumeRandomLengthString(64);
  const std::string body = data.ConsumeRemainingBytesAsString();
  try {
    const skyquill::simbrief::FlightPlanEntries entries =
        skyquill::simbrief::readFlightPlan(QByteArray::fromStdString(body), QByteArray::fromStdString(contentType));
    skyquill::fuzz::require(!entries.route.contains(QLatin1Char(' ')), "route: up to its first blank", entries.route);
    // A NUL anywhere makes the body invalid JSON, trailing bytes too.
    skyquill::fuzz::require(body.find('\0') == std::string::npos, "no NUL in an accepted body", entries.route);
  } catch (const skyquill::simbrief::SimbriefError&) {
    // a refused body: what the import shows as its error
  }
  return 0;
}
