#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace skyquill::testing {

// A web service on 127.0.0.1 that the screens talk to. It answers every
// request with `answer`, or keeps it waiting while `hold` is set until the
// test releases it, and tells when the program has closed its connections.
class HttpPeer : public QAbstractHttpServer {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
  };
  struct Request {
    QByteArray method;
    QString path;
    QString query;
  };

  HttpPeer();
  ~HttpPeer() override;

  QString baseUrl() const { return baseUrl_; }

  Answer answer;
  bool hold = false;
  // Runs as each request arrives, before it is answered.
  std::function<void(const Request&)> onRequest;

  const QList<Request>& requests() const { return requests_; }
  int heldCount() const;
  // Answers a held request, counted in the order the held requests came.
  void release(int heldIndex, const Answer& answer);

  // How many of the program's connections have been closed; a client closes
  // its connection only once it has handled the reply.
  int closedConnections() const { return closed_; }
  bool waitForClosedConnections(int count) const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  QString baseUrl_;
  QList<Request> requests_;
  std::deque<std::optional<QHttpServerResponder>> held_;
  QSet<QTcpSocket*> watched_;
  int closed_ = 0;
};

}  // namespace skyquill::testing
