#include "usage/usage_backend.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/http_exchange.h"

namespace skyquill {
namespace {

// Whether a reply body describes a stored record: a JSON object, or nothing.
bool isRecord(const QByteArray& body) {
  if (body.isEmpty()) return true;
  // Read as UTF-8 text, malformed sequences replaced.
  const nlohmann::json parsed =
      nlohmann::json::parse(QString::fromUtf8(body).toStdString(), nullptr, /*allow_exceptions=*/false);
  return parsed.is_object();
}

QNetworkRequest recordRequest(const QString& baseUrl, const QString& collection) {
  QNetworkRequest request(serviceUrl(baseUrl, QStringLiteral("/api/collections/") +
                                                  QString::fromLatin1(QUrl::toPercentEncoding(collection)) +
                                                  QStringLiteral("/records")));
  // Set as raw headers so that Qt adds no parameter to either value.
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("Accept-Language", "en-US");
  return request;
}

// Reports are best-effort: a few may be under way, and one more is dropped.
HttpExchanges& reportExchanges() {
  static HttpExchanges exchanges(4, HttpExchanges::WhenFull::RefuseNew, {.idle = std::chrono::seconds(20)});
  return exchanges;
}

// A free coroutine so that nothing in it refers to the UsageBackend, whose
// owner (a summary screen) may be gone before the reply arrives.
QCoro::Task<> postRecord(QNetworkRequest request, QByteArray body) {
  // A network client of its own: no connection outlives the request, and it
  // is gone before anyone sees the outcome.
  const std::optional<HttpReply> answer = co_await reportExchanges().send(request, HttpMethod::Post, body);
  if (!answer) throw std::runtime_error("Usage report dropped: too many under way");
  const HttpReply& reply = *answer;
  if (reply.status >= 400) throw std::runtime_error("Usage backend answered HTTP " + std::to_string(reply.status));
  if (reply.error != QNetworkReply::NoError) {
    throw std::runtime_error("Usage backend not reached: " + reply.errorText.toStdString());
  }
  if (!isRecord(reply.body)) throw std::runtime_error("Usage backend's reply is not a record");
}

}  // namespace

UsageBackend::UsageBackend(QString baseUrl) : baseUrl_(std::move(baseUrl)) {}

QCoro::Task<> UsageBackend::createRecord(QString collection, nlohmann::json fields) const {
  return postRecord(recordRequest(baseUrl_, collection), QByteArray::fromStdString(fields.dump()));
}

qint64 usageTimestampMillis() {
  using namespace std::chrono;
  const auto micros = time_point_cast<microseconds>(system_clock::now()).time_since_epoch();
  return floor<milliseconds>(micros).count();
}

nlohmann::json usageRecordFields(qint64 timestamp) { return nlohmann::json{{"timestamp", timestamp}}; }

}  // namespace skyquill
