#include "window_placement.h"

#include "kept_placement_file.h"

#include <vector>

using skyquill::host::Box;
using skyquill::host::KeptPlacement;

namespace {

// Logical units already: the record's scale is always that of 96 DPI.
constexpr int kLogicalDpi = 96;

}  // namespace

std::optional<std::string> KeptPlacementFile() {
  const std::optional<std::filesystem::path> file = skyquill::host::KeptPlacementFile();
  if (!file) return std::nullopt;
  return file->string();
}

void RestoreKeptPlacement(SqViewRef view, const std::string& file, int minimumWidth, int minimumHeight) {
  const std::optional<KeptPlacement> kept = skyquill::host::ReadKeptPlacementFile(file);
  if (!kept) return;
  std::vector<SqBox> screens(static_cast<size_t>(SqScreenWorkAreas(nullptr, 0)));
  SqScreenWorkAreas(screens.data(), static_cast<int>(screens.size()));
  std::vector<Box> areas;
  for (const SqBox& screen : screens) areas.push_back(Box{screen.left, screen.top, screen.width, screen.height});
  // The box is the client area; the rule is applied to it with the window
  // manager's title bar above it, which is what the pilot takes hold of.
  // The frame is not known before the window is shown; this is openbox's
  // title bar, and a taller one can stick out above a work area by the
  // difference. The side and bottom borders (a pixel or a few) are left
  // out, so that a window as wide as its screen stays as wide.
  constexpr int kTitle = 20;
  const Box framed{kept->normal.left, kept->normal.top - kTitle, kept->normal.width, kept->normal.height + kTitle};
  const skyquill::host::WindowLimits limits{minimumWidth, minimumHeight + kTitle, kTitle, skyquill::host::kGrabWidth};
  const Box placed = skyquill::host::PlaceOnWorkAreas(framed, areas, limits);
  const SqBox box{placed.left, placed.top + kTitle, placed.width, placed.height - kTitle};
  SqViewSetPlacement(view, &box, kept->maximized);
}

void KeepPlacement(SqViewRef view, const std::string& file) {
  SqBox normal{};
  bool maximized = false;
  if (!SqViewGetPlacement(view, &normal, &maximized)) return;
  const KeptPlacement kept{Box{normal.left, normal.top, normal.width, normal.height}, kLogicalDpi, maximized};
  skyquill::host::WriteKeptPlacementFile(file, kept);
}
