/*
 * Parses an HTTP response in pieces of any size, keeping between calls what it needs to go on from
 * the byte where it stopped. read() gathers the head until its blank line, takeHead() parses it
 * and chooses the framing, and readBody() then moves bytes into body_. The view of the input is
 * passed down by reference and each step cuts off what it consumed, so the loops end when it is
 * empty or the state changes. endOfStream() belongs after the last read(), as it alone completes a
 * body that has no stated length.
 */
#include "core/http_response_reader.h"

#include <algorithm>
#include <cctype>

namespace skyquill {
namespace {

// A chunk-size line is a few hex digits and perhaps an extension.
constexpr qint64 kMaxChunkSizeLineBytes = 1024;

// Where the head ends (after its blank line), or -1. A line may end in
// CR LF or in a bare LF.
qsizetype headEnd(const QByteArray& head, qsizetype from) {
  // Starts at 1 because a line end is judged by the bytes before it. In "A\r\n\r\n" the LF at 4
  // follows a CR at 3 and an LF at 2, so the head ends at 5.
  for (qsizetype i = std::max<qsizetype>(from, 1); i < head.size(); ++i) {
    if (head.at(i) != '\n') continue;
    if (head.at(i - 1) == '\n') return i + 1;
    if (i >= 2 && head.at(i - 1) == '\r' && head.at(i - 2) == '\n') return i + 1;
  }
  return -1;
}

QByteArray withoutLineEnd(QByteArray line) {
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

bool isToken(QByteArrayView name) {
  if (name.isEmpty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
  });
}

std::optional<qint64> decimal(QByteArrayView digits) {
  // 18 digits stay below the largest qint64, so the sum cannot overflow. Signs and blanks are
  // refused below.
  if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
  qint64 value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

QByteArray HttpResponseReader::header(QByteArrayView name) const {
  for (const auto& [field, value] : headers_) {
    if (field.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

void HttpResponseReader::fail(Failure failure) {
  state_ = State::Failed;
  failure_ = failure;
  body_.clear();
}

void HttpResponseReader::read(QByteArrayView bytes) {
  // One call may carry an interim head, the real head and the start of the body, hence the loop.
  while (!bytes.isEmpty() && (state_ == State::Head || state_ == State::Body)) {
    if (state_ == State::Body) {
      readBody(bytes);
      continue;
    }
    // Only as much as the limit still allows (and one byte more, to tell)
    // is taken into the head.
    const qint64 room = std::max<qint64>(limits_.maxHeadBytes - headBytes_ - head_.size(), 0);
    const qsizetype taken = qsizetype(std::min<qint64>(bytes.size(), room + 1));
    // Looks back two bytes at most, so a head that trickles in is not searched from its start each
    // time.
    const qsizetype searchFrom = std::max<qsizetype>(head_.size() - 2, 0);
    head_.append(bytes.first(taken));
    // Counted from the start of head_, not of the new bytes: with 20 held and 50 taken, an end at
    // 60 means that 40 of them belong to the head and 10 go back.
    const qsizetype end = headEnd(head_, searchFrom);
    if (end < 0) {
      if (head_.size() + headBytes_ > limits_.maxHeadBytes) return fail(Failure::HeadTooLarge);
      bytes = bytes.sliced(taken);
      continue;
    }
    // Give back what follows the head.
    bytes = bytes.sliced(taken - (head_.size() - end));
    head_.truncate(end);
    // Adds up over interim heads, so a run of them meets the limit too.
    headBytes_ += head_.size();
    if (headBytes_ > limits_.maxHeadBytes) return fail(Failure::HeadTooLarge);
    takeHead();
  }
}

void HttpResponseReader::takeHead() {
  QList<QByteArray> lines = head_.split('\n');
  head_.clear();
  // The head's own blank line, and the empty piece after its last LF.
  while (!lines.isEmpty() && withoutLineEnd(lines.back()).isEmpty()) lines.removeLast();
  // Blank lines before a status line are tolerated (RFC 9112, 2.2).
  while (!lines.isEmpty() && withoutLineEnd(lines.front()).isEmpty()) lines.removeFirst();
  if (lines.isEmpty()) return;  // only blank lines so far: wait for the status line
  const QByteArray statusLine = withoutLineEnd(lines.takeFirst());
  // HTTP/1.x SP 3DIGIT [SP reason]
  if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine.at(8) != ' ' ||
      (statusLine.size() > 12 && statusLine.at(12) != ' ')) {
    return fail(Failure::Malformed);
  }
  // The shape checked above puts the digits at 9 to 11: "HTTP/1.1 200 OK" gives 200.
  const std::optional<qint64> status = decimal(QByteArrayView(statusLine).sliced(9, 3));
  if (!status || *status < 100) return fail(Failure::Malformed);
  status_ = int(*status);

  headers_.clear();
  for (const QByteArray& rawLine : lines) {
    const QByteArray line = withoutLineEnd(rawLine);
    // The token test also refuses a blank between name and colon.
    const qsizetype colon = line.indexOf(':');
    // A folded line (a leading blank) is refused, as RFC 9112 allows.
    if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) return fail(Failure::Malformed);
    headers_.append({line.first(colon), line.sliced(colon + 1).trimmed()});
  }

  // Interim responses come before the real one.
  if (status_ >= 100 && status_ < 200) {
    if (status_ == 101) return fail(Failure::Malformed);  // no upgrade was asked for
    // The state stays Head, so read() looks for another head, and the interim fields must not mix
    // with its own.
    headers_.clear();
    status_ = 0;
    return;
  }
  // These have no body, even if a Content-Length is stated, so nothing more is awaited.
  if (status_ == 204 || status_ == 304) {
    state_ = State::Done;
    return;
  }

  // Transfer-Encoding wins over Content-Length (RFC 9112, 6.3).
  const QByteArray transferEncoding = header("Transfer-Encoding").toLower();
  if (!transferEncoding.isEmpty()) {
    // The last coding decides: "gzip, chunked" is read as chunks, "chunked, gzip" up to the end of
    // the connection.
    framing_ = transferEncoding.split(',').back().trimmed() == "chunked" ? Framing::Chunked : Framing::UntilClose;
    state_ = State::Body;
    return;
  }
  std::optional<qint64> length;
  for (const auto& [field, value] : headers_) {
    if (field.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
    const std::optional<qint64> stated = decimal(value);
    // Two fields of 5 agree and pass; 5 and 6 leave the body's end unknown, and "5, 5" is no plain
    // number.
    if (!stated || (length && *length != *stated)) return fail(Failure::Malformed);
    length = stated;
  }
  if (length) {
    if (limits_.maxBodyBytes && *length > *limits_.maxBodyBytes) return fail(Failure::BodyTooLarge);
    framing_ = Framing::Length;
    left_ = *length;
    // An empty body is done now, as no further byte may come to change the state.
    state_ = left_ == 0 ? State::Done : State::Body;
    return;
  }
  framing_ = Framing::UntilClose;
  state_ = State::Body;
}

bool HttpResponseReader::takeBody(QByteArrayView& bytes, qint64& left) {
  const qsizetype n = qsizetype(std::min<qint64>(bytes.size(), left));
  // The piece is refused whole: with a limit of 10 and 8 held, 5 more fail and none of them is
  // kept.
  if (limits_.maxBodyBytes && body_.size() + n > *limits_.maxBodyBytes) {
    fail(Failure::BodyTooLarge);
    return false;
  }
  body_.append(bytes.first(n));
  bytes = bytes.sliced(n);
  left -= n;
  return true;
}

void HttpResponseReader::readBody(QByteArrayView& bytes) {
  switch (framing_) {
    case Framing::Length:
      if (takeBody(bytes, left_) && left_ == 0) state_ = State::Done;
      return;
    case Framing::UntilClose: {
      // A count for this call only; the state stays Body until endOfStream().
      qint64 all = bytes.size();
      takeBody(bytes, all);
      return;
    }
    case Framing::Chunked:
      readChunked(bytes);
      return;
  }
}

bool HttpResponseReader::takeLine(QByteArrayView& bytes, qint64 maxBytes) {
  const qsizetype lf = bytes.indexOf('\n');
  const qsizetype n = lf < 0 ? bytes.size() : lf + 1;
  if (line_.size() + n > maxBytes) {
    fail(chunkPart_ == ChunkPart::Trailer ? Failure::HeadTooLarge : Failure::Malformed);
    return false;
  }
  line_.append(bytes.first(n));
  bytes = bytes.sliced(n);
  // False means either that the line goes on in the next bytes or that the limit was passed; the
  // callers' loops tell by state_. The part held stays in line_, which the caller clears once it
  // has used a whole line.
  if (lf < 0) return false;
  line_.chop(1);
  if (line_.endsWith('\r')) line_.chop(1);
  return true;
}

void HttpResponseReader::readChunked(QByteArrayView& bytes) {
  // "5\r\nhello\r\n0\r\n\r\n" goes through SizeLine, Data, DataEnd, SizeLine with 0, and Trailer,
  // whose blank line ends the body.
  while (!bytes.isEmpty() && state_ == State::Body) {
    switch (chunkPart_) {
      case ChunkPart::SizeLine: {
        if (!takeLine(bytes, kMaxChunkSizeLineBytes)) break;
        const qsizetype extension = line_.indexOf(';');
        const QByteArray digits = (extension < 0 ? line_ : line_.first(extension)).trimmed();
        line_.clear();
        // Tested by hand because toLongLong() would also accept a sign or a "0x" prefix.
        const bool isHex = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
        if (digits.isEmpty() || !isHex) return fail(Failure::Malformed);
        // At most 15 significant digits: no overflow.
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits.at(first) == '0') ++first;
        // Stays false for a size of more than 15 digits: that is too large if there is a body
        // limit, and malformed if there is none.
        bool ok = false;
        const qint64 size = digits.size() - first <= 15 ? digits.sliced(first).toLongLong(&ok, 16) : 0;
        // A chunk announced larger than what the limit leaves fails at once,
        // however many digits its size has.
        if (limits_.maxBodyBytes && (!ok || body_.size() + size > *limits_.maxBodyBytes)) {
          return fail(Failure::BodyTooLarge);
        }
        if (!ok) return fail(Failure::Malformed);
        left_ = size;
        chunkPart_ = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
        break;
      }
      case ChunkPart::Data:
        if (takeBody(bytes, left_) && left_ == 0) chunkPart_ = ChunkPart::DataEnd;
        break;
      case ChunkPart::DataEnd:
        // Room for CR LF and no more. "X\n" fits as well and is caught by the next test.
        if (!takeLine(bytes, 2)) break;
        if (!line_.isEmpty()) return fail(Failure::Malformed);
        chunkPart_ = ChunkPart::SizeLine;
        break;
      case ChunkPart::Trailer: {
        // Trailer lines count with the head.
        const qint64 room = limits_.maxHeadBytes - headBytes_ + line_.size();
        // The part of a line held in line_ is already in headBytes_, so room adds it back. With a
        // limit of 100, 90 counted and 4 of those held, room is 14: the 4 and 10 new bytes.
        const qsizetype before = bytes.size();
        const bool whole = takeLine(bytes, room);
        headBytes_ += before - bytes.size();
        if (!whole) break;
        const bool blank = line_.isEmpty();
        // Trailer fields are dropped, not added to headers_.
        line_.clear();
        if (blank) state_ = State::Done;
        break;
      }
    }
  }
}

void HttpResponseReader::endOfStream() {
  if (state_ == State::Body && framing_ == Framing::UntilClose) state_ = State::Done;
}

}  // namespace skyquill
