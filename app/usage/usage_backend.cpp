#include "usage/usage_backend.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <optional>
#include <utility>

#include "core/http_exchange.h"

namespace skyquill {
namespace {

// Empty -> null; JSON -> its value; anything else -> the text as a string.
nlohmann::json parseBody(const QByteArray& bytes) {
  // Decoding through QString replaces malformed UTF-8, so the text we keep
  // can always be serialised again.
  const std::string text = QString::fromUtf8(bytes).toStdString();
  if (text.empty()) return nullptr;
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return nlohmann::json(text);
  return parsed;
}

QNetworkRequest recordRequest(const QUrl& url) {
  QNetworkRequest request(url);
  // Set as raw headers so that Qt adds no parameter to either value.
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("Accept-Language", "en-US");
  return request;
}

// A free coroutine so that nothing in it refers to the UsageBackend, whose
// owner (a summary screen) may be gone before the reply arrives.
QCoro::Task<nlohmann::json> postRecord(QUrl url, QByteArray body) {
  // A connection of its own: none outlives the request, and it is closed
  // before anyone sees the outcome.
  const std::optional<HttpReply> answer = co_await reportExchanges().send(recordRequest(url), HttpMethod::Post, body);
  if (!answer) throw UsageBackendError("Usage report dropped: too many under way", 0, nullptr);
  const HttpReply& reply = *answer;

  nlohmann::json parsed = parseBody(reply.body);
  if (reply.status >= 400) {
    throw UsageBackendError("Usage backend answered HTTP " + std::to_string(reply.status), reply.status,
                            std::move(parsed));
  }
  if (reply.error != QNetworkReply::NoError) {
    throw UsageBackendError("Usage backend not reached: " + reply.errorText.toStdString(), 0, std::move(parsed));
  }
  if (parsed.is_null()) co_return nlohmann::json::object();
  if (!parsed.is_object()) {
    throw UsageBackendError("Usage backend's reply is not a record", reply.status, std::move(parsed));
  }
  co_return parsed;
}

}  // namespace

// Reports are best-effort: a few may be under way, and one more is dropped.
HttpExchanges& reportExchanges() {
  static HttpExchanges exchanges(4, HttpExchanges::WhenFull::RefuseNew, {.idle = std::chrono::seconds(20)});
  return exchanges;
}

UsageBackendError::UsageBackendError(const std::string& message, int status, nlohmann::json body)
    : std::runtime_error(message), status_(status), body_(std::move(body)) {}

UsageBackend::UsageBackend(QString baseUrl) : baseUrl_(std::move(baseUrl)) {}

QCoro::Task<nlohmann::json> UsageBackend::createRecord(QString collection, nlohmann::json fields) const {
  return postRecord(recordsUrl(baseUrl_, collection), QByteArray::fromStdString(fields.dump()));
}

QUrl UsageBackend::recordsUrl(const QString& baseUrl, const QString& collection) {
  return serviceUrl(baseUrl, QStringLiteral("/api/collections/") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(collection)) + QStringLiteral("/records"));
}

qint64 usageTimestampMillis() {
  using namespace std::chrono;
  const auto micros = time_point_cast<microseconds>(system_clock::now()).time_since_epoch();
  return floor<milliseconds>(micros).count();
}

nlohmann::json usageRecordFields(qint64 timestamp) { return nlohmann::json{{"timestamp", timestamp}}; }

}  // namespace skyquill
