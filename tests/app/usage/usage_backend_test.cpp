#include "usage/usage_backend.h"

#include <gtest/gtest.h>

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace skyquill {
namespace {

using nlohmann::json;

constexpr char kRecord[] =
    R"({"id":"k3v0sd8fa1h2b9q","collectionId":"pbc_3417829951","collectionName":"SkyquillUsage",)"
    R"("created":"2024-05-01 10:00:00.000Z","timestamp":1714557600123})";
constexpr char kCreateFailed[] = R"({"status":400,"message":"Failed to create record.","data":{}})";
constexpr char kForbidden[] =
    R"({"status":403,"message":"Only superusers can perform this action.","data":{}})";
constexpr char kNotFound[] =
    R"({"status":404,"message":"The requested resource wasn't found.","data":{}})";

// Self-signed for 127.0.0.1, so no system trust store accepts it.
constexpr char kUntrustedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUe9/t54OnG4xj21eFy7egNQ+bJyswCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyMDIyMDE0NFoYDzIxMjYxMTI2
MjIwMTQ0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARLskVq6nZFyN3P0Zu5fuSaIAkIaPesiRUZ+YHU8Reu8oWxw1RDfSlY
NC/n4OoJRXZsF8gvr9dj6jf9weNI3FP2o2QwYjAdBgNVHQ4EFgQUEDIe3Ry+aD6E
JvmI/Dy3nxMAC7owHwYDVR0jBBgwFoAUEDIe3Ry+aD6EJvmI/Dy3nxMAC7owDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCgbAV33IvED6DWCQS40/UvHvgEJc8jbL4OA49zcaLp1QIhAM59I8YsmEAZLVU7
vP24ziFV4B89MUG8WPycaex9g0Ml
-----END CERTIFICATE-----
)";
constexpr char kUntrustedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgaGGVbxmedR+r+GhU
zJ2MwjixLIetAvpZ0yo9Oqeg/xGhRANCAARLskVq6nZFyN3P0Zu5fuSaIAkIaPes
iRUZ+YHU8Reu8oWxw1RDfSlYNC/n4OoJRXZsF8gvr9dj6jf9weNI3FP2
-----END PRIVATE KEY-----
)";

// Stands in for PocketBase: records each request and answers every one with
// the same status and body.
class PocketBaseStandIn : public QAbstractHttpServer {
 public:
  struct Request {
    QHttpServerRequest::Method method;
    QString path;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
  };

  int status = 200;
  QByteArray body = kRecord;
  QByteArray contentType = "application/json";
  QList<Request> requests;

  QString listenHttp() {
    return QStringLiteral("http://127.0.0.1:%1").arg(listen(QHostAddress::LocalHost));
  }
  QString listenHttpsUntrusted() {
    sslSetup(QSslCertificate(kUntrustedCertificate), QSslKey(kUntrustedKey, QSsl::Ec));
    return QStringLiteral("https://127.0.0.1:%1").arg(listen(QHostAddress::LocalHost));
  }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    requests.append({request.method(), request.url().path(), request.body(), request.headers()});
    makeResponder(request, socket)
        .write(body, {{"Content-Type", contentType}}, QHttpServerResponder::StatusCode(status));
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

// A bare TCP peer for what QHttpServer hides or can't do: it keeps each raw
// request, writes `answer` verbatim and then either keeps the connection or
// drops it.
class RawPeer : public QObject {
 public:
  QByteArray answer;
  bool dropAfterAnswer = false;
  QList<QByteArray> requests;
  int connections = 0;
  int openConnections = 0;

  QString listen() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    server_.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
  }

 private:
  static bool isComplete(const QByteArray& request) {
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    static const QRegularExpression length(QStringLiteral("\r\ncontent-length: *(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = length.match(QString::fromLatin1(request.left(headerEnd)));
    const qsizetype bodyLength = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    return request.size() >= headerEnd + 4 + bodyLength;
  }

  void serve(QTcpSocket* socket) {
    ++connections;
    ++openConnections;
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      --openConnections;
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
      *received += socket->readAll();
      if (!isComplete(*received)) return;
      requests.append(std::exchange(*received, {}));
      socket->write(answer);
      if (dropAfterAnswer) socket->disconnectFromHost();  // after flushing the answer
    });
  }

  QTcpServer server_;
};

QByteArray rawAnswer(int status, const QByteArray& body) {
  return "HTTP/1.1 " + QByteArray::number(status) +
         " X\r\nContent-Type: application/json\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// What createRecord yielded: a record, or a failure with its status and body.
struct Outcome {
  std::optional<json> record;
  int status = -1;
  json body;
  std::string unexpected;  // any other exception
};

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
  return QCoro::waitFor(
      settle(UsageBackend(baseUrl), collection, usageRecordFields(usageTimestampMillis())));
}

TEST(UsageBackend, RecordsUrlJoinsWithOneSlashAndEncodesTheCollection) {
  const struct {
    const char* base;
    const char* collection;
    const char* url;
  } cases[] = {
      {"https://pb.example.org", "SkyquillUsage",
       "https://pb.example.org/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/", "SkyquillUsage",
       "https://pb.example.org/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/pb", "SkyquillUsage",
       "https://pb.example.org/pb/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org", "a b/c", "https://pb.example.org/api/collections/a%20b%2Fc/records"},
      {"https://pb.example.org", "Zürich?#x",
       "https://pb.example.org/api/collections/Z%C3%BCrich%3F%23x/records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.collection);
    const QUrl url = UsageBackend::recordsUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.collection));
    EXPECT_EQ(url.toEncoded().toStdString(), c.url);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
  }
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
  const QSet<QByteArray> allowedHeaders = {"host",       "content-type",    "content-length",
                                           "connection", "accept-language", "accept-encoding",
                                           "user-agent"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    PocketBaseStandIn pocketBase;
    const QString base = pocketBase.listenHttp() + QString::fromLatin1(c.suffix);

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Outcome outcome = post(base);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    EXPECT_EQ(outcome.record, json::parse(kRecord));
    ASSERT_EQ(pocketBase.requests.size(), 1);
    const auto& request = pocketBase.requests.front();
    EXPECT_EQ(request.method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(request.path.toStdString(), c.path);

    const auto body = QRegularExpression(QStringLiteral(R"(^\{"timestamp":(\d+)\}$)"))
                          .match(QString::fromUtf8(request.body));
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

// The raw request line shows what QHttpServer's parsed URL hides: no "?",
// the encoding as sent. Each request also has a connection of its own, closed
// by the time its outcome is known.
TEST(UsageBackend, SendsABareRequestTargetOnAConnectionOfItsOwn) {
  const struct {
    const char* suffix;
    const char* collection;
    const char* requestLine;
  } cases[] = {
      {"", "SkyquillUsage", "POST /api/collections/SkyquillUsage/records HTTP/1.1"},
      {"/pb/", "a b/c", "POST /pb/api/collections/a%20b%2Fc/records HTTP/1.1"},
  };
  RawPeer peer;
  peer.answer = rawAnswer(200, kRecord);
  const QString base = peer.listen();
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collection);
    const Outcome outcome = post(base + QString::fromLatin1(c.suffix), QString::fromUtf8(c.collection));
    ++sent;
    EXPECT_EQ(outcome.record, json::parse(kRecord));
    ASSERT_EQ(peer.requests.size(), sent);
    const QByteArray& raw = peer.requests.back();
    EXPECT_EQ(raw.left(raw.indexOf("\r\n")).toStdString(), c.requestLine);
    EXPECT_EQ(peer.connections, sent);
    // The peer keeps connections alive; only the client closing its own
    // network client ends this one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.openConnections == 0; }));
  }
}

TEST(UsageBackend, DefaultAddressIsTheOneTheEnvironmentNames) {
  qputenv("SKYQUILL_USAGE_URL", "http://127.0.0.1:9/selfhosted");
  EXPECT_EQ(UsageBackend().baseUrl(), QStringLiteral("http://127.0.0.1:9/selfhosted"));
  qunsetenv("SKYQUILL_USAGE_URL");
}

struct Peers {
  PocketBaseStandIn pocketBase;
  RawPeer raw;
};

TEST(UsageBackend, EachReplyYieldsTheRecordOrAFailureWithItsStatus) {
  constexpr int kTransport = 0;
  constexpr int kRecordYielded = -1;
  const auto pocketBase = [](int status, QByteArray body,
                             QByteArray contentType = "application/json") {
    return [=](Peers& peers) {
      peers.pocketBase.status = status;
      peers.pocketBase.body = body;
      peers.pocketBase.contentType = contentType;
      return peers.pocketBase.listenHttp();
    };
  };
  const auto raw = [](QByteArray answer) {
    return [=](Peers& peers) {
      peers.raw.answer = answer;
      peers.raw.dropAfterAnswer = true;
      return peers.raw.listen();
    };
  };
  const struct {
    const char* name;
    std::function<QString(Peers&)> serve;
    int status;  // kRecordYielded, or the failure's status
    json expected;  // the record, or the failure's body
  } cases[] = {
      {"record", pocketBase(200, kRecord), kRecordYielded, json::parse(kRecord)},
      {"empty 200", pocketBase(200, ""), kRecordYielded, json::object()},
      {"array 200", pocketBase(200, R"([{"id":"a"}])"), 200, json::parse(R"([{"id":"a"}])")},
      {"text 200", pocketBase(200, "OK", "text/plain"), 200, "OK"},
      {"400", pocketBase(400, kCreateFailed), 400, json::parse(kCreateFailed)},
      {"403", pocketBase(403, kForbidden), 403, json::parse(kForbidden)},
      {"404", pocketBase(404, kNotFound), 404, json::parse(kNotFound)},
      {"500 text", pocketBase(500, "Internal Server Error", "text/plain"), 500,
       "Internal Server Error"},
      {"502 empty", pocketBase(502, ""), 502, nullptr},
      {"connection refused",
       [](Peers&) {
         QTcpServer closed;
         closed.listen(QHostAddress::LocalHost);
         const quint16 port = closed.serverPort();
         closed.close();
         return QStringLiteral("http://127.0.0.1:%1").arg(port);
       },
       kTransport, nullptr},
      {"closed before answering", raw(""), kTransport, nullptr},
      {"closed mid-body",
       raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n"
           R"({"id":"k3v0)"),
       kTransport, nullptr},
      // Had the client accepted the certificate, the server would have
      // answered with a record.
      {"untrusted certificate",
       [](Peers& peers) { return peers.pocketBase.listenHttpsUntrusted(); }, kTransport, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Peers peers;
    const Outcome outcome = post(c.serve(peers));
    EXPECT_EQ(outcome.unexpected, "");
    if (c.status == kRecordYielded) {
      EXPECT_EQ(outcome.record, c.expected);
    } else {
      EXPECT_EQ(outcome.record, std::nullopt);
      EXPECT_EQ(outcome.status, c.status);
      if (c.status != kTransport) EXPECT_EQ(outcome.body, c.expected);
    }
  }
}

}  // namespace
}  // namespace skyquill
