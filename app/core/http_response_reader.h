#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <optional>

namespace skyquill {

// Reads one HTTP/1.1 response (RFC 9112) as its bytes arrive, and stops at
// the first byte that breaks a limit or the grammar: nothing beyond a limit
// is ever held. Interim 1xx responses are skipped. The body is framed by
// Transfer-Encoding: chunked, by Content-Length, or by the end of the
// connection; content codings are not undone (the exchange asks for none).
class HttpResponseReader {
 public:
  enum class State { Head, Body, Done, Failed };
  enum class Failure { None, HeadTooLarge, BodyTooLarge, Malformed };

  struct Limits {
    // The status line, the header lines and the chunked body's trailer
    // lines together.
    qint64 maxHeadBytes = 64 * 1024;
    // None: no limit.
    std::optional<qint64> maxBodyBytes;
  };

  explicit HttpResponseReader(Limits limits) : limits_(limits) {}

  // Takes the next bytes of the connection. Bytes after the end of the
  // response, or after a failure, are ignored.
  void read(QByteArrayView bytes);
  // The connection has ended: a body that runs to its end is complete, any
  // other one unfinished (state() stays Head or Body).
  void endOfStream();

  const Limits& limits() const { return limits_; }
  State state() const { return state_; }
  Failure failure() const { return failure_; }
  // Once the head has been read (state() Body or Done):
  int status() const { return status_; }
  // The first field of that name, compared without case; empty when absent.
  QByteArray header(QByteArrayView name) const;
  const QList<QPair<QByteArray, QByteArray>>& headers() const { return headers_; }
  const QByteArray& body() const { return body_; }

 private:
  enum class Framing { Length, Chunked, UntilClose };
  enum class ChunkPart { SizeLine, Data, DataEnd, Trailer };

  void fail(Failure failure);
  // The head is whole in head_: parse it and choose the framing.
  void takeHead();
  void readBody(QByteArrayView& bytes);
  void readChunked(QByteArrayView& bytes);
  // Appends up to `left` body bytes; false when the body limit is passed.
  bool takeBody(QByteArrayView& bytes, qint64& left);
  // A line of a chunked body's framing into line_, under its limit; true
  // once it is whole (without its line end).
  bool takeLine(QByteArrayView& bytes, qint64 maxBytes);

  Limits limits_;
  State state_ = State::Head;
  Failure failure_ = Failure::None;
  QByteArray head_;
  qint64 headBytes_ = 0;  // all heads so far, interim ones included
  int status_ = 0;
  QList<QPair<QByteArray, QByteArray>> headers_;
  Framing framing_ = Framing::UntilClose;
  qint64 left_ = 0;  // of the Content-Length body, or of the current chunk
  ChunkPart chunkPart_ = ChunkPart::SizeLine;
  QByteArray line_;
  QByteArray body_;
};

}  // namespace skyquill
