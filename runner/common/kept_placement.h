#pragma once

// What the hosts keep of the main window between runs, and the rules for
// using it again. Plain C++: the Win32 and the Linux host share it.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyquill::host {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const Box&) const = default;
};

// The window as it was left: its normal (not maximized) box, frame included,
// in logical units (1/96 inch) at the scale of the monitor it was on, that
// scale's DPI, and whether it was maximized.
struct KeptPlacement {
  Box normal;
  int dpi = 96;
  bool maximized = false;
  bool operator==(const KeptPlacement&) const = default;
};

// The record's one line of text: a small JSON object.
inline std::string FormatKeptPlacement(const KeptPlacement& kept) {
  char text[160];
  std::snprintf(text, sizeof text, "{\"left\":%d,\"top\":%d,\"width\":%d,\"height\":%d,\"dpi\":%d,\"maximized\":%s}",
                kept.normal.left, kept.normal.top, kept.normal.width, kept.normal.height, kept.dpi,
                kept.maximized ? "true" : "false");
  return text;
}

// Only the form FormatKeptPlacement writes, with sizes a window can have;
// anything else (a torn or edited record) is no record.
inline std::optional<KeptPlacement> ParseKeptPlacement(std::string_view text) {
  if (text.size() > 200) return std::nullopt;
  const std::string line(text);
  KeptPlacement kept;
  char maximized[6] = {};
  int consumed = 0;
  if (std::sscanf(line.c_str(),
                  "{\"left\":%d,\"top\":%d,\"width\":%d,\"height\":%d,\"dpi\":%d,\"maximized\":%5[a-z]}%n",
                  &kept.normal.left, &kept.normal.top, &kept.normal.width, &kept.normal.height, &kept.dpi, maximized,
                  &consumed) != 6 ||
      consumed != static_cast<int>(line.size()))
    return std::nullopt;
  const std::string_view flag(maximized);
  if (flag != "true" && flag != "false") return std::nullopt;
  kept.maximized = flag == "true";
  constexpr int kLargest = 1 << 16;
  const Box& box = kept.normal;
  if (box.width <= 0 || box.height <= 0 || box.width > kLargest || box.height > kLargest || box.left < -kLargest ||
      box.left > kLargest || box.top < -kLargest || box.top > kLargest || kept.dpi < 48 || kept.dpi > 960)
    return std::nullopt;
  return kept;
}

inline bool Overlaps(const Box& a, const Box& b) {
  return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Squared distance between two boxes, 0 when they overlap.
inline long long Distance(const Box& a, const Box& b) {
  const long long dx = a.right() <= b.left ? b.left - a.right() : (b.right() <= a.left ? a.left - b.right() : 0);
  const long long dy = a.bottom() <= b.top ? b.top - a.bottom() : (b.bottom() <= a.top ? a.top - b.bottom() : 0);
  return dx * dx + dy * dy;
}

// Where a kept box opens, all in one unit: as it is while it overlaps one
// of the work areas; otherwise fully inside the nearest one, at its size if
// that fits there, else at `defaultSize` (shrunk to the area if need be),
// `inset` from the area's corner. No work area at all: as it is.
inline Box PlaceOnWorkAreas(const Box& kept, const std::vector<Box>& workAreas, int defaultWidth, int defaultHeight,
                            int inset) {
  const Box* nearest = nullptr;
  for (const Box& area : workAreas) {
    if (Overlaps(kept, area)) return kept;
    if (nearest == nullptr || Distance(kept, area) < Distance(kept, *nearest)) nearest = &area;
  }
  if (nearest == nullptr) return kept;
  const Box& area = *nearest;
  Box placed = kept;
  if (kept.width > area.width || kept.height > area.height) {
    placed.width = std::min(defaultWidth, area.width);
    placed.height = std::min(defaultHeight, area.height);
    placed.left = area.left + std::min(inset, area.width - placed.width);
    placed.top = area.top + std::min(inset, area.height - placed.height);
    return placed;
  }
  placed.left = std::clamp(kept.left, area.left, area.right() - kept.width);
  placed.top = std::clamp(kept.top, area.top, area.bottom() - kept.height);
  return placed;
}

}  // namespace skyquill::host
