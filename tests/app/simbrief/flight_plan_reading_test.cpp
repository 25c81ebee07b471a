// What a fetcher response reads as: the two entries, a status to ignore, or
// a failure.

#include <gtest/gtest.h>

#include <string>

#include "http_peer.h"
#include "outcome.h"
#include "plan_fixture.h"

namespace skyquill::simbrief::testing {
namespace {

using skyquill::testing::HttpPeer;

// Both arguments are whole members, key included, such as "general": {"route": "DCT"}. An empty
// text leaves that member out, which is how the cases without a general or destination section are
// made.
QByteArray plan(std::string_view general, std::string_view destination = kDestinationMember) {
  return flightPlanJson(general, destination);
}

// A plan whose route starts with `route` in whatever bytes the case needs,
// after a discarded member holding `padding`.
QByteArray smallPlan(const QByteArray& route, const QByteArray& padding = {}) {
  // Neither argument is escaped, so a quote or a backslash in one would change the JSON around it,
  // while bytes such as 0xFC pass through untouched. The blank before DCT ends the first route
  // element, so "ANEKI1L" becomes the route "ANEKI1L DCT" and reads back as ANEKI1L.
  return R"({"padding": ")" + padding + R"(", "general": {"route": ")" + route +
         R"( DCT"}, "destination": {"icao_code": "LSZH"}})";
}

// Each case goes over a real HTTP exchange with the peer, so the status and the headers take part
// in the outcome as well as the body.
TEST(FlightPlanResponse, ReadsAsTheFetcherSendsIt) {
  struct Case {
    const char* name;
    // The cases fill this with designated initializers: they must follow the order in which Answer
    // declares its fields, and fields left out keep their defaults.
    HttpPeer::Answer response;
    Outcome expected;
  };
  // 0xFC is ü in Latin-1 but can't occur in valid UTF-8. The same bytes therefore have to fail
  // when UTF-8 is declared and read as Zürich when no charset is given.
  const QByteArray latin1Plan = smallPlan("Z\xFCrich");
  // yields() takes the destination's ICAO code first, then the first element of the route, which
  // is whatever stands before the first blank; a route with a leading blank thus gives an empty
  // text. A missing text, null and {} all read as empty, but [], a number or an object with
  // members is a failure. The 500 and 301 cases carry a complete plan to show that the status
  // decides before the body is looked at.
  const Case cases[] = {
      {"full plan", {.body = flightPlanJson()}, yields("LSZH", "ANEKI1L")},
      {"route without a blank", {.body = plan(R"("general": {"route": "DCT"})")}, yields("LSZH", "DCT")},
      {"route beginning with a blank", {.body = plan(R"("general": {"route": " ANEKI1L ANEKI"})")}, yields("LSZH", "")},
      {"general without route", {.body = plan(R"("general": {"icao_airline": "DLH"})")}, yields("LSZH", "")},
      {"destination without icao_code",
       {.body = plan(kGeneralMember, R"("destination": {"iata_code": "ZRH"})")},
       yields("", "ANEKI1L")},
      {"null texts",
       {.body = plan(R"("general": {"route": null})", R"("destination": {"icao_code": null})")},
       yields("", "")},
      {"no destination", {.body = plan(kGeneralMember, "")}, failsWith("\"destination\"")},
      {"no general", {.body = plan("")}, failsWith("\"general\"")},
      {"general null", {.body = plan(R"("general": null)")}, failsWith("\"general\"")},
      {"destination a list",
       {.body = plan(kGeneralMember, R"("destination": ["LSZH"])")},
       failsWith("\"destination\" is an array")},
      {"a number for the route",
       {.body = plan(R"("general": {"route": 42})")},
       failsWith("\"general.route\" is a number")},
      {"{} for the ICAO code",
       {.body = plan(kGeneralMember, R"("destination": {"icao_code": {}})")},
       yields("", "ANEKI1L")},
      {"{} for the route", {.body = plan(R"("general": {"route": {}})")}, yields("LSZH", "")},
      {"an object with members for the ICAO code",
       {.body = plan(kGeneralMember, R"("destination": {"icao_code": {"text": "LSZH"}})")},
       failsWith("\"destination.icao_code\" is an object")},
      {"[] for the route", {.body = plan(R"("general": {"route": []})")}, failsWith("\"general.route\" is an array")},
      {"not JSON", {.body = "<OFP><fetch><status>Success</status></fetch></OFP>"}, failsWith("Invalid JSON")},
      {"cut-off JSON", {.body = flightPlanJson().left(2000)}, failsWith("Invalid JSON")},
      {"a JSON array", {.body = "[" + flightPlanJson() + "]"}, failsWith("an array, not a JSON object")},
      {"invalid UTF-8 with charset=utf-8", {.body = latin1Plan}, failsWith("not valid UTF-8")},
      {"Latin-1 without charset", {.body = latin1Plan, .contentType = "application/json"}, yields("LSZH", "Zürich")},
      {"Latin-1 without Content-Type", {.body = latin1Plan, .contentType = std::nullopt}, yields("LSZH", "Zürich")},
      {"400 with SimBrief's error body",
       {.status = 400, .body = R"({"fetch": {"status": "Error: Unknown UserID"}})"},
       returnsStatus(400)},
      {"404", {.status = 404, .body = "<h1>Not Found</h1>", .contentType = "text/html"}, returnsStatus(404)},
      {"500", {.status = 500, .body = flightPlanJson()}, returnsStatus(500)},
      {"407 asking for proxy credentials",
       {.status = 407,
        .body = "<h1>Proxy Authentication Required</h1>",
        .contentType = "text/html",
        .headers = {{"Proxy-Authenticate", R"(Basic realm="corporate proxy")"}}},
       returnsStatus(407)},
      {"301 without Location", {.status = 301, .body = flightPlanJson()}, returnsStatus(301)},
      {"302 without Location", {.status = 302, .body = ""}, returnsStatus(302)},
      {"401", {.status = 401, .body = "{}"}, returnsStatus(401)},
      {"204", {.status = 204, .body = ""}, returnsStatus(204)},
  };
  // One peer serves the whole table, so the cases run one after the other and each must set its
  // answer before fetching.
  HttpPeer peer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing the whole answer keeps headers of one case, such as Proxy-Authenticate from the
    // 407, out of the next.
    peer.answer_ = c.response;
    const Outcome outcome = fetchOutcome(peer.baseUrl());
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the trace above
    // tells which case it was.
    EXPECT_TRUE(matches(outcome, c.expected)) << outcome;
  }
}

// Plans written as the fetcher writes them: pretty-printed, "/" escaped,
// every empty element {}, about 1.3 MB with a route of 224 characters.
TEST(FlightPlanResponse, ReadsRealisticPlans) {
  struct Case {
    const char* name;
    // An empty initializer keeps the fixture's own route and destination; std::nullopt makes that
    // element empty, which has to read as an empty text and not as a failure.
    RealisticPlan shape;
    HttpPeer::Answer response;  // the body is the plan unless given
    Outcome expected;
  };
  // The expected element is cut from the fixture's route, so changing that route needs no change
  // here. Without a blank, find() gives npos and substr() takes the whole route.
  const std::string firstOfRoute = std::string(kRealisticRoute.substr(0, kRealisticRoute.find(' ')));
  const QString sid = QString::fromStdString(firstOfRoute);
  // The byte order mark cases have no charset, where Latin-1 would otherwise apply. ß and ✈ take
  // several bytes in UTF-8, so they come out right only if the mark switches the decoding. That
  // case also shows that the ICAO code, unlike the route, isn't cut at a blank.
  const Case cases[] = {
      {"as sent", {}, {}, yields("LSZH", sid)},
      {"empty route", {.route = std::nullopt}, {}, yields("LSZH", "")},
      {"empty destination", {.destinationIcao = std::nullopt}, {}, yields("", sid)},
      {"both empty", {.route = std::nullopt, .destinationIcao = std::nullopt}, {}, yields("", "")},
      {"route without a blank", {.route = "DCT"}, {}, yields("LSZH", "DCT")},
      {"no charset", {}, {.contentType = "application/json"}, yields("LSZH", sid)},
      {"byte order mark and no charset",
       {.destinationIcao = "L\u00dfZH \u2708"},
       {.body = "\xEF\xBB\xBF", .contentType = "application/json"},
       yields("LßZH ✈", sid)},
      {"byte order mark and no Content-Type",
       {},
       {.body = "\xEF\xBB\xBF", .contentType = std::nullopt},
       yields("LSZH", sid)},
  };
  HttpPeer peer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.answer_ = c.response;
    // The plan is appended to the body the case gives. A body of EF BB BF thus becomes a byte
    // order mark directly before the JSON, and an empty body leaves the plan alone.
    peer.answer_.body += realisticFlightPlanJson(c.shape);
    const Outcome outcome = fetchOutcome(peer.baseUrl());
    EXPECT_TRUE(matches(outcome, c.expected)) << outcome;
  }
}

// The body and the Content-Type go straight to the reader without a peer, so no status is involved
// and header values can be tried in any spelling.
TEST(ReadFlightPlan, DecodesByTheCharsetOfContentType) {
  struct Case {
    QByteArray contentType;
    QByteArray body;
    Outcome expected;
  };
  // ü is the two bytes C3 BC here. Read as Latin-1 they become the two characters Ã¼, which is how
  // a case shows which decoding was used.
  const QByteArray utf8 = smallPlan("Z\xC3\xBCrich");
  const QByteArray latin1 = smallPlan("Z\xFCrich");
  const QByteArray ascii = smallPlan("ZURICH");
  // Long enough for several decoding slices, with characters across their edges.
  const QByteArray utf8Long = smallPlan("Z\xC3\xBCrich", QByteArray("\xE2\x82\xAC").repeated(40000));
  // Every padding byte is a character of its own in Latin-1 but would be invalid as UTF-8 in this
  // sequence. The padding is discarded, so what the case checks is that the route after it still
  // arrives whole.
  const QByteArray latin1Long = smallPlan("Z\xFCrich", QByteArray("\xE4").repeated(70000));
  // Charset names match in any letter case, quoted or not, and by their registered aliases, such
  // as csutf8 or l1. The name utf8 isn't such an alias and falls back to Latin-1, as a missing
  // charset does. A byte order mark wins over that fallback, even when the bytes after it then
  // fail. Declared UTF-8 is strict: a lone lead byte at the end (C3), an overlong form (C0 AF) and
  // a surrogate (ED A0 80) are refused. US-ASCII refuses bytes above 7F instead of falling back.
  const Case cases[] = {
      {"application/json; charset=utf-8", utf8, yields("LSZH", "Zürich")},
      {"application/json;charset=\"UTF-8\"", utf8, yields("LSZH", "Zürich")},
      {"application/json; CHARSET=csutf8", utf8, yields("LSZH", "Zürich")},
      {"application/json; x=\"a;charset=latin1\"; charset=utf-8", utf8, yields("LSZH", "Zürich")},
      {"application/json; charset=utf-8", utf8Long, yields("LSZH", "Zürich")},
      {"application/json; charset=utf-8", utf8 + "\xC3", failsWith("not valid UTF-8")},
      {"application/json; charset=utf-8", smallPlan("Z\xC0\xAFrich"), failsWith("not valid UTF-8")},
      {"application/json; charset=utf-8", smallPlan("Z\xED\xA0\x80rich"), failsWith("not valid UTF-8")},
      {"application/json; charset=ISO_8859-1:1987", latin1, yields("LSZH", "Zürich")},
      {"application/json; charset=l1", latin1, yields("LSZH", "Zürich")},
      {"application/json; charset=ibm819", latin1Long, yields("LSZH", "Zürich")},
      {"application/json; charset=windows-1252", latin1, yields("LSZH", "Zürich")},
      {"application/json; charset=utf8", utf8, yields("LSZH", "ZÃ¼rich")},
      {"application/json", utf8, yields("LSZH", "ZÃ¼rich")},
      {"", latin1, yields("LSZH", "Zürich")},
      {"", "\xEF\xBB\xBF" + utf8, yields("LSZH", "Zürich")},
      {"application/json", "\xEF\xBB\xBF" + utf8, yields("LSZH", "Zürich")},
      {"application/json", "\xEF\xBB\xBF" + latin1, failsWith("not valid UTF-8")},
      {"application/json; charset=US-ASCII", ascii, yields("LSZH", "ZURICH")},
      {"application/json; charset=\"csASCII\"", ascii, yields("LSZH", "ZURICH")},
      {"application/json; charset=us", latin1, failsWith("not valid US-ASCII")},
      {"application/json; charset=ANSI_X3.4-1968", utf8, failsWith("not valid US-ASCII")},
  };
  for (const Case& c : cases) {
    // These cases have no names. The size is included because several share a header, such as the
    // short and the long body with charset=utf-8.
    SCOPED_TRACE("Content-Type \"" + c.contentType.toStdString() + "\", body of " + std::to_string(c.body.size()) +
                 " bytes");
    const Outcome outcome = readOutcome(c.body, c.contentType);
    EXPECT_TRUE(matches(outcome, c.expected)) << outcome;
  }
}

// The two texts count only at their own places, a member given twice counts
// with its last value, and nesting however deep elsewhere does no harm.
TEST(ReadFlightPlan, TakesTheTwoTextsOnlyFromTheirOwnPlaces) {
  // 100000 opening and as many closing brackets make valid JSON, so a reader that recurses once
  // per level or limits the depth would fail on it.
  const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
  // A text that must be ignored is written NO, so taking it from the wrong place shows up in the
  // outcome. The empty general and destination sections are needed because a plan without them is
  // a failure. When general comes twice, the later {} replaces the earlier section as a whole, and
  // its route is gone too.
  const struct {
    const char* name;
    QByteArray body;
    Outcome expected;
  } cases[] = {
      {"texts one level too deep", R"({"general": {"x": {"route": "NO"}}, "destination": {"x": {"icao_code": "NO"}}})",
       yields("", "")},
      {"texts at the top level", R"({"route": "NO", "icao_code": "NO", "general": {}, "destination": {}})",
       yields("", "")},
      {"sections inside another section",
       R"({"x": {"general": {"route": "NO"}}, "general": {}, "destination": {"general": {"route": "NO"}}})",
       yields("", "")},
      {"route inside a list", R"({"general": {"x": [{"route": "NO"}]}, "destination": {}})", yields("", "")},
      {"route given twice", R"({"general": {"route": "NO", "route": "DCT"}, "destination": {}})", yields("", "DCT")},
      {"general given twice", R"({"general": {"route": "NO"}, "destination": {}, "general": {}})", yields("", "")},
      {"deep nesting beside the plan",
       R"({"navlog": )" + deep + R"(, "general": {"route": "DCT"}, "destination": {"icao_code": "LSZH"}})",
       yields("LSZH", "DCT")},
      {"a byte order mark first", "\xEF\xBB\xBF" + smallPlan("DCT"), yields("LSZH", "DCT")},
      {"a list at the top level", "[" + smallPlan("DCT") + "]", failsWith("an array, not a JSON object")},
      {"a text at the top level", R"("general")", failsWith("a text, not a JSON object")},
      {"a route that is a list", R"({"general": {"route": ["DCT"]}, "destination": {}})",
       failsWith("\"general.route\" is an array")},
      {"a route that is true", R"({"general": {"route": true}, "destination": {}})",
       failsWith("\"general.route\" is a truth value")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The charset stays the same for all cases, so only the structure of the JSON can make a
    // difference.
    const Outcome outcome = readOutcome(c.body, "application/json; charset=utf-8");
    EXPECT_TRUE(matches(outcome, c.expected)) << outcome;
  }
}

// The texts reach one-line fields as such a field keeps them: controls and
// bidirectional reordering are dropped, a tab or a line break is one blank
// (which ends the route's first element). Everything else stays.
TEST(ReadFlightPlan, TakesTheTextsAsAOneLineFieldKeepsThem) {
  const struct {
    const char* name;
    const char* icaoCode;  // JSON text, escapes allowed
    const char* route;
    QString clearanceLimit;
    QString firstRouteElement;
  } cases[] = {
      {"NUL and other controls", R"(LS\u0000Z\u001bH\u007f)", R"(\u0007ANEKI1L\u009b)", "LSZH", "ANEKI1L"},
      {"a right-to-left override", R"(\u202eHZSL)", R"(\u202eL1IKENA\u202c)", "HZSL", "L1IKENA"},
      {"embeddings and isolates", R"(\u202aLS\u202bZH\u2066)", R"(\u2067ANE\u2068KI1L\u2069)", "LSZH", "ANEKI1L"},
      {"a line break ends the first element", "LSZH", R"(ANEKI1L\nDCT)", "LSZH", "ANEKI1L"},
      {"a Windows line end ends it too", "LSZH", R"(ANEKI1L\r\nDCT)", "LSZH", "ANEKI1L"},
      {"a tab is a blank", R"(LS\tZH)", R"(ANEKI1L\tDCT)", "LS ZH", "ANEKI1L"},
      {"a line break first empties the route", "LSZH", R"(\nANEKI1L)", "LSZH", ""},
      // Marks reorder nothing; other scripts and symbols are not ours to judge.
      {"marks, letters of any script, symbols", R"(LSZH\u200f)", R"(\u00c4NEKI1L/\u00fc\u200e)",
       QStringLiteral("LSZH\u200f"), QStringLiteral("\u00c4NEKI1L/\u00fc\u200e")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike smallPlan(), this adds nothing after the route, so a case can end the text with a
    // control and decide itself whether a second element follows.
    const QByteArray body = QByteArray(R"({"general": {"route": ")") + c.route +
                            R"("}, "destination": {"icao_code": ")" + c.icaoCode + R"("}})";
    const Outcome outcome = readOutcome(body, "application/json; charset=utf-8");
    EXPECT_TRUE(matches(outcome, yields(c.clearanceLimit, c.firstRouteElement))) << outcome;
  }
}

// Whatever breaks the JSON, the failure says why in one short line and never
// quotes the broken data, however long.
TEST(ReadFlightPlan, RefusesBrokenJsonWithAShortOneLineReason) {
  // Hides the function plan() within this test. It is valid by itself, so in the cases that append
  // to it the added bytes alone are the reason for the failure.
  const QByteArray plan = smallPlan("ANEKI1L");
  // Contents with a NUL are built with an explicit length, because QByteArray made from a plain C
  // string would stop at the first NUL and the case would lose what it tests.
  const struct {
    const char* name;
    QByteArray body;
  } cases[] = {
      {"a route cut off after 1 MiB", R"({"general":{"route":")" + QByteArray(1 << 20, 'A')},
      {"a line break in a cut-off text", R"({"general":{"route":"A)" + QByteArray("\n").repeated(5000)},
      {"a NUL after the plan", plan + QByteArray(1, '\0')},
      {"a NUL and more after the plan", plan + QByteArray("\0{\"general\": 1}", 16)},
      {"a NUL inside a text", smallPlan(QByteArray("ANE\0KI1L", 8))},
      {"a second value after the plan", plan + " {}"},
      {"garbage after the plan", plan + "garbage"},
      {"a plan twice", plan + plan},
      {"a very long number", R"({"general":{"route":)" + QByteArray(1 << 20, '1') + "x"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = readOutcome(c.body, "application/json; charset=utf-8");
    // The checks below read the failure text, which means something only for this kind of outcome,
    // so a mismatch ends the test here.
    ASSERT_EQ(outcome.kind, Outcome::Kind::Failure) << outcome;
    // The limit counts bytes. The message prints at most 300 of them, so a reason that did quote
    // the 1 MiB of data wouldn't flood the test log.
    EXPECT_LE(outcome.failure.size(), 120u) << outcome.failure.substr(0, 300);
    // The case with 5000 line breaks in a cut-off text is the one most likely to carry a break
    // into the reason.
    EXPECT_EQ(outcome.failure.find_first_of("\r\n"), std::string::npos) << outcome.failure.substr(0, 300);
    // Four A in a row occur only in the 1 MiB route, so finding them means that the reason quotes
    // the data.
    EXPECT_EQ(outcome.failure.find("AAAA"), std::string::npos) << outcome.failure.substr(0, 300);
  }
}

}  // namespace
}  // namespace skyquill::simbrief::testing
