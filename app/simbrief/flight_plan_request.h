#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

#include "simbrief/simbrief_error.h"

namespace skyquill::simbrief {

// The address of SimBrief's flight-plan fetcher for a pilot:
// <baseUrl>/api/xml.fetcher.php?userid=<pilotId>&json=1.
// The pilot ID is taken as typed (not trimmed) and fully percent-encoded as
// the value of userid, so "&", "=", "#" or "+" in it can neither add
// parameters nor start a fragment. A path in baseUrl is kept as a prefix.
QUrl fetcherUrl(const QString& baseUrl, const QString& pilotId);

// The final response of a fetch, whatever its status code.
struct FetchResponse {
  int status = 0;
  QByteArray body;
  QByteArray contentType;  // the raw Content-Type header; empty when absent
};

// One GET of fetcherUrl(simbriefBaseUrl(), pilotId) on a network client of
// its own (closed once the response is read), following at most 5 redirects.
// Every HTTP status comes back as a FetchResponse; network, name-lookup and
// TLS failures, too many redirects and a server that sends nothing for 20 s
// throw SimbriefError with a short description. Only the latest 3 fetches
// wait for their answers: an older one gives way and yields nothing.
QCoro::Task<std::optional<FetchResponse>> fetchFlightPlan(QString pilotId);

}  // namespace skyquill::simbrief
