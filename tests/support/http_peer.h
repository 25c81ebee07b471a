#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QUrlQuery>

#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace skyquill::testing {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A web server on 127.0.0.1 that stands in for the services the program
// talks to (SimBrief's fetcher, the usage backend), over HTTP or over TLS
// with the throwaway certificate in tls/. It answers every request with
// `answer_`, or keeps it waiting while `hold_` is set until the test releases
// it (or forever), and counts the program's connections.
//
// A path that begins with /hops/<n>/ is redirected n times (with
// `hopStatus_`) before it reaches the same path without that prefix.
class HttpPeer : public QAbstractHttpServer {
 public:
  enum class Transport { Http, Tls };

  struct Answer {
    int status = 200;
    QByteArray body;
    // The Content-Type header; none at all when empty.
    std::optional<QByteArray> contentType = QByteArray("application/json; charset=utf-8");
    HttpHeaders headers;  // further headers
    // Instead of an HTTP answer: these bytes as they are, then the
    // connection is dropped (a server that breaks off).
    std::optional<QByteArray> rawThenHangUp;
    // The status line and headers at once (with the body's length), then the
    // body one byte at a time at this interval.
    std::optional<int> dripEveryMs;
  };

  struct Request {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // percent-encoding as sent
    QString target;     // path and query as sent, with a "?" only when one was sent
    QString rawQuery;   // percent-encoding as sent
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body;
  };

  explicit HttpPeer(Transport transport = Transport::Http);
  ~HttpPeer() override;

  QString baseUrl() const { return baseUrl_; }
  QString baseUrlRedirecting(int hops) const;

  Answer answer_;
  int hopStatus_ = 302;
  bool hold_ = false;
  // The first this many requests get no answer: their connection is
  // dropped as soon as each has arrived (a server that goes away).
  int dropFirst_ = 0;
  // Runs as each request arrives, before it is answered.
  std::function<void(const Request&)> onRequest_;

  const QList<Request>& requests() const { return requests_; }
  int heldCount() const;
  // Answers a held request, counted in the order the held requests came
  // (with an HTTP answer, not a raw one).
  void release(int heldIndex, const Answer& answer);

  // The program's connections: opened so far, closed so far, open now. A
  // client closes its connection only once it has handled the reply.
  int openedConnections() const { return opened_; }
  int closedConnections() const { return closed_; }
  int openConnections() const { return opened_ - closed_; }
  bool waitForClosedConnections(int count) const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  void watch(QTcpSocket* socket);

  QString baseUrl_;
  QList<Request> requests_;
  std::deque<std::optional<QHttpServerResponder>> held_;
  QSet<QTcpSocket*> watched_;
  int opened_ = 0;
  int closed_ = 0;
};

// The throwaway certificate that the TLS peer presents; nothing trusts it
// unless a test adds it to its CA certificates.
QSslCertificate peerCertificate();

// A base address on 127.0.0.1 where nothing listens: connections are refused.
QString refusingAddress();

}  // namespace skyquill::testing
