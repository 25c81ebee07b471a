// The shared HTTP code against a server that accepts and never answers: how
// many requests wait, which of many quick ones they are, and how they end.

#include "core/http_exchange.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <vector>

#include "flooding_peer.h"
#include "http_peer.h"
#include "process_counts.h"

#include <zlib.h>

namespace skyquill::testing {
namespace {

// Counts the messages that Qt prints (warnings and worse) while it lives.
class QtMessageCount {
 public:
  QtMessageCount() {
    count_ = 0;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type != QtDebugMsg && type != QtInfoMsg) {
        ++count_;
        std::cout << "Qt: " << text.toStdString() << "\n";
      }
    });
  }
  ~QtMessageCount() { qInstallMessageHandler(previous_); }
  int count() const { return count_; }

 private:
  static inline int count_ = 0;
  QtMessageHandler previous_;
};

struct SendEnd {
  bool ended = false;
  std::optional<HttpReply> reply;  // none: refused, or gave way
};

QCoro::Task<> sendRecording(HttpExchanges* exchanges, QUrl url, HttpMethod method, SendEnd* end) {
  end->reply = co_await exchanges->send(QNetworkRequest(url), method, method == HttpMethod::Post ? "{}" : "");
  end->ended = true;
}

// Many requests in a row, more than may be under way at once: the oldest few
// wait when a full set refuses new ones, the newest few when the oldest give
// way; the others end at once without a reply. The few that wait end at the
// idle limit with a short reason, quietly, and nothing of theirs stays open.
TEST(HttpExchanges, AgainstASilentServerOnlyAFewWaitAndEndAtTheIdleLimit) {
  using WhenFull = HttpExchanges::WhenFull;
  const struct {
    const char* name;
    WhenFull whenFull;
    int maxInFlight;
    int requests;
    HttpMethod method;
    int firstWaiting;  // the requests from here to firstWaiting + maxInFlight wait
  } cases[] = {
      {"refusing new ones, as usage reports do", WhenFull::RefuseNew, 4, 600, HttpMethod::Post, 0},
      {"the oldest giving way, as imports do", WhenFull::AbortOldest, 3, 50, HttpMethod::Get, 47},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpPeer silent;
    silent.hold_ = true;
    HttpExchanges exchanges(c.maxInFlight, c.whenFull, {.idle = std::chrono::milliseconds(1500)});
    const int descriptorsBefore = openDescriptors();
    const int threadsBefore = runningThreads();
    const QtMessageCount qtMessages;

    std::vector<SendEnd> ends(size_t(c.requests));
    for (SendEnd& end : ends) (void)sendRecording(&exchanges, QUrl(silent.baseUrl()), c.method, &end);
    const auto endedCount = [&] {
      return int(std::count_if(ends.begin(), ends.end(), [](auto& e) { return e.ended; }));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedCount() == c.requests - c.maxInFlight; }, 2000)) << endedCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.openConnections() == c.maxInFlight; }, 2000))
        << silent.openConnections();
    const int descriptorsAdded = openDescriptors() - descriptorsBefore;
    const int threadsAdded = runningThreads() - threadsBefore;
    std::cout << c.name << ": after " << c.requests << " requests, " << c.requests - endedCount() << " waiting, "
              << silent.openConnections() << " connections open, " << descriptorsAdded << " descriptors and "
              << threadsAdded << " threads added\n";
    EXPECT_EQ(exchanges.inFlight(), c.maxInFlight);
    EXPECT_LE(descriptorsAdded, 4 * c.maxInFlight);
    EXPECT_LE(threadsAdded, c.maxInFlight + 1);
    for (int i = 0; i < c.requests; ++i) {
      const bool waits = i >= c.firstWaiting && i < c.firstWaiting + c.maxInFlight;
      EXPECT_EQ(ends[size_t(i)].ended, !waits) << "request " << i;
      if (!waits) EXPECT_FALSE(ends[size_t(i)].reply) << "request " << i;
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return endedCount() == c.requests; }, 5000));
    for (int i = c.firstWaiting; i < c.firstWaiting + c.maxInFlight; ++i) {
      const std::optional<HttpReply>& reply = ends[size_t(i)].reply;
      ASSERT_TRUE(reply) << "request " << i;
      EXPECT_EQ(reply->error, QNetworkReply::OperationCanceledError);
      EXPECT_EQ(reply->errorText, QStringLiteral("The server did not answer for 1.5 s"));
      EXPECT_EQ(reply->status, 0);
    }
    EXPECT_EQ(exchanges.inFlight(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.openConnections() == 0; }, 2000));
    EXPECT_LE(openDescriptors() - descriptorsBefore, 2);
    EXPECT_EQ(qtMessages.count(), 0) << "requests that gave way or timed out are ended quietly";
  }
}

constexpr qint64 kMiB = 1024 * 1024;

// One request run to its end; the reply, and how long it took.
struct Timed {
  std::optional<HttpReply> reply;
  qint64 ms = 0;
};
Timed exchangeOnce(HttpExchanges& exchanges, const QUrl& url, HttpMethod method = HttpMethod::Get) {
  QElapsedTimer clock;
  clock.start();
  SendEnd end;
  QCoro::waitFor(sendRecording(&exchanges, url, method, &end));
  return {end.reply, clock.elapsed()};
}

// `zeros` zero bytes compressed by zlib: windowBits 31 gives gzip, 15 the
// zlib stream that HTTP calls deflate.
QByteArray compressedZeros(qint64 zeros, int windowBits) {
  z_stream stream{};
  deflateInit2(&stream, 1, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
  const QByteArray block(int(kMiB), '\0');
  QByteArray out;
  char buffer[64 * 1024];
  for (qint64 left = zeros; left >= 0; left -= block.size()) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
    stream.avail_in = uInt(std::min<qint64>(left, block.size()));
    const int flush = left <= block.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&stream);
  return out;
}

// A server that sends far more than it should, as fast as the loopback
// carries it from a thread of its own: each transfer ends at the limit it
// passes, with that limit's reason, reads little beyond it, and Qt has
// nothing to warn about.
TEST(HttpExchanges, EndsAFloodingServerAtTheLimitItPasses) {
  const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  const QByteArray tooLarge = "The response is larger than 16 MiB";
  const auto bomb = [&](const char* coding, int windowBits) {
    const QByteArray body = compressedZeros(256 * kMiB, windowBits);
    return FloodingPeer::Script{.head = ok + "Content-Encoding: " + coding +
                                        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n",
                                .tail = body};
  };
  // What the peer could hand to the loopback before the client closed; the
  // loopback's own buffers (a few MiB) count too. Only a body without a
  // length has to be read up to the limit to be known as too large.
  constexpr qint64 kNothingPastTheLimit = 16 * kMiB;
  const struct {
    const char* name;
    FloodingPeer::Script script;
    QByteArray reason;
    qint64 maxSent;
  } cases[] = {
      {"one huge chunk",
       {.head = ok + "Transfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFF\r\n", .fillerBytes = 1024 * kMiB},
       tooLarge,
       kNothingPastTheLimit},
      {"a chunk size longer than any number",
       {.head = ok + "Transfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFFFFFFFFFF\r\n", .fillerBytes = 1024 * kMiB},
       tooLarge,
       kNothingPastTheLimit},
      {"a body without a length", {.head = ok + "\r\n", .fillerBytes = 1024 * kMiB}, tooLarge, 2 * 16 * kMiB},
      {"a header line of 64 MiB",
       {.head = ok + "X-Filler: ", .filler = 'a', .fillerBytes = 64 * kMiB, .tail = "\r\nContent-Length: 2\r\n\r\n{}"},
       "The response's header is larger than 64 KiB",
       kNothingPastTheLimit},
      {"a gzip bomb of 256 MiB", bomb("gzip", 31), "The response is compressed (gzip), which was not asked for",
       kNothingPastTheLimit},
      {"a deflate bomb of 256 MiB", bomb("deflate", 15),
       "The response is compressed (deflate), which was not asked for", kNothingPastTheLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloodingPeer peer(c.script);
    HttpExchanges exchanges(
        1, HttpExchanges::WhenFull::RefuseNew,
        {.idle = std::chrono::seconds(20), .whole = std::chrono::seconds(60), .maxBodyBytes = 16 * kMiB});
    const QtMessageCount qtMessages;
    resetPeakMemory();
    const double memoryBefore = peakMemoryMiB();
    const Timed end = exchangeOnce(exchanges, QUrl(peer.baseUrl()));
    std::cout << c.name << ": ended after " << end.ms << " ms with \""
              << (end.reply ? end.reply->errorText.toStdString() : "no reply") << "\", "
              << double(peer.sentBytes()) / kMiB << " MiB sent, peak memory " << peakMemoryMiB() - memoryBefore
              << " MiB above the start\n";
    ASSERT_TRUE(end.reply);
    EXPECT_EQ(end.reply->errorText.toStdString(), c.reason.toStdString());
    EXPECT_NE(end.reply->error, QNetworkReply::NoError);
    EXPECT_TRUE(end.reply->body.isEmpty());
    EXPECT_LT(peer.sentBytes(), c.maxSent);
    EXPECT_EQ(qtMessages.count(), 0);
  }
}

}  // namespace
}  // namespace skyquill::testing
