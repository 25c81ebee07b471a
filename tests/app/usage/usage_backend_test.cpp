#include "usage/usage_backend.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "http_peer.h"

namespace skyquill {
namespace {

using nlohmann::json;
using testing::HttpPeer;

constexpr char kRecord[] =
    R"({"id":"k3v0sd8fa1h2b9q","collectionId":"pbc_3417829951","collectionName":"SkyquillUsage",)"
    R"("created":"2024-05-01 10:00:00.000Z","timestamp":1714557600123})";
constexpr char kCreateFailed[] = R"({"status":400,"message":"Failed to create record.","data":{}})";
constexpr char kForbidden[] = R"({"status":403,"message":"Only superusers can perform this action.","data":{}})";
constexpr char kNotFound[] = R"({"status":404,"message":"The requested resource wasn't found.","data":{}})";

// What the caller of createRecord sees: the record stored, or a failure.
struct Outcome {
  bool stored = false;
  std::string failure;
};

QCoro::Task<Outcome> settle(UsageBackend backend, QString collection, json fields) {
  Outcome outcome;
  try {
    co_await backend.createRecord(collection, fields);
    outcome.stored = true;
  } catch (const std::exception& error) {
    outcome.failure = error.what();
  }
  co_return outcome;
}

Outcome post(UsageBackend backend, const QString& collection = QStringLiteral("SkyquillUsage")) {
  return QCoro::waitFor(settle(std::move(backend), collection, usageRecordFields(usageTimestampMillis())));
}

Outcome post(const QString& baseUrl, const QString& collection = QStringLiteral("SkyquillUsage")) {
  return post(UsageBackend(baseUrl), collection);
}

TEST(UsageBackend, PostsTheTimestampAsCompactJsonWithOnlyItsTwoHeaders) {
  const struct {
    const char* suffix;
    const char* path;
  } cases[] = {
      {"", "/api/collections/SkyquillUsage/records"},
      {"/", "/api/collections/SkyquillUsage/records"},
      {"/pb", "/pb/api/collections/SkyquillUsage/records"},
      {"/pb/", "/pb/api/collections/SkyquillUsage/records"},
  };
  // What Qt's HTTP client adds by itself; anything else would be ours.
  const QSet<QByteArray> allowedHeaders = {
      "host", "content-type", "content-length", "connection", "accept-language", "accept-encoding", "user-agent"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    HttpPeer pocketBase;
    pocketBase.answer = {.body = kRecord, .contentType = "application/json"};
    const QString base = pocketBase.baseUrl() + QString::fromLatin1(c.suffix);

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Outcome outcome = post(base);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    EXPECT_TRUE(outcome.stored) << outcome.failure;
    ASSERT_EQ(pocketBase.requests().size(), 1);
    const HttpPeer::Request& request = pocketBase.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path.toStdString(), c.path);

    const auto body =
        QRegularExpression(QStringLiteral(R"(^\{"timestamp":(\d+)\}$)")).match(QString::fromUtf8(request.body));
    ASSERT_TRUE(body.hasMatch()) << request.body.toStdString();
    const qint64 timestamp = body.captured(1).toLongLong();
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);

    QMap<QByteArray, QByteArray> headers;
    for (const auto& [name, value] : request.headers) headers.insert(name.toLower(), value);
    EXPECT_EQ(headers.value("content-type"), "application/json");
    EXPECT_EQ(headers.value("accept-language"), "en-US");
    EXPECT_EQ(headers.value("content-length"), QByteArray::number(request.body.size()));
    for (const QByteArray& name : headers.keys()) {
      EXPECT_TRUE(allowedHeaders.contains(name)) << "unexpected header " << name.toStdString();
    }
  }
}

// The request target as sent: no "?", the encoding kept. Each request also
// has a connection of its own, closed by the time its outcome is known.
TEST(UsageBackend, SendsABareRequestTargetOnAConnectionOfItsOwn) {
  const struct {
    const char* suffix;
    const char* collection;
    const char* target;
  } cases[] = {
      {"", "SkyquillUsage", "/api/collections/SkyquillUsage/records"},
      {"/pb/", "a b/c", "/pb/api/collections/a%20b%2Fc/records"},
      {"", "Zürich?#x", "/api/collections/Z%C3%BCrich%3F%23x/records"},
  };
  HttpPeer peer;
  peer.answer = {.body = kRecord, .contentType = "application/json"};
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collection);
    const Outcome outcome = post(peer.baseUrl() + QString::fromLatin1(c.suffix), QString::fromUtf8(c.collection));
    ++sent;
    EXPECT_TRUE(outcome.stored) << outcome.failure;
    ASSERT_EQ(peer.requests().size(), sent);
    EXPECT_EQ(peer.requests().back().method, "POST");
    EXPECT_EQ(peer.requests().back().target.toStdString(), c.target);
    EXPECT_EQ(peer.openedConnections(), sent);
    // The peer keeps connections alive; only the client closing its own
    // network client ends this one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.openConnections() == 0; }));
  }
}

// A backend that drops the connection before answering may have stored the
// record: it is never posted again, and the report fails.
TEST(UsageBackend, PostsOnceWhenTheConnectionDropsBeforeAnyAnswer) {
  HttpPeer pocketBase;
  pocketBase.answer = {.body = kRecord, .contentType = "application/json"};
  pocketBase.dropFirst = 1;
  const Outcome outcome = post(pocketBase.baseUrl());
  std::cout << "posts received by a backend that drops the first connection: " << pocketBase.requests().size() << "\n";
  EXPECT_EQ(pocketBase.requests().size(), 1);
  EXPECT_FALSE(outcome.stored);
}

// A build left with the placeholder address reports nothing: the post fails
// at once, before any lookup.
TEST(UsageBackend, APlaceholderAddressUnderInvalidFailsAtOnce) {
  for (const char* base : {"https://usage.example.invalid", "https://usage.example.invalid./pb"}) {
    SCOPED_TRACE(base);
    const Outcome outcome = post(QString::fromLatin1(base));
    EXPECT_FALSE(outcome.stored);
    EXPECT_NE(outcome.failure.find("not found"), std::string::npos) << outcome.failure;
  }
}

TEST(UsageBackend, DefaultAddressIsTheOneTheEnvironmentNames) {
  HttpPeer pocketBase;
  pocketBase.answer = {.body = kRecord, .contentType = "application/json"};
  const QByteArray saved = qgetenv("SKYQUILL_USAGE_URL");
  qputenv("SKYQUILL_USAGE_URL", (pocketBase.baseUrl() + QStringLiteral("/selfhosted")).toUtf8());
  const Outcome outcome = post(UsageBackend());
  qputenv("SKYQUILL_USAGE_URL", saved);
  EXPECT_TRUE(outcome.stored) << outcome.failure;
  ASSERT_EQ(pocketBase.requests().size(), 1);
  EXPECT_EQ(pocketBase.requests().front().path, QStringLiteral("/selfhosted/api/collections/SkyquillUsage/records"));
}

// A record is stored only when the reply says so: a status below 400 with
// a JSON object (or nothing) as its body.
TEST(UsageBackend, OnlyAnObjectOrEmptyReplyBelow400IsAStoredRecord) {
  // Each case sets up the peer and names the address to post to.
  const auto answers = [](int status, QByteArray body, QByteArray contentType = "application/json") {
    return [=](HttpPeer& peer) {
      peer.answer = {.status = status, .body = body, .contentType = contentType};
      return peer.baseUrl();
    };
  };
  const auto breaksOff = [](QByteArray bytes) {
    return [=](HttpPeer& peer) {
      peer.answer.rawThenHangUp = bytes;
      return peer.baseUrl();
    };
  };
  const struct {
    const char* name;
    std::function<QString(HttpPeer&)> serve;
    HttpPeer::Transport transport;
    bool stored;
  } cases[] = {
      {"record", answers(200, kRecord), HttpPeer::Transport::Http, true},
      {"empty 200", answers(200, ""), HttpPeer::Transport::Http, true},
      {"array 200", answers(200, R"([{"id":"a"}])"), HttpPeer::Transport::Http, false},
      {"text 200", answers(200, "OK", "text/plain"), HttpPeer::Transport::Http, false},
      {"400", answers(400, kCreateFailed), HttpPeer::Transport::Http, false},
      {"403", answers(403, kForbidden), HttpPeer::Transport::Http, false},
      {"404", answers(404, kNotFound), HttpPeer::Transport::Http, false},
      {"500 text", answers(500, "Internal Server Error", "text/plain"), HttpPeer::Transport::Http, false},
      {"502 empty", answers(502, ""), HttpPeer::Transport::Http, false},
      {"connection refused", [](HttpPeer&) { return testing::refusingAddress(); }, HttpPeer::Transport::Http, false},
      {"closed before answering", breaksOff(""), HttpPeer::Transport::Http, false},
      {"closed mid-body",
       breaksOff("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n"
                 R"({"id":"k3v0)"),
       HttpPeer::Transport::Http, false},
      // Had the client accepted the certificate, the server would have
      // answered with a record.
      {"untrusted certificate", answers(200, kRecord), HttpPeer::Transport::Tls, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpPeer peer(c.transport);
    const Outcome outcome = post(c.serve(peer));
    EXPECT_EQ(outcome.stored, c.stored) << outcome.failure;
    if (!c.stored) EXPECT_FALSE(outcome.failure.empty());
  }
}

}  // namespace
}  // namespace skyquill
