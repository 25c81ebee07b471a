#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <list>
#include <memory>
#include <optional>

namespace skyquill {

// What is kept of a reply once its network client is gone.
struct HttpReply {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QString errorText;       // for a transfer timeout: a short reason of our own
  int status = 0;          // 0 when no HTTP status line arrived
  QByteArray contentType;  // the raw Content-Type header; empty when absent
  QByteArray body;
};

enum class HttpMethod { Get, Post };

// The requests of one kind (imports, usage reports): each is sent on a
// network client of its own, which (with its connection and its thread) is
// closed before the reply is handed back, whatever the outcome. A transfer
// that sends nothing for the transfer timeout is aborted and fails. At most
// `maxInFlight` requests are under way at once; when that many are, a new
// one is either refused or makes the oldest one give way.
class HttpExchanges {
 public:
  enum class WhenFull { RefuseNew, AbortOldest };

  HttpExchanges(int maxInFlight, WhenFull whenFull, std::chrono::milliseconds transferTimeout);
  HttpExchanges(const HttpExchanges&) = delete;
  HttpExchanges& operator=(const HttpExchanges&) = delete;

  // The reply, or nothing when the request was refused or gave way to a
  // newer one. The object must outlive the task.
  QCoro::Task<std::optional<HttpReply>> send(QNetworkRequest request, HttpMethod method, QByteArray body = {});

  int inFlight() const { return int(inFlight_.size()); }

 private:
  struct Transfer {
    QPointer<QNetworkReply> reply;
    bool gaveWay = false;
  };

  // The configured timeout, or SKYQUILL_TRANSFER_TIMEOUT_MS when set (tests).
  std::chrono::milliseconds transferTimeout() const;

  int maxInFlight_;
  WhenFull whenFull_;
  std::chrono::milliseconds transferTimeout_;
  std::list<std::shared_ptr<Transfer>> inFlight_;  // oldest first
};

}  // namespace skyquill
