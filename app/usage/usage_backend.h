#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "core/http_exchange.h"
#include "core/service_addresses.h"

namespace skyquill {

// A request to the usage backend that did not yield a record.
class UsageBackendError : public std::runtime_error {
 public:
  UsageBackendError(const std::string& message, int status, nlohmann::json body);

  // The HTTP status of the reply; 0 when no reply arrived (lookup, connection,
  // TLS, an interrupted transfer).
  int status() const noexcept { return status_; }
  // The reply's body: its JSON value, the text itself when it isn't JSON,
  // null when it was empty or there was none.
  const nlohmann::json& body() const noexcept { return body_; }

 private:
  int status_;
  nlohmann::json body_;
};

// Client of a PocketBase server's records API. It holds no credentials and
// keeps no connection: every request has a connection of its own. A
// request fails when the server sends nothing for 20 s, and while 4 requests
// of the process are under way a further one fails at once.
class UsageBackend {
 public:
  explicit UsageBackend(QString baseUrl = usageBackendBaseUrl());

  // Posts `fields` as a new record of `collection`; yields the record the
  // server describes in its reply, or throws UsageBackendError. The task
  // doesn't need this object to outlive it.
  QCoro::Task<nlohmann::json> createRecord(QString collection, nlohmann::json fields) const;

  // <base>/api/collections/<collection>/records, joined with exactly one "/".
  static QUrl recordsUrl(const QString& baseUrl, const QString& collection);

  const QString& baseUrl() const noexcept { return baseUrl_; }

 private:
  QString baseUrl_;
};

// The exchanges that carry the reports. Tests wait for them to empty.
HttpExchanges& reportExchanges();

// Milliseconds since the Unix epoch by the system clock, rounded down.
qint64 usageTimestampMillis();

// The one usage record we send: {"timestamp": timestamp}.
nlohmann::json usageRecordFields(qint64 timestamp);

}  // namespace skyquill
