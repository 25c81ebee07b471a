/*
 * Answers HTTP requests as the test has set it up, and records each request and connection for the
 * test to look at. handleRequest() tries the cases in a fixed order: redirect, dropped connection,
 * dripped body, raw bytes, held request, plain answer. Held requests leave their responder in
 * held_ until release() writes to it. It all depends on a running Qt event loop, which the waiting
 * method keeps going.
 */
#include "http_peer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace skyquill::testing {
namespace {

QByteArray readTlsFile(const char* name) {
  QFile file(QStringLiteral(SKYQUILL_TEST_TLS_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", name);
  return file.readAll();
}

QByteArray methodName(QHttpServerRequest::Method method) {
  return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

void write(QHttpServerResponder&& responder, const HttpPeer::Answer& answer) {
  QHttpServerResponse response(answer.body, QHttpServerResponse::StatusCode(answer.status));
  // The response guesses a Content-Type from the body; the answer decides.
  response.clearHeader("Content-Type");
  if (answer.contentType && !answer.contentType->isEmpty()) response.setHeader("Content-Type", *answer.contentType);
  for (const auto& [name, value] : answer.headers) response.addHeader(name, value);
  response.write(std::move(responder));
}

}  // namespace

QSslCertificate peerCertificate() { return QSslCertificate(readTlsFile("localhost.crt"), QSsl::Pem); }

QString refusingAddress() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();  // free a moment ago, and nobody listens on it now
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

HttpPeer::HttpPeer(Transport transport) {
  QString scheme = QStringLiteral("http");
  if (transport == Transport::Tls) {
    // TLS has to be set up before listen(), so that the first connection already meets it.
    sslSetup(peerCertificate(), QSslKey(readTlsFile("localhost.key"), QSsl::Ec, QSsl::Pem));
    scheme = QStringLiteral("https");
  }
  const quint16 port = listen(QHostAddress::LocalHost, 0);
  if (port == 0) qFatal("the HTTP peer cannot listen");
  baseUrl_ = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port);
}

HttpPeer::~HttpPeer() { held_.clear(); }

QString HttpPeer::baseUrlRedirecting(int hops) const { return baseUrl_ + QStringLiteral("/hops/%1").arg(hops); }

// Called for each request, but a kept-alive connection carries several, so the set makes it count
// once. A closed socket leaves the set, because a later one may get the same address and must
// count as new.
void HttpPeer::watch(QTcpSocket* socket) {
  if (watched_.contains(socket)) return;
  watched_.insert(socket);
  ++opened_;
  QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
    watched_.remove(socket);
    ++closed_;
  });
}

bool HttpPeer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  watch(socket);
  const QUrl& url = request.url();
  const Request received{
      .method = methodName(request.method()),
      .path = url.path(QUrl::FullyEncoded),
      .target = QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)),
      .rawQuery = url.query(QUrl::FullyEncoded),
      .query = request.query(),
      .headers = request.headers(),
      .body = request.body(),
  };
  requests_.append(received);

  static const QRegularExpression hopsPrefix(QStringLiteral("^/hops/(\\d+)(/.*)$"));
  // Redirects are recorded in requests_ but neither run onRequest_ nor use up dropFirst_. A
  // request for /hops/2/api goes to /hops/1/api and then to /api, where the normal answer waits.
  if (const auto hops = hopsPrefix.match(received.path); hops.hasMatch()) {
    const int left = hops.captured(1).toInt() - 1;
    // Starting from a copy of the URL keeps the query through every hop.
    QUrl location = url;
    location.setPath(left > 0 ? QStringLiteral("/hops/%1%2").arg(left).arg(hops.captured(2)) : hops.captured(2),
                     QUrl::TolerantMode);
    write(makeResponder(request, socket),
          {.status = hopStatus_, .contentType = std::nullopt, .headers = {{"Location", location.toEncoded()}}});
    return true;
  }

  if (onRequest_) onRequest_(received);
  if (dropFirst_ > 0) {
    --dropFirst_;
    socket->disconnectFromHost();
    return true;
  }
  // hold_ wins over both special answers: while it is set, a request is held even if the answer
  // asks for dripping or raw bytes.
  if (!hold_ && answer_.dripEveryMs) {
    socket->write("HTTP/1.1 " + QByteArray::number(answer_.status) +
                  " OK\r\nContent-Type: " + answer_.contentType.value_or("application/json") +
                  "\r\nContent-Length: " + QByteArray::number(answer_.body.size()) + "\r\n\r\n");
    auto* drip = new QTimer(socket);  // ends with the connection
    // The timer keeps its own copy of the body, so a test may change answer_ while bytes still
    // drip. A body of 3 bytes at 100 ms is complete after about 300 ms, and the tick that sends
    // the last byte stops the timer.
    QObject::connect(drip, &QTimer::timeout, socket,
                     [socket, drip, body = answer_.body, sent = qsizetype(0)]() mutable {
                       if (sent < body.size()) socket->write(body.mid(sent++, 1));
                       if (sent == body.size()) drip->stop();
                     });
    drip->start(*answer_.dripEveryMs);
    return true;
  }
  if (!hold_ && answer_.rawThenHangUp) {
    socket->write(*answer_.rawThenHangUp);
    socket->disconnectFromHost();  // once the bytes are out
    return true;
  }
  if (hold_) {
    held_.emplace_back(makeResponder(request, socket));
  } else {
    write(makeResponder(request, socket), answer_);
  }
  return true;
}

int HttpPeer::heldCount() const {
  int count = 0;
  for (const auto& responder : held_) count += responder.has_value();
  return count;
}

void HttpPeer::release(int heldIndex, const Answer& answer) {
  // A request that was already released is refused as well, since its slot is empty.
  if (heldIndex < 0 || heldIndex >= int(held_.size()) || !held_[heldIndex]) qFatal("no such request is held");
  write(std::move(*held_[heldIndex]), answer);
  // The slot is emptied, not erased, so the other indices stay put: after release(0) the second
  // held request is still number 1.
  held_[heldIndex].reset();
}

// The count runs from the peer's start, not from this call. Events are processed while it waits,
// and after 5 seconds without enough closed connections it returns false.
bool HttpPeer::waitForClosedConnections(int count) const {
  return QTest::qWaitFor([&] { return closed_ >= count; }, 5000);
}

}  // namespace skyquill::testing
