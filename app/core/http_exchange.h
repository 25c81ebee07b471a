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

#include "core/http_transfer.h"

namespace skyquill {

// What is kept of a reply once its connection is closed: the final one,
// after any redirects.
struct HttpReply {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;  // NoError: the whole response arrived
  QString errorText;                                           // a short description of the failure
  int status = 0;                                              // 0 when no HTTP status line arrived
  QByteArray contentType;                                      // the raw Content-Type header; empty when absent
  QByteArray body;
};

enum class HttpMethod { Get, Post };

// The requests of one kind (imports, usage reports): each is sent on a
// connection of its own, closed before the reply is handed back, whatever
// the outcome. The response is read here, byte by byte as it arrives
// (HttpResponseReader), so that each limit holds at the byte that passes it
// and no library buffers what the limits refuse. Only http and https
// addresses are fetched. Every request carries Accept: application/json, a User-Agent
// of the program's own and Accept-Encoding: identity (so that no body needs
// undoing, and none can grow past its limit while being undone). Redirects
// are followed, at most 5 and never from https to http; each hop's host is
// checked before it is looked up. A GET follows 301, 302, 303, 307 and 308;
// a POST only 307 and 308, which ask for the same request again: it is sent
// again, whole, to the new address. Nothing else is ever sent twice: a
// connection that drops before the reply is a failure, never a reason to
// send the request again. A host under the reserved top-level name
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
    // A reply whose status line and header lines pass this fails as soon as
    // they do.
    qint64 maxHeadBytes = 64 * 1024;
  };

  HttpExchanges(int maxInFlight, WhenFull whenFull, Limits limits);
  HttpExchanges(const HttpExchanges&) = delete;
  HttpExchanges& operator=(const HttpExchanges&) = delete;

  // The reply, or nothing when the request was refused or gave way to a
  // newer one. The request's URL and raw headers are sent. The object must
  // outlive the task.
  QCoro::Task<std::optional<HttpReply>> send(QNetworkRequest request, HttpMethod method, QByteArray body = {});

  int inFlight() const { return int(inFlight_.size()); }

  // Tests shorten the limits; requests already under way keep theirs.
  void setLimits(Limits limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }

 private:
  enum class Ending { Open, GaveWay, TooLong };
  // A request under way: its current hop, and what ended it early.
  struct Exchange {
    QPointer<HttpTransfer> hop;
    Ending ending = Ending::Open;
  };

  // Set-up: makes room for one more exchange, or refuses it.
  std::shared_ptr<Exchange> admit();
  // The hops of one exchange, up to its final response or failure.
  QCoro::Task<HttpReply> follow(std::shared_ptr<Exchange> exchange, HttpTransfer::Request request, Limits limits);

  int maxInFlight_;
  WhenFull whenFull_;
  Limits limits_;
  std::list<std::shared_ptr<Exchange>> inFlight_;  // oldest first
};

// Whether a host name lies under the reserved top-level name "invalid"
// (RFC 6761), which never resolves: such a name is not even looked up.
bool isReservedInvalidHost(const QString& host);

}  // namespace skyquill
