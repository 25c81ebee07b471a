/*
 * Turns signals into bytes on a pipe: CatchTerminationSignals makes it before installing the
 * handler that writes to it, and DrainTerminationSignals empties the returned end.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

int writeEnd = -1;

void OnTerminationSignal(int) {
  // Only what is safe inside a handler: one write, errno left as it was.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

int CatchTerminationSignals() {
  int ends[2];
  // Non-blocking at both ends: the handler cannot stall on a full pipe, and draining stops with
  // EAGAIN once it is empty.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  writeEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  return ends[0];
}

void DrainTerminationSignals(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}
