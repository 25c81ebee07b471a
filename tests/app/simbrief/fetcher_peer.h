#pragma once

#include <optional>

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace skyquill::simbrief::testing {

// What the peer's fetcher endpoint received last.
struct ReceivedRequest {
  QByteArray method;
  QString path;
  QString rawQuery;  // as sent, percent-encoding kept
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
};

// What the fetcher endpoint answers.
struct CannedResponse {
  int status = 200;
  std::optional<QByteArray> contentType = QByteArray("application/json; charset=utf-8");
  QByteArray body;
};

// A stand-in for SimBrief's API server on 127.0.0.1, over HTTP or over TLS
// with the throwaway certificate in tls/. Besides /api/xml.fetcher.php it
// serves /hops/<n>/api/xml.fetcher.php, which redirects n times before
// reaching the fetcher.
class FetcherPeer {
 public:
  enum class Transport { Http, Tls };
  explicit FetcherPeer(Transport transport = Transport::Http);

  QString baseUrl() const;
  QString baseUrlRedirecting(int hops) const;

  void respondWith(CannedResponse response) { response_ = std::move(response); }
  const std::optional<ReceivedRequest>& lastRequest() const { return lastRequest_; }

 private:
  QHttpServer server_;
  QString scheme_;
  quint16 port_ = 0;
  CannedResponse response_;
  std::optional<ReceivedRequest> lastRequest_;
};

// The throwaway certificate that the TLS peer presents.
QSslCertificate peerCertificate();

// A base address on 127.0.0.1 where nothing listens.
QString refusingBaseUrl();

}  // namespace skyquill::simbrief::testing
