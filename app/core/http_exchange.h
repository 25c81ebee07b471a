#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

namespace skyquill {

// What is kept of a reply once its network client is gone.
struct HttpReply {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QString errorText;
  int status = 0;          // 0 when no HTTP status line arrived
  QByteArray contentType;  // the raw Content-Type header; empty when absent
  QByteArray body;
};

enum class HttpMethod { Get, Post };

// Sends one request on a network client of its own and waits for the whole
// reply. The client, and with it its connection and its thread, is closed
// before the reply is handed back, whatever the outcome.
QCoro::Task<HttpReply> exchangeOnce(QNetworkRequest request, HttpMethod method, QByteArray body = {});

}  // namespace skyquill
