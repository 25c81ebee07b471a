// Prints how the program's main window stands, for the checks of the whole
// program under Wine: "topmost=0|1 maximized=0|1 left top right bottom",
// the box being its normal (restored) one in screen coordinates.
// Usage: window_probe.exe TITLE. Exit code 1 when no such window is shown.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    return 2;
  }
  const HWND window = FindWindowW(nullptr, argv[1]);
  if (window == nullptr || !IsWindowVisible(window)) {
    return 1;
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  // The placement's box is in work-area coordinates.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT box = placement.rcNormalPosition;
  OffsetRect(&box, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
  const bool topmost = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  std::printf("topmost=%d maximized=%d %ld %ld %ld %ld work %ld %ld %ld %ld\n", topmost ? 1 : 0,
              IsZoomed(window) ? 1 : 0, box.left, box.top, box.right, box.bottom, monitor.rcWork.left,
              monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom);
  return 0;
}
