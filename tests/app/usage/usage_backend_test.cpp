/*
 * Checks what UsageBackend puts on the wire and what it makes of each kind of answer, with an
 * HttpPeer standing in for the server. Most tests set up the peer's answer, call post, and then
 * compare two things: the Outcome it returns and the requests the peer has noted. post blocks
 * until settle has turned the record or the exception into an Outcome, so the peer must be
 * configured before the call. The tests of the URL, of the placeholder address and of the
 * environment variable need no peer.
 */
#include "usage/usage_backend.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <iostream>
#include <optional>

#include "http_peer.h"

namespace skyquill {
namespace {

using nlohmann::json;
using testing::HttpPeer;

// The adjacent literals join into one JSON text. Tests compare it parsed, so key order and spacing
// don't matter, but it has to stay valid JSON.
constexpr char kRecord[] =
    R"({"id":"k3v0sd8fa1h2b9q","collectionId":"pbc_3417829951","collectionName":"SkyquillUsage",)"
    R"("created":"2024-05-01 10:00:00.000Z","timestamp":1714557600123})";
constexpr char kCreateFailed[] = R"({"status":400,"message":"Failed to create record.","data":{}})";
constexpr char kForbidden[] = R"({"status":403,"message":"Only superusers can perform this action.","data":{}})";
constexpr char kNotFound[] = R"({"status":404,"message":"The requested resource wasn't found.","data":{}})";

// What createRecord yielded: a record, or a failure with its status and body.
struct Outcome {
  std::optional<json> record;
  // Stays -1 unless a UsageBackendError was caught. Zero would not do as the default, because the
  // tests expect it as the status of a failure without an HTTP answer.
  int status = -1;
  json body;
  std::string unexpected;  // any other exception
};

// The parameters are taken by value so that they live in the coroutine frame across the co_await.
// Exceptions derived from std::exception end up as data in the Outcome, which lets a test check
// them after the wait.
QCoro::Task<Outcome> settle(UsageBackend backend, QString collection, json fields) {
  Outcome outcome;
  try {
    outcome.record = co_await backend.createRecord(collection, fields);
  } catch (const UsageBackendError& error) {
    outcome.status = error.status();
    outcome.body = error.body();
  } catch (const std::exception& error) {
    outcome.unexpected = error.what();
  }
  co_return outcome;
}

Outcome post(const QString& baseUrl, const QString& collection = QStringLiteral("SkyquillUsage")) {
  // The timestamp is taken while the arguments are built, before anything is sent. waitFor then
  // runs an event loop until settle is done.
  return QCoro::waitFor(settle(UsageBackend(baseUrl), collection, usageRecordFields(usageTimestampMillis())));
}

TEST(UsageBackend, RecordsUrlJoinsWithOneSlashAndEncodesTheCollection) {
  // The base may end in a slash or carry a path of its own, which is kept. In the collection a
  // slash becomes %2F, so "a b/c" stays a single path segment, and "?" and "#" are encoded so that
  // they can't start a query or a fragment.
  const struct {
    const char* base;
    const char* collection;
    const char* url;
  } cases[] = {
      {"https://pb.example.org", "SkyquillUsage", "https://pb.example.org/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/", "SkyquillUsage", "https://pb.example.org/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/pb", "SkyquillUsage", "https://pb.example.org/pb/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org", "a b/c", "https://pb.example.org/api/collections/a%20b%2Fc/records"},
      {"https://pb.example.org", "Zürich?#x", "https://pb.example.org/api/collections/Z%C3%BCrich%3F%23x/records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.collection);
    // The literals are decoded as UTF-8, so the "ü" of "Zürich" is one character, which the URL
    // then shows as its two bytes, %C3%BC.
    const QUrl url = UsageBackend::recordsUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.collection));
    EXPECT_EQ(url.toEncoded().toStdString(), c.url);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
  }
}

TEST(UsageBackend, PostsTheTimestampAsCompactJsonWithOnlyItsTwoHeaders) {
  // The suffix is appended to the peer's address. With and without a trailing slash, the same path
  // must arrive.
  const struct {
    const char* suffix;
    const char* path;
  } cases[] = {
      {"", "/api/collections/SkyquillUsage/records"},
      {"/", "/api/collections/SkyquillUsage/records"},
      {"/pb", "/pb/api/collections/SkyquillUsage/records"},
      {"/pb/", "/pb/api/collections/SkyquillUsage/records"},
  };
  // Ours, and what HTTP itself needs; nothing else.
  const QSet<QByteArray> allowedHeaders = {"host",       "content-type",    "content-length",  "connection",
                                           "user-agent", "accept-language", "accept-encoding", "accept"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    // A new peer for each case, so that the request count below starts from zero.
    HttpPeer pocketBase;
    pocketBase.answer_ = {.body = kRecord, .contentType = "application/json"};
    const QString base = pocketBase.baseUrl() + QString::fromLatin1(c.suffix);

    // The two clock readings enclose the call to post, so the timestamp in the body must lie
    // between them, both ends included.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Outcome outcome = post(base);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // An empty optional never equals a JSON value, so a failed post is caught here too.
    EXPECT_EQ(outcome.record, json::parse(kRecord));
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(pocketBase.requests().size(), 1);
    const HttpPeer::Request& request = pocketBase.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path.toStdString(), c.path);

    // The anchors and the lack of any space in the pattern make this strict:
    // {"timestamp":1714557600123} matches, while a space after the colon, a quoted number or a
    // second field does not.
    const auto body =
        QRegularExpression(QStringLiteral(R"(^\{"timestamp":(\d+)\}$)")).match(QString::fromUtf8(request.body));
    ASSERT_TRUE(body.hasMatch()) << request.body.toStdString();
    const qint64 timestamp = body.captured(1).toLongLong();
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);

    QMap<QByteArray, QByteArray> headers;
    // Header names are case-insensitive in HTTP, so they are lowered before the lookups.
    for (const auto& [name, value] : request.headers) headers.insert(name.toLower(), value);
    EXPECT_EQ(headers.value("content-type"), "application/json");
    EXPECT_EQ(headers.value("accept-language"), "en-US");
    EXPECT_EQ(headers.value("content-length"), QByteArray::number(request.body.size()));
    EXPECT_EQ(headers.value("accept"), "application/json");
    EXPECT_EQ(headers.value("user-agent"), "Skyquill/" SKYQUILL_VERSION);
    EXPECT_FALSE(headers.contains("authorization"));
    // Walks the headers that did arrive, so a new one that nobody listed fails the test by name.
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
  };
  // One peer serves both cases, so its counts add up; sent is the total expected after each post.
  // A connection reused for the second post would leave openedConnections at 1.
  HttpPeer peer;
  peer.answer_ = {.body = kRecord, .contentType = "application/json"};
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collection);
    const Outcome outcome = post(peer.baseUrl() + QString::fromLatin1(c.suffix), QString::fromUtf8(c.collection));
    ++sent;
    EXPECT_EQ(outcome.record, json::parse(kRecord));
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
  pocketBase.answer_ = {.body = kRecord, .contentType = "application/json"};
  // Only the first connection is dropped. A second post would be answered with the record, and so
  // would show both in the request count and in the outcome.
  pocketBase.dropFirst_ = 1;
  const Outcome outcome = post(pocketBase.baseUrl());
  std::cout << "posts received by a backend that drops the first connection: " << pocketBase.requests().size() << "\n";
  EXPECT_EQ(pocketBase.requests().size(), 1);
  EXPECT_EQ(outcome.record, std::nullopt);
  // Zero marks a failure reported by the backend without an HTTP status; -1 would mean that no
  // UsageBackendError was thrown.
  EXPECT_EQ(outcome.status, 0);
}

// A server that asks for the same request at another address (307, 308;
// PocketBase itself does for an alias of its host) gets the record again,
// whole, at each hop, up to 5 of them. A redirect that would turn the post
// into a GET is not followed, and a connection dropped at any hop is never
// followed by a second post to that hop.
TEST(UsageBackend, PostsTheRecordAgainAtEachHopThatAsksForIt) {
  // posts counts the first request and each one repeated after a redirect. Five hops give 1 + 5 =
  // 6 posts, the last of which is stored. Six hops also give 6 posts, but the sixth is answered by
  // yet another redirect, which is no longer followed, so nothing is stored.
  const struct {
    const char* name;
    int hopStatus;
    int hops;
    bool dropAtTheEnd;
    int posts;
    bool stored;
  } cases[] = {
      {"307 once", 307, 1, false, 2, true},       {"308 five times", 308, 5, false, 6, true},
      {"307 six times", 307, 6, false, 6, false}, {"307, then the connection drops", 307, 1, true, 2, false},
      {"302", 302, 1, false, 1, false},           {"303", 303, 1, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpPeer pocketBase;
    pocketBase.answer_ = {.body = kRecord, .contentType = "application/json"};
    pocketBase.hopStatus_ = c.hopStatus;
    pocketBase.dropFirst_ = c.dropAtTheEnd ? 1 : 0;
    const Outcome outcome = post(pocketBase.baseUrlRedirecting(c.hops));
    ASSERT_EQ(pocketBase.requests().size(), c.posts);
    const QByteArray body = pocketBase.requests().front().body;
    EXPECT_TRUE(body.startsWith("{\"timestamp\":")) << body.toStdString();
    for (const HttpPeer::Request& request : pocketBase.requests()) {
      EXPECT_EQ(request.method, "POST");
      EXPECT_EQ(request.body, body);
    }
    // Whether the last post reached the records past every hop.
    EXPECT_EQ(!pocketBase.requests().back().path.startsWith(QStringLiteral("/hops/")), c.posts > c.hops);
    EXPECT_EQ(outcome.record == json::parse(kRecord), c.stored);
  }
}

// A build left with the placeholder address reports nothing: the post fails
// at once, before any lookup.
TEST(UsageBackend, APlaceholderAddressUnderInvalidFailsAtOnce) {
  // The second address ends its host in the root dot and adds a path; neither may hide the
  // reserved name.
  for (const char* base : {"https://usage.example.invalid", "https://usage.example.invalid./pb"}) {
    SCOPED_TRACE(base);
    const Outcome outcome = post(QString::fromLatin1(base));
    // An empty text here shows that the failure came as a UsageBackendError and not as some other
    // exception.
    EXPECT_EQ(outcome.unexpected, "");
    EXPECT_EQ(outcome.record, std::nullopt);
    EXPECT_EQ(outcome.status, 0);
  }
}

TEST(UsageBackend, DefaultAddressIsTheOneTheEnvironmentNames) {
  const QByteArray saved = qgetenv("SKYQUILL_USAGE_URL");
  qputenv("SKYQUILL_USAGE_URL", "http://127.0.0.1:9/selfhosted");
  // Expected, not asserted, so that a mismatch still lets the test go on to put the saved value
  // back.
  EXPECT_EQ(UsageBackend().baseUrl(), QStringLiteral("http://127.0.0.1:9/selfhosted"));
  qputenv("SKYQUILL_USAGE_URL", saved);
}

TEST(UsageBackend, EachReplyYieldsTheRecordOrAFailureWithItsStatus) {
  constexpr int kTransport = 0;
  constexpr int kRecordYielded = -1;
  // Each case sets up the peer and names the address to post to.
  const auto answers = [](int status, QByteArray body, QByteArray contentType = "application/json") {
    // Captures by value, because the lambda is kept in the table and called after the arguments of
    // answers are gone.
    return [=](HttpPeer& peer) {
      peer.answer_ = {.status = status, .body = body, .contentType = contentType};
      return peer.baseUrl();
    };
  };
  const auto breaksOff = [](QByteArray bytes) {
    return [=](HttpPeer& peer) {
      // The peer sends exactly these bytes and hangs up. In the mid-body case the header announces
      // 200 bytes and only 11 follow, so the reply counts as a transport failure despite its 200
      // status line.
      peer.answer_.rawThenHangUp = bytes;
      return peer.baseUrl();
    };
  };
  // A 200 is a success only with a JSON object or an empty body, which yields an empty object. An
  // array or plain text fails with status 200 and hands the content on as the failure's body, text
  // as a JSON string. An empty error reply has a null body.
  const struct {
    const char* name;
    std::function<QString(HttpPeer&)> serve;
    HttpPeer::Transport transport;
    int status;     // kRecordYielded, or the failure's status
    json expected;  // the record, or the failure's body
  } cases[] = {
      {"record", answers(200, kRecord), HttpPeer::Transport::Http, kRecordYielded, json::parse(kRecord)},
      {"empty 200", answers(200, ""), HttpPeer::Transport::Http, kRecordYielded, json::object()},
      {"array 200", answers(200, R"([{"id":"a"}])"), HttpPeer::Transport::Http, 200, json::parse(R"([{"id":"a"}])")},
      {"text 200", answers(200, "OK", "text/plain"), HttpPeer::Transport::Http, 200, "OK"},
      {"400", answers(400, kCreateFailed), HttpPeer::Transport::Http, 400, json::parse(kCreateFailed)},
      {"403", answers(403, kForbidden), HttpPeer::Transport::Http, 403, json::parse(kForbidden)},
      {"404", answers(404, kNotFound), HttpPeer::Transport::Http, 404, json::parse(kNotFound)},
      {"500 text", answers(500, "Internal Server Error", "text/plain"), HttpPeer::Transport::Http, 500,
       "Internal Server Error"},
      {"502 empty", answers(502, ""), HttpPeer::Transport::Http, 502, nullptr},
      {"connection refused", [](HttpPeer&) { return testing::refusingAddress(); }, HttpPeer::Transport::Http,
       kTransport, nullptr},
      {"closed before answering", breaksOff(""), HttpPeer::Transport::Http, kTransport, nullptr},
      {"closed mid-body",
       breaksOff("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n"
                 R"({"id":"k3v0)"),
       HttpPeer::Transport::Http, kTransport, nullptr},
      // Had the client accepted the certificate, the server would have
      // answered with a record.
      {"untrusted certificate", answers(200, kRecord), HttpPeer::Transport::Tls, kTransport, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpPeer peer(c.transport);
    // serve runs first, as the argument of post, so the peer is set up before the request leaves.
    const Outcome outcome = post(c.serve(peer));
    EXPECT_EQ(outcome.unexpected, "");
    if (c.status == kRecordYielded) {
      EXPECT_EQ(outcome.record, c.expected);
    } else {
      EXPECT_EQ(outcome.record, std::nullopt);
      EXPECT_EQ(outcome.status, c.status);
      // The body is not compared for a transport failure, so the nullptr in those rows is never
      // used.
      if (c.status != kTransport) EXPECT_EQ(outcome.body, c.expected);
    }
  }
}

}  // namespace
}  // namespace skyquill
