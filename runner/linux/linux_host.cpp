// The Linux host: opens the main window on the engine's view and runs the
// event loop until the window is closed.
#include "window_placement.h"

#include <skyquill/engine.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr int kLogicalWidth = 1280;
constexpr int kLogicalHeight = 720;
// The smallest window at which every screen is still usable.
constexpr int kMinimumWidth = 420;
constexpr int kMinimumHeight = 480;

void showOnFirstFrame(void* view) { SqViewShow(static_cast<SqViewRef>(view)); }

}  // namespace

int main() {
  const SqAppBundle bundle{"data/assets", "data/icudtl.dat", "data/app.so", ""};

  SqEngineRef engine = SqEngineCreate(&bundle);
  SqViewControllerRef controller = nullptr;
  if (engine != nullptr) {
    const double scale = SqPrimaryScreenScale();
    controller = SqViewControllerCreate(static_cast<int>(kLogicalWidth * scale),
                                        static_cast<int>(kLogicalHeight * scale), engine);
  }
  if (controller == nullptr) {
    std::cerr << "Failed to create view controller." << std::endl;
    return 1;
  }

  SqViewRef view = SqViewControllerGetView(controller);
  SqViewSetMinimumSize(view, kMinimumWidth, kMinimumHeight);
  // Where the pilot left it, when a record of that is kept.
  const std::optional<std::string> placementFile = keptPlacementFile();
  if (placementFile) restoreKeptPlacement(view, *placementFile, kMinimumWidth, kMinimumHeight);
  SqViewSetTitle(view, "skyquill");
  // Hidden until the engine has drawn its first frame, then shown once.
  SqEngineSetNextFrameCallback(engine, &showOnFirstFrame, view);
  SqViewControllerForceRedraw(controller);
  SqRunEventLoop();
  // Kept at close only, never on a move.
  if (placementFile) keepPlacement(view, *placementFile);
  SqViewControllerDestroy(controller);
  return 0;
}
