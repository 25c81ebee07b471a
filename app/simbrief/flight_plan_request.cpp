#include "simbrief/flight_plan_request.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <chrono>

#include "core/http_exchange.h"
#include "core/service_addresses.h"

namespace skyquill::simbrief {
namespace {

constexpr int kMaxRedirects = 5;

// Presses of "Load SimBrief Data" are never refused, but only the latest few
// imports wait for an answer: an older one gives way and ends silently, as a
// later answer would have overwritten it anyway.
HttpExchanges& importExchanges() {
  static HttpExchanges exchanges(3, HttpExchanges::WhenFull::AbortOldest, std::chrono::seconds(20));
  return exchanges;
}

// Qt reports 4xx and 5xx statuses as reply errors too. These are the errors
// it derives from such a status; every other error means that no complete
// HTTP response arrived (or that redirects ran out).
bool isHttpStatusError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
      return true;
    default:
      return false;
  }
}

}  // namespace

QUrl fetcherUrl(const QString& baseUrl, const QString& pilotId) {
  QUrl url(baseUrl);
  QString path = url.path();
  if (path.endsWith(u'/')) path.chop(1);
  url.setPath(path + QStringLiteral("/api/xml.fetcher.php"));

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

QCoro::Task<std::optional<FetchResponse>> fetchFlightPlan(QString pilotId) {
  QNetworkRequest request(fetcherUrl(simbriefBaseUrl(), pilotId));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);

  const std::optional<HttpReply> answer = co_await importExchanges().send(request, HttpMethod::Get);
  if (!answer) co_return std::nullopt;
  const HttpReply& reply = *answer;
  if (reply.error != QNetworkReply::NoError && !(reply.status != 0 && isHttpStatusError(reply.error))) {
    throw SimbriefError(reply.errorText.toStdString());
  }
  if (reply.status == 0) {
    throw SimbriefError("The server sent no HTTP status");
  }
  co_return FetchResponse{.status = reply.status, .body = reply.body, .contentType = reply.contentType};
}

}  // namespace skyquill::simbrief
