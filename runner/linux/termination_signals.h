#pragma once

// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C, a terminal closed) end
// the program as its close button does, writing what is pending: the
// handler only writes a byte into a pipe, and the event loop, which watches
// the pipe's other end, closes the window.

// Installs the handlers; from then on a signal waits in the pipe until the
// event loop reads it. Returns the end to watch, or -1 when no pipe could be
// made (the signals then keep their default action).
int CatchTerminationSignals();

// Empties the pipe once it is readable.
void DrainTerminationSignals(int fd);
