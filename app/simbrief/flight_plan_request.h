#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/http_exchange.h"
#include "simbrief/simbrief_error.h"

namespace skyquill::simbrief {

// The address of SimBrief's flight-plan fetcher for a pilot:
// <baseUrl>/api/xml.fetcher.php?userid=<pilotId>&json=1.
// The pilot ID is taken as typed (not trimmed) and fully percent-encoded as
// the value of userid, so "&", "=", "#" or "+" in it can neither add
// parameters nor start a fragment. A path in baseUrl is kept as a prefix.
QUrl fetcherUrl(const QString& baseUrl, const QString& pilotId);

// The largest response body an import takes: 16 MiB, four times the largest
// real plans.
inline constexpr qint64 kMaxPlanBytes = 16 * 1024 * 1024;

// One GET of fetcherUrl(simbriefBaseUrl(), pilotId) on a connection of its
// own (closed once the response is read), following at most 5 redirects;
// each hop is sent once, never again on a dropped connection. Every HTTP
// status comes back as the reply; network, name-lookup and TLS failures,
// too many redirects, a connection dropped before the response, a server
// that sends nothing for 20 s, a response still unfinished after 60 s, a
// head over 64 KiB, a body over kMaxPlanBytes and a compressed body throw
// SimbriefError with a short description. Only the latest 3 fetches wait for
// their answers: an older one gives way and yields nothing.
QCoro::Task<std::optional<HttpReply>> fetchFlightPlan(QString pilotId);

// The exchanges that carry the fetches: presses of "Load SimBrief Data" are
// never refused, but only the latest few wait for an answer, as a later
// answer would overwrite an older one anyway. Tests shorten its limits.
HttpExchanges& flightPlanExchanges();

}  // namespace skyquill::simbrief
