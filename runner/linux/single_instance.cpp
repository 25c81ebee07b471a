/*
 * Lets one start per lock file run on and turns later ones into a request to the running one.
 * StartAsFirstInstance opens the file, derives the socket address from its device and inode, then
 * tries the lock: the winner listens at that address, a loser connects to it and gets nullopt. The
 * address comes before the lock because both outcomes use it. A file that cannot be opened,
 * checked or locked, other than because it is held, gives a FirstInstance with both descriptors at
 * -1.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

// The lock file's identity names the socket: every start that shares the
// file shares the name, whatever path led it there.
sockaddr_un SocketAddress(const struct stat& lock, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  char name[96];
  const int size =
      std::snprintf(name, sizeof name, "skyquill-%u-%llx-%llx", static_cast<unsigned>(getuid()),
                    static_cast<unsigned long long>(lock.st_dev), static_cast<unsigned long long>(lock.st_ino));
  // A leading NUL: the abstract namespace, no file to leave behind.
  std::memcpy(address.sun_path + 1, name, static_cast<size_t>(size));
  // Abstract names are compared over their whole length, so the count stops at the last character:
  // "skyquill-1000-801-2a" has 20, giving 2 + 1 + 20 = 23.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(size));
  return address;
}

int ListenAt(const sockaddr_un& address, socklen_t length) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return -1;
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

// The first start listens right after it took the lock; a later start that
// comes in between waits for it.
bool AskToComeToFront(const sockaddr_un& address, socklen_t length) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return false;
    const bool sent = connect(connection, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                      send(connection, "front\n", 6, MSG_NOSIGNAL) == 6;
    close(connection);
    if (sent) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace

std::optional<FirstInstance> StartAsFirstInstance(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "instance.lock";
  // O_CLOEXEC matters for the lock: a child program that inherited the descriptor would keep it
  // held after this process ended.
  const int lock = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (lock < 0) return FirstInstance{};
  struct stat info {};
  if (fstat(lock, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
    close(lock);
    return FirstInstance{};
  }
  socklen_t length = 0;
  const sockaddr_un address = SocketAddress(info, length);
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno.
    const bool taken = errno == EWOULDBLOCK;
    close(lock);
    if (!taken) return FirstInstance{};
    if (!AskToComeToFront(address, length))
      std::cerr << "Skyquill is already running, but its window could not be brought to the front." << std::endl;
    return std::nullopt;
  }
  return FirstInstance{lock, ListenAt(address, length)};
}

bool TakeFrontRequests(int listener) {
  bool asked = false;
  for (;;) {
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // An empty queue ends the loop with EAGAIN, since the listener is non-blocking; a listener of
    // -1 fails at once.
    if (connection < 0) return asked;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The bytes sent are not read: a connection from the same user is the request.
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid()) asked = true;
    close(connection);
  }
}
