#pragma once

#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/service_addresses.h"

namespace skyquill {

// Client of a PocketBase server's records API. It holds no credentials and
// keeps no connection: every request has a network client of its own. A
// request fails when the server sends nothing for 20 s, and while 4 requests
// of the process are under way a further one fails at once.
class UsageBackend {
 public:
  explicit UsageBackend(QString baseUrl = usageBackendBaseUrl());

  // Posts `fields` as a new record of `collection` to
  // <base>/api/collections/<collection>/records. Ends when the server has
  // stored it (its reply a JSON object, or empty); throws std::runtime_error
  // on an error status, a transfer error, or any other reply. The task
  // doesn't need this object to outlive it.
  QCoro::Task<> createRecord(QString collection, nlohmann::json fields) const;

 private:
  QString baseUrl_;
};

// Milliseconds since the Unix epoch by the system clock, rounded down.
qint64 usageTimestampMillis();

// The one usage record we send: {"timestamp": timestamp}.
nlohmann::json usageRecordFields(qint64 timestamp);

}  // namespace skyquill
