/*
 * Sends a GET or POST on a fresh connection for each hop and hands back what is kept of the last
 * one. send() checks the address, takes a place through admit(), arms the timer for the whole
 * exchange and awaits follow(), which runs one HttpTransfer after another. They share an Exchange:
 * through its hop, admit() and the timer can fail the running transfer from outside, and its
 * ending tells the two coroutines that this happened.
 */
#include "core/http_exchange.h"

#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <utility>

namespace skyquill {
namespace {

// Well below the 20 or 50 of common clients.
constexpr int kMaxRedirects = 5;

// Leaves the transfer to the event loop, which deletes it once it has left
// the signal that resumed us.
struct DeleteLater {
  void operator()(HttpTransfer* transfer) const { transfer->deleteLater(); }
};

bool isRedirect(int status, HttpMethod method) {
  switch (status) {
    case 307:
    case 308:
      return true;
    case 301:
    case 302:
    case 303:
      // They would turn a POST into a GET, which stores nothing.
      return method == HttpMethod::Get;
    // Also 300 and 304: such a reply is the final one, even with a Location.
    default:
      return false;
  }
}

HttpTransfer::Request transferRequest(const QNetworkRequest& request, HttpMethod method, QByteArray body) {
  // HttpTransfer fails a response in any other coding, so identity is a condition here, not a
  // preference.
  HttpTransfer::Request out{
      .url = request.url(),
      .method = method == HttpMethod::Post ? QByteArray("POST") : QByteArray("GET"),
      .headers = {{"User-Agent", "Skyquill/" SKYQUILL_VERSION},
                  {"Accept", "application/json"},
                  {"Accept-Encoding", "identity"},
                  {"Connection", "close"}},
      .body = method == HttpMethod::Post ? std::move(body) : QByteArray(),
  };
  for (const QByteArray& name : request.rawHeaderList()) out.headers.append({name, request.rawHeader(name)});
  return out;
}

HttpReply failure(QNetworkReply::NetworkError error, QString text) {
  return HttpReply{.error = error, .errorText = std::move(text)};
}

bool isWebScheme(const QUrl& url) {
  return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

HttpReply unknownSchemeFailure() {
  return failure(QNetworkReply::ProtocolUnknownError, QStringLiteral("Only http and https addresses are fetched"));
}

HttpReply reservedHostFailure(const QString& host) {
  return failure(QNetworkReply::HostNotFoundError, QStringLiteral("Host %1 not found (a reserved name)").arg(host));
}

// Collecting the reply: what is kept of the final hop.
HttpReply replyOf(const HttpTransfer& transfer) {
  const HttpResponseReader& response = transfer.response();
  HttpReply reply{.error = transfer.error(), .errorText = transfer.errorText()};
  // A reader that failed reports no status, even if the head was fine and the body passed its
  // limit. A transfer that timed out within the body is still in state Body and keeps its status,
  // but not its partial body.
  if (response.state() != HttpResponseReader::State::Head && response.state() != HttpResponseReader::State::Failed) {
    reply.status = response.status();
    reply.contentType = response.header("Content-Type");
  }
  if (transfer.error() == QNetworkReply::NoError) reply.body = response.body();
  return reply;
}

}  // namespace

bool isReservedInvalidHost(const QString& host) {
  QString name = host.toLower();
  while (name.endsWith(u'.')) name.chop(1);  // a fully qualified name
  // The dot matters: "a.invalid" is reserved, "notinvalid" is not.
  return name == QLatin1String("invalid") || name.endsWith(QLatin1String(".invalid"));
}

HttpExchanges::HttpExchanges(int maxInFlight, WhenFull whenFull, Limits limits)
    : maxInFlight_(maxInFlight), whenFull_(whenFull), limits_(limits) {}

std::shared_ptr<HttpExchanges::Exchange> HttpExchanges::admit() {
  if (inFlight() >= maxInFlight_) {
    if (whenFull_ == WhenFull::RefuseNew) return nullptr;
    // With room for two and A and B under way, a third request ends A. A's coroutine resumes later
    // from the event loop, so A leaves the list here, before the new exchange is counted.
    const std::shared_ptr<Exchange> oldest = inFlight_.front();
    inFlight_.pop_front();
    oldest->ending = Ending::GaveWay;
    if (oldest->hop) oldest->hop->fail(QNetworkReply::OperationCanceledError, {});
  }
  inFlight_.push_back(std::make_shared<Exchange>());
  return inFlight_.back();
}

QCoro::Task<std::optional<HttpReply>> HttpExchanges::send(QNetworkRequest request, HttpMethod method, QByteArray body) {
  // Both checks come before admit(), so an address that is refused takes no place and pushes out
  // no older request.
  if (isReservedInvalidHost(request.url().host())) co_return reservedHostFailure(request.url().host());
  if (!isWebScheme(request.url())) co_return unknownSchemeFailure();
  const std::shared_ptr<Exchange> exchange = admit();
  if (!exchange) co_return std::nullopt;

  // Limits: the idle and size limits hold for each hop, the whole one for
  // all of them together.
  const Limits limits = limits_;
  QTimer wholeLimit;
  if (limits.whole) {
    wholeLimit.setSingleShot(true);
    wholeLimit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wholeLimit, &QTimer::timeout, [exchange, limits] {
      // An exchange that already gave way keeps that ending.
      if (exchange->ending != Ending::Open) return;
      exchange->ending = Ending::TooLong;
      if (exchange->hop) {
        exchange->hop->fail(
            QNetworkReply::OperationCanceledError,
            QStringLiteral("The response took longer than %1 s").arg(double(limits.whole->count()) / 1000.0));
      }
    });
    wholeLimit.start(*limits.whole);
  }
  HttpReply reply = co_await follow(exchange, transferRequest(request, method, std::move(body)), limits);
  wholeLimit.stop();
  // Finds nothing if admit() has already taken the exchange out.
  inFlight_.remove(exchange);
  // Giving way wins, even over a reply that was complete by then.
  if (exchange->ending == Ending::GaveWay) co_return std::nullopt;
  co_return reply;
}

QCoro::Task<HttpReply> HttpExchanges::follow(std::shared_ptr<Exchange> exchange, HttpTransfer::Request request,
                                             Limits limits) {
  const HttpResponseReader::Limits readLimits{.maxHeadBytes = limits.maxHeadBytes, .maxBodyBytes = limits.maxBodyBytes};
  for (int redirects = 0;; ++redirects) {
    const std::unique_ptr<HttpTransfer, DeleteLater> hop(new HttpTransfer(request, readLimits, limits.idle));
    exchange->hop = hop.get();
    hop->start();
    // A transfer that fails at once still emits finished() from the event loop, so this wait is in
    // place before the signal comes.
    co_await qCoro(hop.get(), &HttpTransfer::finished);
    exchange->hop = nullptr;

    const HttpReply reply = replyOf(*hop);
    // The ending is tested as well, because fail() does nothing to a transfer that is already
    // over: without it, another hop could start for an exchange that gave way.
    if (reply.error != QNetworkReply::NoError || exchange->ending != Ending::Open) co_return reply;
    const HttpResponseReader& response = hop->response();
    const QByteArray location = response.header("Location");
    if (!isRedirect(reply.status, request.method == "POST" ? HttpMethod::Post : HttpMethod::Get) ||
        location.isEmpty()) {
      co_return reply;
    }
    // Counts the redirects followed so far, so a sixth transfer may run, and it fails here if it
    // redirects again.
    if (redirects == kMaxRedirects) {
      co_return failure(QNetworkReply::TooManyRedirectsError,
                        QStringLiteral("Too many redirects (more than %1)").arg(kMaxRedirects));
    }
    // A relative Location is resolved against the hop just finished: "list" after "/v1/item" gives
    // "/v1/list".
    const QUrl next = request.url.resolved(QUrl::fromEncoded(location));
    if (!isWebScheme(next)) co_return unknownSchemeFailure();
    // Compared with the last hop, not the first address: http to https and back to http is refused
    // at the second step.
    if (request.url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http")) {
      co_return failure(QNetworkReply::InsecureRedirectError, QStringLiteral("A redirect from https to http"));
    }
    // Every hop is checked, not only the first address.
    if (isReservedInvalidHost(next.host())) co_return reservedHostFailure(next.host());
    request.url = next;
  }
}

}  // namespace skyquill
