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

void restoreKeptPlacement(SqViewRef view, const std::string& file, int defaultWidth, int defaultHeight) {
  const std::optional<KeptPlacement> kept = skyquill::host::ReadKeptPlacementFile(file);
  if (!kept) return;
  std::vector<SqBox> screens(static_cast<size_t>(SqScreenWorkAreas(nullptr, 0)));
  SqScreenWorkAreas(screens.data(), static_cast<int>(screens.size()));
  // The box is the client area; the window manager's frame goes around it
  // and has to fit as well.
  constexpr int kSide = 8, kTitle = 32;
  std::vector<Box> areas;
  for (const SqBox& screen : screens)
    areas.push_back(
        Box{screen.left + kSide, screen.top + kTitle, screen.width - 2 * kSide, screen.height - kTitle - kSide});
  const Box placed = skyquill::host::PlaceOnWorkAreas(kept->normal, areas, defaultWidth, defaultHeight, 10);
  const SqBox box{placed.left, placed.top, placed.width, placed.height};
  SqViewSetPlacement(view, &box, kept->maximized);
}

void keepPlacement(SqViewRef view, const std::string& file) {
  SqBox normal{};
  bool maximized = false;
  if (!SqViewGetPlacement(view, &normal, &maximized)) return;
  const KeptPlacement kept{Box{normal.left, normal.top, normal.width, normal.height}, kLogicalDpi, maximized};
  skyquill::host::WriteKeptPlacementFile(file, kept);
}
