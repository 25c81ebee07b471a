#include "core/http_exchange.h"

#include <QNetworkAccessManager>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

namespace skyquill {

QCoro::Task<HttpReply> exchangeOnce(QNetworkRequest request, HttpMethod method, QByteArray body) {
  auto manager = std::make_unique<QNetworkAccessManager>();
  QNetworkReply* transfer =  // owned by the manager
      method == HttpMethod::Get ? manager->get(request) : manager->post(request, body);
  co_await transfer;

  HttpReply reply;
  reply.error = transfer->error();
  reply.errorText = transfer->errorString();
  const QVariant status = transfer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  reply.status = status.isValid() ? status.toInt() : 0;
  reply.contentType = transfer->rawHeader("Content-Type");
  reply.body = transfer->readAll();

  // We are resumed inside the reply's finished() signal, where the reply
  // must not be deleted: leave the signal first, then close the client.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  manager.reset();
  co_return reply;
}

}  // namespace skyquill
