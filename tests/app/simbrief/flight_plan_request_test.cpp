// The request that reaches SimBrief's fetcher, and how the transfer ends.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>

#include "http_peer.h"
#include "outcome.h"
#include "plan_fixture.h"
#include "simbrief/flight_plan_request.h"

namespace skyquill::simbrief::testing {
namespace {

using skyquill::testing::HttpPeer;
using skyquill::testing::peerCertificate;
using skyquill::testing::refusingAddress;

// A base address with or without a trailing slash must give the same URL, with a single slash
// before "api".
TEST(FetcherUrl, AppendsTheFetcherPathToTheBaseAddress) {
  for (const QString& base :
       {QStringLiteral("https://www.simbrief.com"), QStringLiteral("https://www.simbrief.com/")}) {
    EXPECT_EQ(fetcherUrl(base, QStringLiteral("1234567")).toEncoded(),
              "https://www.simbrief.com/api/xml.fetcher.php?userid=1234567&json=1")
        << base.toStdString();
  }
}

// Checks the ID in both directions: the raw query must have the exact encoding, and decoding it
// must give back the ID unchanged, blanks included.
TEST(FetchFlightPlan, SendsThePilotIdAsOneUseridValueBesideJson1) {
  struct Case {
    QString pilotId;
    QString rawQuery;
  };
  // Characters with a meaning in a query have to be escaped. A bare "&" would start a new
  // parameter, "#" would cut the query off, and servers that decode forms read "+" as a blank. A
  // "%" is escaped too: "%41" goes out as "%2541", or the server would see "A".
  const Case cases[] = {
      {QStringLiteral("1234567"), QStringLiteral("userid=1234567&json=1")},
      {QString(), QStringLiteral("userid=&json=1")},
      {QStringLiteral(" 12 34 "), QStringLiteral("userid=%2012%2034%20&json=1")},
      {QStringLiteral("1&json=0#x=y+z"), QStringLiteral("userid=1%26json%3D0%23x%3Dy%2Bz&json=1")},
      {QStringLiteral("%41"), QStringLiteral("userid=%2541&json=1")},
      {QStringLiteral("Zürich"), QStringLiteral("userid=Z%C3%BCrich&json=1")},
  };
  HttpPeer peer;
  peer.answer_.body = flightPlanJson();
  for (const Case& c : cases) {
    SCOPED_TRACE("pilot ID \"" + c.pilotId.toStdString() + "\"");
    EXPECT_TRUE(matches(fetchOutcome(peer.baseUrl(), c.pilotId), yields("LSZH", "ANEKI1L")));
    // Must hold before back() is called, which needs a non-empty list.
    ASSERT_FALSE(peer.requests().isEmpty());
    const HttpPeer::Request& request = peer.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/api/xml.fetcher.php"));
    EXPECT_EQ(request.rawQuery, c.rawQuery);
    // With "1&json=0#x=y+z" an unescaped "&" would give a third item, and a second value for json.
    EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(request.query.queryItemValue("userid", QUrl::FullyDecoded), c.pilotId);
    EXPECT_EQ(request.query.queryItemValue("json"), QStringLiteral("1"));
    EXPECT_TRUE(request.body.isEmpty());
  }
}

// The fetcher learns who asks and what is wanted, and is asked for no
// content coding, so that nothing has to be undone past the size limit.
TEST(FetchFlightPlan, SendsOnlyItsOwnFewHeaders) {
  HttpPeer peer;
  peer.answer_.body = flightPlanJson();
  fetchOutcome(peer.baseUrl());
  ASSERT_EQ(peer.requests().size(), 1);
  const skyquill::testing::HttpHeaders expected = {
      {"Host", peer.baseUrl().mid(int(qstrlen("http://"))).toLatin1()},
      {"User-Agent", "Skyquill/" SKYQUILL_VERSION},
      {"Accept", "application/json"},
      {"Accept-Encoding", "identity"},
      {"Connection", "close"},
  };
  EXPECT_EQ(peer.requests().front().headers, expected);
}

TEST(FetchFlightPlan, EndsInEntriesOrAFailureByHowTheTransferGoes) {
  struct Case {
    const char* name;
    QString (*baseUrl)(const HttpPeer&);
    Outcome expected;
  };
  const Case cases[] = {
      {"direct", [](const HttpPeer& p) { return p.baseUrl(); }, yields("LSZH", "ANEKI1L")},
      {"5 redirects", [](const HttpPeer& p) { return p.baseUrlRedirecting(5); }, yields("LSZH", "ANEKI1L")},
      {"6 redirects", [](const HttpPeer& p) { return p.baseUrlRedirecting(6); }, failsWith("redirect")},
      {"connection refused", [](const HttpPeer&) { return refusingAddress(); }, failsWith("refused")},
      {"unknown host", [](const HttpPeer&) { return QStringLiteral("http://simbrief.invalid"); },
       failsWith("not found")},
      // Every hop's host is checked before it is looked up.
      {"a redirect to a reserved name", [](const HttpPeer& p) { return p.baseUrl() + "/to-reserved"; },
       failsWith("Host simbrief.invalid not found (a reserved name)")},
      {"a redirect to a reserved name at the third hop",
       [](const HttpPeer& p) { return p.baseUrlRedirecting(2) + "/to-reserved-fqdn"; },
       failsWith("Host www.simbrief.INVALID. not found (a reserved name)")},
      {"an address that is not http", [](const HttpPeer&) { return QStringLiteral("ftp://127.0.0.1:1"); },
       failsWith("Only http and https")},
      {"a redirect to one", [](const HttpPeer& p) { return p.baseUrl() + "/to-ftp"; },
       failsWith("Only http and https")},
  };
  HttpPeer peer;
  // Three paths redirect where nothing is fetched.
  peer.onRequest_ = [&peer](const HttpPeer::Request& request) {
    peer.answer_ = {.body = flightPlanJson()};
    if (request.path.startsWith(QStringLiteral("/to-reserved/"))) {
      peer.answer_ = {.status = 302, .headers = {{"Location", "https://simbrief.invalid/api/xml.fetcher.php"}}};
    } else if (request.path.startsWith(QStringLiteral("/to-reserved-fqdn/"))) {
      peer.answer_ = {.status = 307, .headers = {{"Location", "http://www.simbrief.INVALID./"}}};
    } else if (request.path.startsWith(QStringLiteral("/to-ftp/"))) {
      peer.answer_ = {.status = 301, .headers = {{"Location", "ftp://127.0.0.1/plan.json"}}};
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = fetchOutcome(c.baseUrl(peer));
    EXPECT_TRUE(matches(outcome, c.expected)) << outcome;
  }
}

// A body over the limit fails as soon as it is announced or has arrived, with
// a short reason; one just under it is read.
TEST(FetchFlightPlan, RefusesABodyOverTheLimitAsSoonAsItPassesIt) {
  const QByteArray plan = flightPlanJson();
  // Blanks after the closing brace are valid JSON, so the plan still reads the same. The padding
  // brings the body to exactly kMaxPlanBytes, the largest size accepted; the next body is one byte
  // longer.
  const QByteArray justUnder = plan + QByteArray(kMaxPlanBytes - plan.size(), ' ');
  const QByteArray over = plan + QByteArray(kMaxPlanBytes - plan.size() + 1, ' ');
  // Without a Content-Length the body ends when the connection closes, so the client can find the
  // excess only by counting what arrives.
  const QByteArray unannounced = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
  struct Case {
    const char* name;
    HttpPeer::Answer response;
    Outcome expected;
  };
  const Case cases[] = {
      {"just under the limit", {.body = justUnder}, yields("LSZH", "ANEKI1L")},
      {"announced over the limit", {.body = over}, failsWith("larger than 16 MiB")},
      {"over the limit without a length", {.rawThenHangUp = unannounced + over}, failsWith("larger than 16 MiB")},
  };
  HttpPeer peer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.answer_ = c.response;
    const Outcome outcome = fetchOutcome(peer.baseUrl());
    EXPECT_TRUE(matches(outcome, c.expected)) << outcome;
    // Holds trivially for the case that succeeds, whose failure text is empty.
    EXPECT_LE(outcome.failure.size(), 80u);
  }
}

// A server that keeps sending, a byte at a time, never lets the idle limit
// strike; the limit on the whole import ends it. The test waits only a
// little longer than that limit, so that a broken limit fails it at once
// rather than after the whole drip.
TEST(FetchFlightPlan, EndsABodyThatDripsAtTheLimitForTheWholeFetch) {
  const HttpExchanges::Limits saved = flightPlanExchanges().limits();
  HttpExchanges::Limits shortened = saved;
  shortened.whole = std::chrono::milliseconds(1000);
  flightPlanExchanges().setLimits(shortened);
  HttpPeer peer;
  peer.answer_ = {.body = flightPlanJson(), .dripEveryMs = 50};

  QElapsedTimer clock;
  clock.start();
  const std::optional<Outcome> outcome = fetchOutcomeWithin(std::chrono::milliseconds(3000), peer.baseUrl());
  const qint64 elapsed = clock.elapsed();
  flightPlanExchanges().setLimits(saved);
  std::cout << "a dripping body failed after " << elapsed << " ms (limit 1000 ms, idle limit " << saved.idle.count()
            << " ms)\n";
  ASSERT_TRUE(outcome) << "still under way after 3 s";
  EXPECT_TRUE(matches(*outcome, failsWith("took longer than 1 s"))) << *outcome;
  EXPECT_TRUE(peer.waitForClosedConnections(1));
}

// A host under the reserved name "invalid" is not looked up, let alone sent
// anything.
TEST(FetchFlightPlan, FailsForAReservedInvalidHostWithoutALookup) {
  // Covers a subdomain, capitals with the root dot at the end, and the bare name.
  for (const char* base : {"https://simbrief.invalid", "http://www.simbrief.INVALID.", "https://invalid"}) {
    SCOPED_TRACE(base);
    const Outcome outcome = fetchOutcome(QString::fromLatin1(base));
    EXPECT_TRUE(matches(outcome, failsWith("not found"))) << outcome;
  }
  // The last label decides: "invalid" at the front of an ordinary name is not reserved.
  EXPECT_FALSE(isReservedInvalidHost(QStringLiteral("invalid.example.org")));
  EXPECT_FALSE(isReservedInvalidHost(QStringLiteral("127.0.0.1")));
}

// Makes the peer's certificate trusted for the life of the object, in this
// process only.
class TrustPeerCertificate {
 public:
  // The old default is saved before it is changed, so that the destructor can restore it. Objects
  // of this class must therefore end in reverse order of creation, as nested scopes ensure.
  TrustPeerCertificate() : saved_(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = saved_;
    trusting.addCaCertificate(peerCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
  }
  ~TrustPeerCertificate() { QSslConfiguration::setDefaultConfiguration(saved_); }

 private:
  QSslConfiguration saved_;
};

TEST(FetchFlightPlan, VerifiesTheServerCertificate) {
  HttpPeer peer(HttpPeer::Transport::Tls);
  peer.answer_.body = flightPlanJson();

  // Runs before the certificate is trusted, so the same peer and answer show that trust alone
  // makes the difference.
  const Outcome untrusted = fetchOutcome(peer.baseUrl());
  EXPECT_TRUE(matches(untrusted, failsWith("SSL"))) << untrusted;
  {
    // The block limits the trust: the old default configuration returns at its closing brace.
    TrustPeerCertificate trust;
    const Outcome trusted = fetchOutcome(peer.baseUrl());
    EXPECT_TRUE(matches(trusted, yields("LSZH", "ANEKI1L"))) << trusted;
  }
}

// The peer keeps its connections alive: only the client hanging up ends one.
TEST(FetchFlightPlan, ClosesItsConnectionOnceTheResponseIsRead) {
  HttpPeer peer;
  peer.answer_.body = flightPlanJson();
  const Outcome outcome = fetchOutcome(peer.baseUrl());
  EXPECT_TRUE(matches(outcome, yields("LSZH", "ANEKI1L"))) << outcome;
  EXPECT_EQ(peer.openedConnections(), 1);
  // Waits, since the peer may notice the hang-up a little after the fetch has returned.
  EXPECT_TRUE(peer.waitForClosedConnections(1));
}

}  // namespace
}  // namespace skyquill::simbrief::testing
