/*
 * Runs a small HTTP or HTTPS server on the loopback address that plays the fetcher endpoint for
 * tests. The constructor registers both routes, sets up TLS if asked and then listens; the base
 * addresses are built from the scheme and port it stored. A request to the fetcher route
 * overwrites lastRequest_ and is answered from response_, so a test sets the answer before
 * fetching and inspects the request afterwards.
 */
#include "fetcher_peer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QMetaEnum>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace skyquill::simbrief::testing {
namespace {

QByteArray readTlsFile(const char* name) {
  QFile file(QStringLiteral(SKYQUILL_TEST_TLS_DIR "/") + QLatin1String(name));
  // qFatal ends the process, so a missing TLS file stops the run here instead of showing up later
  // as a failed handshake.
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", name);
  return file.readAll();
}

QByteArray methodName(QHttpServerRequest::Method method) {
  return QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
}

}  // namespace

QSslCertificate peerCertificate() { return QSslCertificate(readTlsFile("localhost.crt"), QSsl::Pem); }

FetcherPeer::FetcherPeer(Transport transport) {
  server_.route("/api/xml.fetcher.php", [this](const QHttpServerRequest& request) {
    lastRequest_ = ReceivedRequest{
        .method = methodName(request.method()),
        .path = request.url().path(QUrl::FullyEncoded),
        .rawQuery = request.url().query(QUrl::FullyEncoded),
        .query = request.query(),
        .headers = request.headers(),
        .body = request.body(),
    };
    QHttpServerResponse response(response_.body,
                                 static_cast<QHttpServerResponse::StatusCode>(response_.status));
    if (response_.contentType) {
      response.setHeader("Content-Type", *response_.contentType);
    } else {
      // The response constructor picks a type from the body's bytes, so sending no Content-Type
      // takes an explicit removal.
      response.clearHeader("Content-Type");
    }
    return response;
  });
  server_.route("/hops/<arg>/api/xml.fetcher.php", [](int hops, const QHttpServerRequest& request) {
    // /hops/2 points to /hops/1, which points to the fetcher itself: two redirects for a count of
    // 2.
    const QString next = hops > 1 ? QStringLiteral("/hops/%1/api/xml.fetcher.php").arg(hops - 1)
                                  : QStringLiteral("/api/xml.fetcher.php");
    // Starting from the request's own URL carries the query through to the fetcher; only the path
    // changes.
    QUrl location = request.url();
    location.setPath(next);
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    response.setHeader("Location", location.toEncoded());
    return response;
  });

  if (transport == Transport::Tls) {
    server_.sslSetup(peerCertificate(), QSslKey(readTlsFile("localhost.key"), QSsl::Ec, QSsl::Pem));
    scheme_ = QStringLiteral("https");
  } else {
    scheme_ = QStringLiteral("http");
  }
  // Port 0 lets the system choose a free port; listen returns that port, or 0 on failure.
  port_ = server_.listen(QHostAddress::LocalHost, 0);
  if (port_ == 0) qFatal("the fetcher peer cannot listen");
}

QString FetcherPeer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(port_);
}

QString FetcherPeer::baseUrlRedirecting(int hops) const {
  return baseUrl() + QStringLiteral("/hops/%1").arg(hops);
}

QString refusingBaseUrl() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();  // the port was free a moment ago and nobody listens on it now
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace skyquill::simbrief::testing
