#pragma once

#include <windows.h>

// A console's close button, Ctrl+C or Ctrl+Break, and a logoff or shutdown
// reported to the console: the main window closes as its close button does,
// writing what is pending, before the system ends the process. The system
// calls the handler on a thread of its own: it only posts WM_CLOSE to the
// window and, where the process ends once it returns (close, logoff,
// shutdown), waits until the window is gone.
class ConsoleCloseHandler {
 public:
  explicit ConsoleCloseHandler(HWND window);
  // Reports the window gone to a handler that waits, and removes it.
  ~ConsoleCloseHandler();
  ConsoleCloseHandler(const ConsoleCloseHandler&) = delete;
  ConsoleCloseHandler& operator=(const ConsoleCloseHandler&) = delete;

  // What the system calls; for the tests too.
  static BOOL WINAPI Handle(DWORD event);
};
