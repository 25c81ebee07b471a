#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>

#include "core/http_response_reader.h"

namespace skyquill {

// One HTTP/1.1 request on a connection of its own (TLS for https, verified
// against the system's trust store), and its response read as it arrives:
// the connection is closed as soon as the response is whole or the transfer
// fails, and nothing is ever sent twice. Follows no redirect.
class HttpTransfer : public QObject {
  Q_OBJECT

 public:
  struct Request {
    QUrl url;  // http or https
    QByteArray method;
    QList<QPair<QByteArray, QByteArray>> headers;  // beside Host and Content-Length
    QByteArray body;                               // sent with a Content-Length when the method is POST
  };

  HttpTransfer(Request request, HttpResponseReader::Limits limits, std::chrono::milliseconds idle);
  ~HttpTransfer() override;

  void start();
  // Ends the transfer now, unless it has ended.
  void fail(QNetworkReply::NetworkError error, const QString& text);

  bool isFinished() const { return finished_; }
  // Once finished: NoError for a whole response.
  QNetworkReply::NetworkError error() const { return error_; }
  const QString& errorText() const { return errorText_; }
  const HttpResponseReader& response() const { return response_; }

 Q_SIGNALS:
  // Emitted once, from the event loop (never from inside start() or fail()).
  void finished();

 private:
  void sendRequest();
  void readArrived();
  void socketFailed(QAbstractSocket::SocketError error);
  // Ends the transfer for the reader's state, once it is whole or failed.
  void finishIfOver();
  void end(QNetworkReply::NetworkError error, const QString& text);
  QByteArray requestBytes() const;

  Request request_;
  HttpResponseReader response_;
  std::chrono::milliseconds idle_;
  QTimer idleTimer_;
  QAbstractSocket* socket_ = nullptr;  // a child
  QStringList sslErrors_;
  bool finished_ = false;
  QNetworkReply::NetworkError error_ = QNetworkReply::NoError;
  QString errorText_;
};

}  // namespace skyquill
