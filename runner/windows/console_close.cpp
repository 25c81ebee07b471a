#include "console_close.h"

namespace {

// Set and read across the handler's thread and the main thread.
HWND volatile closedWindow = nullptr;
HANDLE windowGone = nullptr;

}  // namespace

ConsoleCloseHandler::ConsoleCloseHandler(HWND window) {
  // One event for the process: a handler still waiting on it when this
  // handler goes must find it set.
  if (windowGone == nullptr) {
    windowGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ResetEvent(windowGone);
  closedWindow = window;
  SetConsoleCtrlHandler(&ConsoleCloseHandler::Handle, TRUE);
}

ConsoleCloseHandler::~ConsoleCloseHandler() {
  closedWindow = nullptr;
  SetEvent(windowGone);
  SetConsoleCtrlHandler(&ConsoleCloseHandler::Handle, FALSE);
}

BOOL WINAPI ConsoleCloseHandler::Handle(DWORD event) {
  const HWND window = closedWindow;
  if (window == nullptr) {
    return FALSE;
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns, and at the latest
    // after 5 s (close) or 20 s (logoff, shutdown).
    WaitForSingleObject(windowGone, 4500);
  }
  return TRUE;
}
