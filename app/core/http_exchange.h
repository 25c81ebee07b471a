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

// What is kept of a reply once its network client is gone: the final one,
// after any redirects.
struct HttpReply {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QString errorText;       // for a limit that ended the transfer: a short reason of our own
  int status = 0;          // 0 when no HTTP status line arrived
  QByteArray contentType;  // the raw Content-Type header; empty when absent
  QByteArray body;
};

enum class HttpMethod { Get, Post };

// The requests of one kind (imports, usage reports): each is sent on a
// network client of its own, which (with its connection and its thread) is
// closed before the reply is handed back, whatever the outcome. Redirects are
// followed, at most 5 and never to a less safe scheme (which ones of a POST,
// Qt decides). Each request goes out once: a connection that drops before the
// reply is a failure, never a reason to send it again. A host under the reserved top-level name
// "invalid" fails at once, without a lookup. At most `maxInFlight` requests
// are under way at once; when that many are, a new one is either refused or
// makes the oldest one give way.
class HttpExchanges {
 public:
  enum class WhenFull { RefuseNew, AbortOldest };

  struct Limits {
    // A transfer that sends nothing for this long fails.
    std::chrono::milliseconds idle{20'000};
    // A transfer that has not ended after this long fails, however steadily
    // it sends; none: no such limit.
    std::optional<std::chrono::milliseconds> whole;
    // A reply body that announces or reaches more bytes fails as soon as it
    // does; none: no such limit.
    std::optional<qint64> maxBodyBytes;
  };

  HttpExchanges(int maxInFlight, WhenFull whenFull, Limits limits);
  HttpExchanges(const HttpExchanges&) = delete;
  HttpExchanges& operator=(const HttpExchanges&) = delete;

  // The reply, or nothing when the request was refused or gave way to a
  // newer one. The object must outlive the task.
  QCoro::Task<std::optional<HttpReply>> send(QNetworkRequest request, HttpMethod method, QByteArray body = {});

  int inFlight() const { return int(inFlight_.size()); }

  // Tests shorten the limits; requests already under way keep theirs.
  void setLimits(Limits limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }

 private:
  enum class Ending { Open, GaveWay, TooLarge, TooLong };
  struct Transfer {
    QPointer<QNetworkReply> reply;
    Ending ending = Ending::Open;
  };

  int maxInFlight_;
  WhenFull whenFull_;
  Limits limits_;
  std::list<std::shared_ptr<Transfer>> inFlight_;  // oldest first
};

// Whether a host name lies under the reserved top-level name "invalid"
// (RFC 6761), which never resolves: such a name is not even looked up.
bool isReservedInvalidHost(const QString& host);

}  // namespace skyquill
