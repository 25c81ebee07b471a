#include "core/http_exchange.h"

#include <QNetworkAccessManager>
#include <QtGlobal>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <algorithm>

namespace skyquill {

HttpExchanges::HttpExchanges(int maxInFlight, WhenFull whenFull, std::chrono::milliseconds transferTimeout)
    : maxInFlight_(maxInFlight), whenFull_(whenFull), transferTimeout_(transferTimeout) {}

std::chrono::milliseconds HttpExchanges::transferTimeout() const {
  bool ok = false;
  const int fromEnvironment = qEnvironmentVariableIntValue("SKYQUILL_TRANSFER_TIMEOUT_MS", &ok);
  return ok && fromEnvironment > 0 ? std::chrono::milliseconds(fromEnvironment) : transferTimeout_;
}

QCoro::Task<std::optional<HttpReply>> HttpExchanges::send(QNetworkRequest request, HttpMethod method, QByteArray body) {
  if (inFlight() >= maxInFlight_) {
    if (whenFull_ == WhenFull::RefuseNew) co_return std::nullopt;
    const std::shared_ptr<Transfer> oldest = inFlight_.front();
    inFlight_.pop_front();
    oldest->gaveWay = true;
    if (oldest->reply) oldest->reply->abort();  // its task ends before abort() returns to us
  }
  const auto transfer = std::make_shared<Transfer>();
  inFlight_.push_back(transfer);

  const std::chrono::milliseconds timeout = transferTimeout();
  request.setTransferTimeout(int(timeout.count()));
  auto manager = std::make_unique<QNetworkAccessManager>();
  QNetworkReply* reply =  // owned by the manager
      method == HttpMethod::Get ? manager->get(request) : manager->post(request, body);
  transfer->reply = reply;
  co_await reply;
  inFlight_.remove(transfer);

  HttpReply kept;
  kept.error = reply->error();
  kept.errorText = reply->errorString();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  kept.status = status.isValid() ? status.toInt() : 0;
  kept.contentType = reply->rawHeader("Content-Type");
  kept.body = reply->readAll();
  // Nothing but the transfer timeout aborts a transfer that has not given way.
  if (kept.error == QNetworkReply::OperationCanceledError && !transfer->gaveWay) {
    kept.errorText = QStringLiteral("The server did not answer for %1 s").arg(double(timeout.count()) / 1000.0);
  }

  // We are resumed inside the reply's finished() signal, where the reply
  // must not be deleted: leave the signal first, then close the client.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  manager.reset();
  if (transfer->gaveWay) co_return std::nullopt;
  co_return kept;
}

}  // namespace skyquill
