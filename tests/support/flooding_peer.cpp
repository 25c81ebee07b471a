/*
 * Serves one TCP connection at a time from a thread of its own, reading a single request and then
 * pushing the scripted bytes. The constructor opens the listener and the wake pipe before it
 * starts the thread; there serve() accepts connections and answer() talks to them. The atomics and
 * the list of heads, the latter under mutex_, are shared with the owner's thread. Destruction sets
 * the stop flag first, then wakes the thread, and closes the descriptors only after the join.
 */
#include "flooding_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>

#include <algorithm>

namespace skyquill::testing {
namespace {

constexpr qsizetype kBlock = 4 * 1024 * 1024;

// Sends all of the bytes unless the connection fails first.
bool sendAll(int connection, const char* data, qint64 size, std::atomic<qint64>& sent) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error here; otherwise SIGPIPE would
    // end the whole test process. A send may also take only part of the bytes, hence the loop.
    const ssize_t n = ::send(connection, data, size_t(size), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

FloodingPeer::FloodingPeer(Script script) : script_(std::move(script)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 at the bind, so the system picks a free one, which getsockname() then
  // reads back for baseUrl_.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    qFatal("the flooding peer cannot listen");
  }
  baseUrl_ = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
  thread_ = std::thread([this] { serve(); });
}

FloodingPeer::~FloodingPeer() {
  stopping_ = true;
  (void)!::write(wake_[1], "x", 1);
  // A send blocked on a client that stopped reading returns at once.
  if (const int connection = connection_; connection >= 0) ::shutdown(connection, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

QList<QByteArray> FloodingPeer::requestHeads() const {
  const std::lock_guard lock(mutex_);
  return heads_;
}

void FloodingPeer::serve() {
  while (!stopping_) {
    pollfd waits[] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The wake byte is never read, so the pipe stays readable and later polls return at once too.
    if (::poll(waits, 2, -1) <= 0 || (waits[1].revents & POLLIN)) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    connection_ = connection;
    const int sendBuffer = 64 * 1024 * 1024;
    ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // connection_ is stored before stopping_ is read, and the destructor does the reverse: either
    // this check sees the stop, or the destructor sees the connection and shuts it down.
    if (!stopping_) answer(connection);
    connection_ = -1;
    ::close(connection);
  }
}

void FloodingPeer::answer(int connection) {
  ++connections_;
  // The request: its head up to the blank line, then a body of the length
  // it announces.
  QByteArray received;
  qsizetype headEnd = -1;
  char buffer[4096];
  while (headEnd < 0) {
    pollfd waits[] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) <= 0 || (waits[1].revents & POLLIN)) return;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    received.append(buffer, n);
    headEnd = received.indexOf("\r\n\r\n");
  }
  const QByteArray head = received.left(headEnd);
  {
    const std::lock_guard lock(mutex_);
    heads_.append(head);
  }
  qint64 bodyLeft = 0;
  for (const QByteArray& line : head.split('\n')) {
    if (line.toLower().startsWith("content-length:")) bodyLeft = line.mid(15).trimmed().toLongLong();
  }
  // Body bytes that came along with the head count as read: with 150 bytes received, headEnd at
  // 100 and a length of 60, 46 are here and 14 are left.
  bodyLeft -= received.size() - (headEnd + 4);
  while (bodyLeft > 0) {
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    bodyLeft -= n;
  }

  if (!sendAll(connection, script_.head.constData(), script_.head.size(), sent_)) return;
  const QByteArray block(kBlock, script_.filler);
  for (qint64 left = script_.fillerBytes; left > 0 && !stopping_;) {
    const qint64 n = std::min<qint64>(left, block.size());
    if (!sendAll(connection, block.constData(), n, sent_)) return;
    left -= n;
  }
  sendAll(connection, script_.tail.constData(), script_.tail.size(), sent_);
}

}  // namespace skyquill::testing
