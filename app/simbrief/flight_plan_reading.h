#pragma once

#include <QByteArray>
#include <QString>

#include "simbrief/simbrief_error.h"

namespace skyquill::simbrief {

// The two values that an import takes from a flight plan.
struct FlightPlanEntries {
  QString clearanceLimit;  // destination.icao_code
  QString route;           // general.route up to its first blank
};

// Decodes a fetcher response body by the charset of its Content-Type header
// and reads the flight plan's JSON, in one step so that the body is parsed
// where it lies: UTF-8 and US-ASCII bodies are validated and parsed in place,
// and only Latin-1 bodies are first converted to UTF-8. Charsets are matched
// by their registered names and aliases; any other charset, or none, is read
// as ISO-8859-1. Only general.route and destination.icao_code are kept while
// parsing; nothing else of the plan is built. Both reach one-line fields,
// so they are taken as such a field keeps them (singleLineText); the route
// is cut after that.
//
// Throws SimbriefError when the body is invalid in its charset, is not JSON
// (described in one short line: the byte where it breaks and why),
// is not a JSON object, lacks the objects "general" or "destination", or
// holds something other than a text (or null) at general.route or
// destination.icao_code. An absent or null text reads as empty.
FlightPlanEntries readFlightPlan(const QByteArray& body, const QByteArray& contentType);

}  // namespace skyquill::simbrief
