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

// The form FormatKeptPlacement writes, its members in that order, with blanks
// (spaces, tabs, line breaks) allowed between the parts as JSON allows them;
// anything else (a torn record, another member, a size no window has) is no
// record.
inline std::optional<KeptPlacement> ParseKeptPlacement(std::string_view text) {
  if (text.size() > 200) return std::nullopt;
  const std::string line(text);
  KeptPlacement kept;
  char maximized[6] = {};
  int consumed = 0;
  // A blank in the pattern takes any run of blanks, none included.
  if (std::sscanf(line.c_str(),
                  " { \"left\" : %d , \"top\" : %d , \"width\" : %d , \"height\" : %d , \"dpi\" : %d , "
                  "\"maximized\" : %5[a-z] } %n",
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

// What a window needs of the screen, in the unit of its boxes.
struct WindowLimits {
  int minimumWidth = 0;
  int minimumHeight = 0;
  // The strip along the top of the box by which the window is moved (its
  // title bar): how tall it is, and how much of its width, at the least,
  // must lie on one work area for the pilot to take hold of it. Less than
  // that (a sliver at a screen's edge, or only its window buttons) is out
  // of reach.
  int captionHeight = 0;
  int grabWidth = 0;
};

// How much of a caption a pilot needs to take hold of, in logical units:
// more than the window buttons at its end.
inline constexpr int kGrabWidth = 160;

// How wide a part of the box's caption strip lies on the area, its whole
// height included; 0 when the strip sticks out above or below the area.
inline int GrabbableWidth(const Box& box, const Box& area, const WindowLimits& limits) {
  if (box.top < area.top || box.top + limits.captionHeight > area.bottom()) return 0;
  return std::max(0, std::min(box.right(), area.right()) - std::max(box.left, area.left));
}

// Where a kept box opens, all in one unit. Its size is brought within the
// work area it opens on (that holding the widest grabbable part of its
// caption, else the nearest) and to the window's smallest size. It opens
// where it was while enough of its caption lies on a work area; else fully
// inside that area, as near to where it was as fits. No work area at all:
// where it was, at no less than the smallest size.
inline Box PlaceOnWorkAreas(const Box& kept, const std::vector<Box>& workAreas, const WindowLimits& limits) {
  const auto sizedFor = [&](const Box& area) {
    Box sized = kept;
    sized.width = std::max(limits.minimumWidth, std::min(kept.width, area.width));
    sized.height = std::max(limits.minimumHeight, std::min(kept.height, area.height));
    return sized;
  };
  const auto grabbable = [&](const Box& box) {
    const int needed = std::max(1, std::min(limits.grabWidth, box.width));
    for (const Box& area : workAreas)
      if (GrabbableWidth(box, area, limits) >= needed) return true;
    return false;
  };
  if (workAreas.empty()) return sizedFor(kept);

  const Box* home = nullptr;
  int widest = 0;
  for (const Box& area : workAreas) {
    const int width = GrabbableWidth(kept, area, limits);
    if (width > widest) {
      widest = width;
      home = &area;
    }
  }
  if (home == nullptr) {
    // The nearest area; of those it overlaps, the one it covers most.
    long long best = -1;
    for (const Box& area : workAreas) {
      const long long covered =
          Overlaps(kept, area)
              ? static_cast<long long>(std::min(kept.right(), area.right()) - std::max(kept.left, area.left)) *
                    (std::min(kept.bottom(), area.bottom()) - std::max(kept.top, area.top))
              : -Distance(kept, area);
      if (home == nullptr || covered > best) {
        best = covered;
        home = &area;
      }
    }
  }

  Box placed = sizedFor(*home);
  if (grabbable(placed)) return placed;
  placed.left = std::max(home->left, std::min(kept.left, home->right() - placed.width));
  placed.top = std::max(home->top, std::min(kept.top, home->bottom() - placed.height));
  return placed;
}

}  // namespace skyquill::host
