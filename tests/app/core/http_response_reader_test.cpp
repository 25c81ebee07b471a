// Reading a response as its bytes arrive: framing, interim responses, and
// the limits that end it at the first byte too many, whether the bytes come
// at once or one by one.

#include "core/http_response_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace skyquill {
namespace {

using State = HttpResponseReader::State;
using Failure = HttpResponseReader::Failure;

// How a reader ended up, as plain values that a table row can spell out. Failure::None alone does
// not mean success: a response cut short has it too, and only the state tells the two apart.
struct Read {
  State state;
  Failure failure;
  // The status of a finished response, and 0 in any other state.
  int status;
  std::string body;
};

// Runs one reader over the bytes and reports how it ended. The loop does not stop when the reader
// is done or has failed, so bytes past that point are handed over as well and must not change the
// result.
Read readAll(const QByteArray& bytes, bool oneByOne, bool thenClose, HttpResponseReader::Limits limits) {
  HttpResponseReader reader(limits);
  if (oneByOne) {
    // Single bytes put a break at every possible place: inside a CRLF, a header name or a chunk
    // size.
    for (qsizetype i = 0; i < bytes.size(); ++i) reader.read(QByteArrayView(bytes).sliced(i, 1));
  } else {
    reader.read(bytes);
  }
  // For a body with neither a length nor chunks this call is what completes it: "until end" is
  // Done only because its case closes the connection. A body short of its Content-Length stays in
  // State::Body.
  if (thenClose) reader.endOfStream();
  // The status is asked for only once the reader is done, while the body is taken in every state,
  // so that a case can check the "hel" that arrived before the connection was cut.
  return {reader.state(), reader.failure(), reader.state() == State::Done ? reader.status() : 0,
          reader.body().toStdString()};
}

// Each row is a response, or the start of one, with the result it must give. The rows go from
// complete responses to ones cut short, then to those over a limit and those that are not
// acceptable HTTP.
TEST(HttpResponseReader, FramesTheBodyAndEndsAtTheFirstByteTooMany) {
  // Small enough for short rows to cross. Two chunks of 6 make 12, over the 10 allowed, so the
  // second size line fails before its data comes. The two interim-case heads are 180 and 74 bytes:
  // each fits in 200, their sum of 254 does not.
  const HttpResponseReader::Limits limits{.maxHeadBytes = 200, .maxBodyBytes = 10};
  const struct {
    const char* name;
    // Some rows hold a conflict on purpose. The chunked one also says Content-Length: 99, and the
    // chunks win. Its size of twenty digits is still 2, so leading zeros must not count as a
    // number too large, unlike the long sizes that begin with 7.
    QByteArray bytes;
    bool thenClose;  // the server closes after these bytes
    // The same for both ways of feeding the bytes.
    Read expected;
  } cases[] = {
      {"Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more",
       false,
       {State::Done, Failure::None, 200, "hello"}},
      {"bare LF line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", false, {State::Done, Failure::None, 200, "hi"}},
      {"no reason phrase", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", false, {State::Done, Failure::None, 404, ""}},
      {"chunked, with an extension and a trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 99\r\n\r\n"
       "3;x=y\r\nabc\r\n00000000000000000002\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n",
       false,
       {State::Done, Failure::None, 200, "abcde"}},
      {"until the connection ends",
       "HTTP/1.1 200 OK\r\n\r\nuntil end",
       true,
       {State::Done, Failure::None, 200, "until end"}},
      {"interim responses first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n"
       "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}",
       false,
       {State::Done, Failure::None, 201, "{}"}},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", false, {State::Done, Failure::None, 204, ""}},
      // Unfinished: the connection ended first.
      {"Content-Length cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel",
       true,
       {State::Body, Failure::None, 0, "hel"}},
      {"chunked cut short",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
       true,
       {State::Body, Failure::None, 0, "hel"}},
      {"head cut short", "HTTP/1.1 200 OK\r\nContent-", true, {State::Head, Failure::None, 0, ""}},
      // Limits.
      {"announced over the limit",
       "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n",
       false,
       {State::Failed, Failure::BodyTooLarge, 0, ""}},
      {"one chunk announced over the limit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFF\r\n",
       false,
       {State::Failed, Failure::BodyTooLarge, 0, ""}},
      {"a chunk size of more digits than any number",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFFFFFFFFFFFFFF\r\n",
       false,
       {State::Failed, Failure::BodyTooLarge, 0, ""}},
      {"chunks that add up to more than the limit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n123456\r\n6\r\n",
       false,
       {State::Failed, Failure::BodyTooLarge, 0, ""}},
      {"an unannounced body over the limit",
       "HTTP/1.1 200 OK\r\n\r\n12345678901",
       false,
       {State::Failed, Failure::BodyTooLarge, 0, ""}},
      {"a header line over the limit",
       "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(200, 'a'),
       false,
       {State::Failed, Failure::HeadTooLarge, 0, ""}},
      {"interim heads count with the head",
       QByteArray("HTTP/1.1 100 Continue\r\nX: ") + QByteArray(150, 'a') +
           "\r\n\r\nHTTP/1.1 200 OK\r\nX: " + QByteArray(50, 'a') + "\r\n\r\n",
       false,
       {State::Failed, Failure::HeadTooLarge, 0, ""}},
      {"a trailer over the limit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: " + QByteArray(200, 'a'),
       false,
       {State::Failed, Failure::HeadTooLarge, 0, ""}},
      // Not HTTP.
      {"not a status line", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, {State::Failed, Failure::Malformed, 0, ""}},
      {"a folded header line",
       "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\r\n",
       false,
       {State::Failed, Failure::Malformed, 0, ""}},
      {"lengths that disagree",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n",
       false,
       {State::Failed, Failure::Malformed, 0, ""}},
      {"a chunk size that is no number",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
       false,
       {State::Failed, Failure::Malformed, 0, ""}},
      {"a chunk without its line end",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n",
       false,
       {State::Failed, Failure::Malformed, 0, ""}},
      {"an upgrade nobody asked for",
       "HTTP/1.1 101 Switching Protocols\r\n\r\n",
       false,
       {State::Failed, Failure::Malformed, 0, ""}},
  };
  for (const auto& c : cases) {
    // Both runs are held to one expectation, since the network may cut a response anywhere and the
    // outcome must not depend on it.
    for (const bool oneByOne : {false, true}) {
      // The checks below do not stop the loop, so the trace is what ties a failure to its row and
      // its way of feeding.
      SCOPED_TRACE(std::string(c.name) + (oneByOne ? ", byte by byte" : ", at once"));
      const Read read = readAll(c.bytes, oneByOne, c.thenClose, limits);
      EXPECT_EQ(read.state, c.expected.state);
      EXPECT_EQ(read.failure, c.expected.failure);
      EXPECT_EQ(read.status, c.expected.status);
      EXPECT_EQ(read.body, c.expected.body);
    }
  }
}

// However much arrives at once, the head holds no more than its limit.
TEST(HttpResponseReader, HoldsNoMoreThanTheLimitOfAHugeHeaderLine) {
  // Only the head limit is set; the body limit keeps its default, as no body is reached here.
  HttpResponseReader reader({.maxHeadBytes = 64 * 1024});
  // Sixteen times the head limit and without a line end, so the reader has to give up in the
  // middle of a line instead of waiting for the line to finish.
  const QByteArray block(1024 * 1024, 'a');
  // Leaves the reader inside an unfinished header line, which the block then continues.
  reader.read("HTTP/1.1 200 OK\r\nX-Long: ");
  reader.read(block);
  EXPECT_EQ(reader.state(), State::Failed);
  EXPECT_EQ(reader.failure(), Failure::HeadTooLarge);
  // Failure is final: more bytes neither restart the reader nor replace the first reason.
  reader.read(block);  // ignored
  EXPECT_EQ(reader.failure(), Failure::HeadTooLarge);
}

// Covers both directions: a lower-case name on the wire found by a capitalised one, and an
// upper-case name found by a lower-case one.
TEST(HttpResponseReader, FindsHeadersWithoutRegardToCase) {
  HttpResponseReader reader({});
  // The spaces around /next belong to the case: the value has to come back without them.
  // Content-Length: 0 lets the response finish at the blank line; without it the body would run
  // until the connection ends and the state would not be Done yet.
  reader.read("HTTP/1.1 302 Found\r\nlocation:  /next \r\nCONTENT-TYPE: text/plain\r\nContent-Length: 0\r\n\r\n");
  // Stops the test here on failure, since the header checks are meant for a complete head.
  ASSERT_EQ(reader.state(), State::Done);
  EXPECT_EQ(reader.header("Location"), "/next");
  EXPECT_EQ(reader.header("content-type"), "text/plain");
  // A name the response does not carry, for the lookup that finds nothing.
  EXPECT_EQ(reader.header("Retry-After"), "");
}

}  // namespace
}  // namespace skyquill
