#include "window_placement.h"

#include "kept_placement_file.h"

#include <vector>

using skyquill::host::Box;
using skyquill::host::KeptPlacement;

namespace {

// Logical units already: the record's scale is always that of 96 DPI.
constexpr int kLogicalDpi = 96;

}  // namespace

std::optional<std::string> keptPlacementFile() {
  const std::optional<std::filesystem::path> file = skyquill::host::KeptPlacementFile();
  if (!file) return std::nullopt;
  return file->string();
}

void restoreKeptPlacement(SqViewRef view, const std::string& file, int minimumWidth, int minimumHeight) {
  const std::optional<KeptPlacement> kept = skyquill::host::ReadKeptPlacementFile(file);
  if (!kept) return;
  std::vector<SqBox> screens(static_cast<size_t>(SqScreenWorkAreas(nullptr, 0)));
  SqScreenWorkAreas(screens.data(), static_cast<int>(screens.size()));
  std::vector<Box> areas;
  for (const SqBox& screen : screens) areas.push_back(Box{screen.left, screen.top, screen.width, screen.height});
  // The box is the client area; the rule is applied to the window manager's
  // frame around it, whose title bar is what the pilot takes hold of. The
  // frame is not known before the window is shown; these are openbox's. A
  // taller title bar can stick out above a work area by the difference.
  constexpr int kSide = 1, kTitle = 20, kBottom = 5;
  const Box frame{kept->normal.left - kSide, kept->normal.top - kTitle, kept->normal.width + 2 * kSide,
                  kept->normal.height + kTitle + kBottom};
  const skyquill::host::WindowLimits limits{minimumWidth + 2 * kSide, minimumHeight + kTitle + kBottom, kTitle,
                                            skyquill::host::kGrabWidth};
  const Box placed = skyquill::host::PlaceOnWorkAreas(frame, areas, limits);
  const SqBox box{placed.left + kSide, placed.top + kTitle, placed.width - 2 * kSide, placed.height - kTitle - kBottom};
  SqViewSetPlacement(view, &box, kept->maximized);
}

void keepPlacement(SqViewRef view, const std::string& file) {
  SqBox normal{};
  bool maximized = false;
  if (!SqViewGetPlacement(view, &normal, &maximized)) return;
  const KeptPlacement kept{Box{normal.left, normal.top, normal.width, normal.height}, kLogicalDpi, maximized};
  skyquill::host::WriteKeptPlacementFile(file, kept);
}
