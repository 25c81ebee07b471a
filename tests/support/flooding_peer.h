#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace skyquill::testing {

// A server on 127.0.0.1 that answers each connection with raw bytes, from a
// thread of its own and as fast as the loopback carries them, the way a
// hostile server outside the process would: the head, then `filler`
// repeated `fillerBytes` times, then the tail; then it closes the
// connection. For what an HTTP server library cannot be made to send
// (huge chunks and header lines, bombs).
class FloodingPeer {
 public:
  struct Script {
    QByteArray head;
    char filler = 'x';
    qint64 fillerBytes = 0;
    QByteArray tail;
  };

  explicit FloodingPeer(Script script);
  ~FloodingPeer();
  FloodingPeer(const FloodingPeer&) = delete;
  FloodingPeer& operator=(const FloodingPeer&) = delete;

  QString baseUrl() const { return baseUrl_; }
  // Bytes handed to the connections so far, and how many there were.
  qint64 sentBytes() const { return sent_; }
  int connections() const { return connections_; }
  // The request heads received, up to their blank line.
  QList<QByteArray> requestHeads() const;

 private:
  void serve();
  void answer(int connection);

  const Script script_;
  QString baseUrl_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // written to on destruction
  std::atomic<int> connection_{-1};
  std::atomic<bool> stopping_{false};
  std::atomic<qint64> sent_{0};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  QList<QByteArray> heads_;
  std::thread thread_;
};

}  // namespace skyquill::testing
