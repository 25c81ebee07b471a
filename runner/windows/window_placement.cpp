/*
 * Translates between a window's placement as Windows reports it and a record in units of 1/96 inch
 * that outlives a change of monitor or scale. Capturing takes the normal rectangle from work-area
 * to screen coordinates and then to logical units; applying goes the other way and lets
 * PlaceOnWorkAreas settle the box in between. Both ends must shift by the same work-area offset,
 * or the window would creep by a taskbar's height from run to run. Reading and writing the record
 * is handed on to skyquill::host.
 */
#include "window_placement.h"

#include <algorithm>
#include <vector>

#include "skyquill/engine.h"
#include "kept_placement_file.h"

using skyquill::host::Box;
using skyquill::host::KeptPlacement;

namespace {

// MulDiv rounds to the nearest integer and keeps the product in 64 bits: 101 taken from 96 to 144
// dpi is 151.5, which gives 152.
int Scaled(int value, int fromDpi, int toDpi) { return MulDiv(value, toDpi, fromDpi); }

Box BoxOf(const RECT& rect) { return Box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

RECT RectOf(const Box& box) { return RECT{box.left, box.top, box.right(), box.bottom()}; }

// `list` carries the address of the caller's vector, which has to outlive the enumeration.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<std::vector<Box>*>(list)->push_back(BoxOf(info.rcWork));
  }
  // TRUE keeps the enumeration going, so a monitor that cannot be queried is left out without
  // losing the ones after it.
  return TRUE;
}

// A window placement's rectangles are in work-area coordinates: screen
// coordinates shifted by where the monitor's work area begins.
POINT WorkAreaOffset(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) {
    return POINT{0, 0};
  }
  // A taskbar 40 pixels high at the top of the monitor gives {0, 40}; one at the bottom leaves the
  // origin alone and gives {0, 0}.
  return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

}  // namespace

std::optional<std::wstring> KeptPlacementFile() {
  const std::optional<std::filesystem::path> file = skyquill::host::KeptPlacementFile();
  if (!file) return std::nullopt;
  return file->wstring();
}

std::optional<KeptPlacement> ReadKeptPlacement(const std::wstring& file) {
  return skyquill::host::ReadKeptPlacementFile(file);
}

bool WriteKeptPlacement(const std::wstring& file, const KeptPlacement& kept) {
  return skyquill::host::WriteKeptPlacementFile(file, kept);
}

std::optional<KeptPlacement> CaptureKeptPlacement(HWND hwnd) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(hwnd, &placement)) {
    return std::nullopt;
  }
  // The normal position is the restored rectangle even while the window is maximized or minimised,
  // so the record never holds a full-screen or iconic size.
  RECT normal = placement.rcNormalPosition;
  const HMONITOR monitor = MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST);
  const POINT offset = WorkAreaOffset(monitor);
  OffsetRect(&normal, offset.x, offset.y);
  const int dpi = static_cast<int>(SqGetDpiForMonitor(monitor));
  KeptPlacement kept;
  kept.dpi = dpi;
  // At 144 dpi a left edge of 300 and a width of 1200 are kept as 200 and 800.
  kept.normal = Box{Scaled(normal.left, dpi, 96), Scaled(normal.top, dpi, 96),
                    Scaled(normal.right - normal.left, dpi, 96), Scaled(normal.bottom - normal.top, dpi, 96)};
  kept.maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                   (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  return kept;
}

void ApplyKeptPlacement(HWND hwnd, const KeptPlacement& kept, int minimumClientWidth, int minimumClientHeight) {
  // Back to physical pixels at the scale it was taken at: where it was.
  const Box taken{Scaled(kept.normal.left, 96, kept.dpi), Scaled(kept.normal.top, 96, kept.dpi),
                  Scaled(kept.normal.width, 96, kept.dpi), Scaled(kept.normal.height, 96, kept.dpi)};
  const RECT takenRect = RectOf(taken);
  const HMONITOR monitor = MonitorFromRect(&takenRect, MONITOR_DEFAULTTONEAREST);
  // The logical size at the monitor's scale of today.
  const int dpi = static_cast<int>(SqGetDpiForMonitor(monitor));
  // Position and size part here. A record of left 200 and width 800 taken at 144 dpi gives left
  // 300; if that monitor now runs at 96 dpi, the left edge stays 300 and the width becomes 800.
  Box wanted = taken;
  wanted.width = Scaled(kept.normal.width, 96, dpi);
  wanted.height = Scaled(kept.normal.height, 96, dpi);

  std::vector<Box> workAreas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&workAreas));
  // The rule works on the outer box: the smallest client area with its
  // frame, and the caption the frame has above the client area.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  RECT smallest{0, 0, Scaled(minimumClientWidth, 96, dpi), Scaled(minimumClientHeight, 96, dpi)};
  AdjustWindowRectEx(&smallest, style, FALSE, extendedStyle);
  // Growing an empty client area leaves just the frame: its top turns negative by the height above
  // the client area, hence the minus sign below.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
  const skyquill::host::WindowLimits limits{smallest.right - smallest.left, smallest.bottom - smallest.top,
                                            std::max(static_cast<int>(-frame.top), Scaled(20, 96, dpi)),
                                            Scaled(skyquill::host::kGrabWidth, 96, dpi)};
  const Box placed = skyquill::host::PlaceOnWorkAreas(wanted, workAreas, limits);

  RECT normal = RectOf(placed);
  // Looked up again, because the placing may have moved the box to another monitor with another
  // offset.
  const HMONITOR target = MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST);
  const POINT offset = WorkAreaOffset(target);
  OffsetRect(&normal, -offset.x, -offset.y);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_HIDE;
  placement.rcNormalPosition = normal;
  // Moving onto a monitor of another DPI rescales the window once; the
  // second pass, now on that monitor, sets the box itself.
  const bool otherScale =
      SqGetDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)) != SqGetDpiForMonitor(target);
  // The scales are compared before this call; after it the window may already be on the target
  // monitor and the difference would no longer show.
  SetWindowPlacement(hwnd, &placement);
  if (otherScale) {
    SetWindowPlacement(hwnd, &placement);
  }
}
