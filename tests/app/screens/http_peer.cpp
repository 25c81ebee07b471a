/*
 * Serves HTTP on a free local port and lets a test hold replies back. Each request is recorded,
 * then passed to onRequest, and only then answered or put into held_, so the callback can still
 * change hold or answer for that very request. Sockets are watched separately to count closed
 * connections.
 */
#include "http_peer.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QTest>

namespace skyquill::testing {
namespace {

void write(QHttpServerResponder& responder, const HttpPeer::Answer& answer) {
  responder.write(answer.body, answer.contentType, QHttpServerResponder::StatusCode(answer.status));
}

}  // namespace

HttpPeer::HttpPeer() {
  const quint16 port = listen(QHostAddress::LocalHost, 0);
  if (port == 0) qFatal("the HTTP peer cannot listen");
  baseUrl_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Drops the waiting responders while watched_ and closed_ still exist; as later members, those
// would otherwise be destroyed first.
HttpPeer::~HttpPeer() { held_.clear(); }

bool HttpPeer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // A kept-alive socket can bring several requests, but must be connected once, or its closing
  // would count more than once.
  if (!watched_.contains(socket)) {
    watched_.insert(socket);
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      watched_.remove(socket);
      ++closed_;
    });
  }
  const Request received{
      QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper(),
      request.url().path(), request.url().query(QUrl::FullyEncoded)};
  requests_.append(received);
  if (onRequest) onRequest(received);
  QHttpServerResponder responder = makeResponder(request, socket);
  if (hold) {
    held_.emplace_back(std::move(responder));
  } else {
    write(responder, answer);
  }
  return true;
}

int HttpPeer::heldCount() const {
  int count = 0;
  for (const auto& responder : held_) count += responder.has_value();
  return count;
}

void HttpPeer::release(int heldIndex, const Answer& answer) {
  if (heldIndex < 0 || heldIndex >= int(held_.size()) || !held_[heldIndex]) qFatal("no such request is held");
  write(*held_[heldIndex], answer);
  // The slot is emptied, not erased: after releasing 0, requests 1 and 2 keep their indexes.
  held_[heldIndex].reset();
}

bool HttpPeer::waitForClosedConnections(int count) const {
  return QTest::qWaitFor([&] { return closed_ >= count; }, 5000);
}

}  // namespace skyquill::testing
