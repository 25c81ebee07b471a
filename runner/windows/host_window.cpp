#include "host_window.h"

#include <iostream>

#include "single_instance.h"
#include "window_placement.h"

namespace {

COLORREF ColourFromRgb(uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// The client area the window has once maximized on its monitor: the work
// area less the title bar (the borders lie beyond the work area).
SIZE MaximizedClientSize(HWND hwnd) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  const RECT& work = monitor.rcWork;
  return SIZE{work.right - work.left, (work.bottom - work.top) + frame.top + frame.bottom};
}

void ShowOnFirstFrame(void* userData) { static_cast<HostWindow*>(userData)->ShowAsLeft(); }

// The view is a child window and follows its parent in the z-order.
void KeepAbove(void* userData, bool above) {
  SetWindowPos(static_cast<HostWindow*>(userData)->GetHandle(), above ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TakeShortcut(void* userData, UINT modifiers, UINT virtualKey) {
  return static_cast<HostWindow*>(userData)->TakeGlobalShortcut(modifiers, virtualKey);
}

// The first shown window below `hwnd` in the z-order that can take the
// keyboard: where it goes when the window is sent behind without a window
// that had it before.
HWND NextWindowBelow(HWND hwnd) {
  for (HWND next = GetWindow(hwnd, GW_HWNDNEXT); next != nullptr; next = GetWindow(next, GW_HWNDNEXT)) {
    if (IsWindowVisible(next) && !IsIconic(next) && (GetWindowLongPtrW(next, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) == 0 &&
        GetWindow(next, GW_OWNER) == nullptr) {
      return next;
    }
  }
  return nullptr;
}

}  // namespace

HostWindow::HostWindow(const AppBundle& bundle) : bundle_(bundle) {}

HostWindow::~HostWindow() {
  // The window still exists here; the base destructor closes it.
  if (GetHandle() != nullptr) {
    KeepPlacement();
  }
  engine_ = nullptr;
  viewController_.reset();
  if (pageBrush_ != nullptr) {
    DeleteObject(pageBrush_);
  }
}

void HostWindow::KeepPlacementIn(const std::wstring& file) { placementFile_ = file; }

void HostWindow::ShowAsLeft() {
  shown_ = true;
  if (showMaximized_) {
    ShowWindow(GetHandle(), SW_SHOWMAXIMIZED);
  } else {
    Show();
  }
}

bool HostWindow::TakeGlobalShortcut(UINT modifiers, UINT virtualKey) {
  if (shortcutTaken_) {
    UnregisterHotKey(GetHandle(), kGlobalShortcutId);
    shortcutTaken_ = false;
  }
  if (virtualKey == 0) {
    return true;
  }
  // Held down, it toggles once.
  shortcutTaken_ = RegisterHotKey(GetHandle(), kGlobalShortcutId, modifiers | MOD_NOREPEAT, virtualKey) != FALSE;
  return shortcutTaken_;
}

void HostWindow::ToggleFront(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) {
    return;
  }
  if (GetForegroundWindow() == hwnd && !IsIconic(hwnd)) {
    HWND next = previousForeground_ != nullptr && IsWindow(previousForeground_) ? previousForeground_ : nullptr;
    previousForeground_ = nullptr;
    // A window kept above all others would lose that by going to the
    // bottom: it goes down to the task bar instead.
    if ((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
      ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    } else {
      SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (next == nullptr) {
      next = NextWindowBelow(hwnd);
    }
    if (next != nullptr) {
      SetForegroundWindow(next);
    }
    return;
  }
  const HWND front = GetForegroundWindow();
  previousForeground_ = front != hwnd ? front : nullptr;
  if (IsIconic(hwnd)) {
    ShowWindow(hwnd, SW_RESTORE);
  }
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd);
  if (engine_ != nullptr) {
    SqEngineBroughtForward(engine_);
  }
}

void HostWindow::KeepPlacement() {
  if (!shown_ || placementFile_.empty()) {
    return;
  }
  shown_ = false;
  if (const auto kept = CaptureKeptPlacement(GetHandle())) {
    WriteKeptPlacement(placementFile_, *kept);
  }
}

bool HostWindow::OnWindowCreated() {
  if (!Win32Window::OnWindowCreated()) {
    return false;
  }

  // Placed before the view is made, so that it is made at its final size.
  if (!placementFile_.empty()) {
    if (const auto kept = ReadKeptPlacement(placementFile_)) {
      ApplyKeptPlacement(GetHandle(), *kept, kMinimumClientWidth, kMinimumClientHeight);
      showMaximized_ = kept->maximized;
    }
  }

  // Physical pixels: the window is already scaled to the monitor's DPI. A
  // window that opens maximized has its view made at that size.
  const RECT frame = GetClientBounds();
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  if (showMaximized_) {
    const SIZE maximized = MaximizedClientSize(GetHandle());
    width = maximized.cx;
    height = maximized.cy;
  }

  SqAppBundle engineBundle{};
  engineBundle.assetsPath = bundle_.assetsPath.c_str();
  engineBundle.icuDataPath = bundle_.icuDataPath.c_str();
  engineBundle.appLibraryPath = bundle_.appLibraryPath.c_str();
  engineBundle.entryRoutine = bundle_.entryRoutine.c_str();

  SqEngineRef newEngine = SqEngineCreate(&engineBundle);
  // The view controller takes the engine over.
  SqViewControllerRef controller = newEngine != nullptr ? SqViewControllerCreate(width, height, newEngine) : nullptr;
  engine_ = controller != nullptr ? newEngine : nullptr;
  viewController_.reset(controller);

  if (!viewController_) {
    std::cerr << "Failed to create view controller." << std::endl;
    startFailure_ = SqLastStartFailure();
    return false;
  }

  // The process ends as soon as the view is released (win_main.cpp).
  SqEngineSetEndsProcess(engine_);
  const HWND content = SqViewGetHwnd(SqViewControllerGetView(viewController_.get()));
  AttachContent(content);
  // Laid out at once at the size it is shown at: no second layout when the
  // window opens maximized.
  if (showMaximized_) {
    MoveWindow(content, 0, 0, width, height, FALSE);
  }
  if (pageBrush_ != nullptr) {
    DeleteObject(pageBrush_);
  }
  pageBrush_ = CreateSolidBrush(ColourFromRgb(SqViewControllerGetPageColour(viewController_.get())));

  SqEngineSetKeepAboveCallback(engine_, KeepAbove, this);
  SqEngineSetGlobalShortcutCallback(engine_, TakeShortcut, this);
  SqEngineSetNextFrameCallback(engine_, ShowOnFirstFrame, this);
  // The engine may have drawn its first frame already, before the callback
  // was there to see it; a forced frame makes sure the callback runs.
  SqViewControllerForceRedraw(viewController_.get());
  return true;
}

void HostWindow::OnWindowDestroyed() {
  if (viewController_) {
    // Marked absent before it is released, so that messages sent while the
    // view shuts down no longer reach it.
    ViewControllerHandle released = std::move(viewController_);
    engine_ = nullptr;
    released.reset();
  }
  Win32Window::OnWindowDestroyed();
}

LRESULT HostWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  // Kept at close only, never on a move: the window still has its
  // placement while it is destroyed.
  if (message == WM_DESTROY) {
    KeepPlacement();
    if (shortcutTaken_) {
      UnregisterHotKey(hwnd, kGlobalShortcutId);
      shortcutTaken_ = false;
    }
  }

  if (viewController_) {
    LRESULT result = 0;
    if (SqViewControllerHandleTopLevelWindowProc(viewController_.get(), hwnd, message, wparam, lparam, &result)) {
      return result;
    }
  }

  // A logoff or shutdown ends the process soon after WM_ENDSESSION returns:
  // the window closes as its close button does, writing what is pending,
  // before it returns. WM_QUERYENDSESSION lets the session end.
  if (message == WM_QUERYENDSESSION) {
    return TRUE;
  }
  if (message == WM_ENDSESSION) {
    if (wparam != FALSE) {
      DestroyWindow(hwnd);
    }
    return 0;
  }

  // A later start asks for the window; it opens in front anyway when it is
  // not yet shown.
  if (message == ComeToFrontMessage()) {
    if (IsWindowVisible(hwnd)) {
      if (IsIconic(hwnd)) {
        ShowWindow(hwnd, SW_RESTORE);
      }
      SetForegroundWindow(hwnd);
    }
    return 0;
  }

  if (message == WM_HOTKEY && wparam == kGlobalShortcutId) {
    ToggleFront(hwnd);
    return 0;
  }

  if (message == WM_GETMINMAXINFO) {
    const UINT dpi = SqGetDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
    RECT frame{0, 0, MulDiv(kMinimumClientWidth, static_cast<int>(dpi), 96),
               MulDiv(kMinimumClientHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
    limits->ptMinTrackSize.x = frame.right - frame.left;
    limits->ptMinTrackSize.y = frame.bottom - frame.top;
    return 0;
  }

  // Until the first frame covers it, the client area shows the page's
  // colour in the theme it opens in, never black.
  if (message == WM_ERASEBKGND && pageBrush_ != nullptr) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wparam), &client, pageBrush_);
    return 1;
  }

  if (message == WM_FONTCHANGE && viewController_) {
    SqEngineReloadSystemFonts(engine_);
  }

  return Win32Window::HandleMessage(hwnd, message, wparam, lparam);
}
