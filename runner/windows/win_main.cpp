#include <windows.h>

#include <cstdio>

#include "host_entry.h"

// The parameters are not used: the command line is read again as a whole,
// and the window always opens in its normal state.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
#ifdef SKYQUILL_DELAY_LOADED_ENGINE
  const int exitCode = RunHost(SKYQUILL_DELAY_LOADED_ENGINE);
#else
  const int exitCode = RunHost();
#endif
  // Everything of ours has shut down by now: the engine is gone and has
  // finished writing what it keeps (it waits for its background work). Ending
  // here skips the libraries' unload handlers, which run after Windows has
  // ended every other thread: one that waits there for a thread of its own
  // (Qt's thread pool, and others beside it) hangs the process with its
  // window gone. This is the fix for that hang; returning would bring it back.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  return exitCode;
}
