#include "simbrief/flight_plan_request.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <chrono>

#include "core/http_exchange.h"
#include "core/service_addresses.h"

namespace skyquill::simbrief {
namespace {

// Errors of the transfer itself (connection, name lookup, TLS, a limit,
// redirects that could not be followed, a body broken off), as opposed to a
// response that arrived whole but cannot be taken (a content coding that was
// not asked for), which still has its status.
bool isTransferError(QNetworkReply::NetworkError error) {
  return error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError;
}

}  // namespace

HttpExchanges& flightPlanExchanges() {
  // The largest real plans are under 4 MB; a steady trickle must end too.
  static HttpExchanges exchanges(
      3, HttpExchanges::WhenFull::AbortOldest,
      {.idle = std::chrono::seconds(20), .whole = std::chrono::seconds(60), .maxBodyBytes = kMaxPlanBytes});
  return exchanges;
}

QUrl fetcherUrl(const QString& baseUrl, const QString& pilotId) {
  QUrl url = serviceUrl(baseUrl, QStringLiteral("/api/xml.fetcher.php"));

  // QUrlQuery leaves "+" and "=" of a value alone and reads "%" as an escape,
  // so hand it the value already percent-encoded (everything but unreserved).
  // A null value would be written without its "=": an empty ID must still
  // give "userid=".
  QString userid = QString::fromLatin1(QUrl::toPercentEncoding(pilotId));
  if (userid.isNull()) userid = QStringLiteral("");
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("userid"), userid);
  query.addQueryItem(QStringLiteral("json"), QStringLiteral("1"));
  url.setQuery(query);
  return url;
}

QCoro::Task<std::optional<HttpReply>> fetchFlightPlan(QString pilotId) {
  std::optional<HttpReply> answer =
      co_await flightPlanExchanges().send(QNetworkRequest(fetcherUrl(simbriefBaseUrl(), pilotId)), HttpMethod::Get);
  if (!answer) co_return std::nullopt;
  const HttpReply& reply = *answer;
  // Only a complete 200 response is a plan; any other response that arrived
  // is just its status, whatever Qt made of it.
  const bool responseArrived = reply.status != 0 && !isTransferError(reply.error);
  const bool planArrived = reply.status == 200 && reply.error == QNetworkReply::NoError;
  if (!responseArrived || (reply.status == 200 && !planArrived)) {
    throw SimbriefError(reply.error != QNetworkReply::NoError ? reply.errorText.toStdString()
                                                              : "The server sent no HTTP status");
  }
  co_return answer;
}

}  // namespace skyquill::simbrief
