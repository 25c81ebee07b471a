// The Linux host: opens the main window on the engine's view and runs the
// event loop until the window is closed.
#include "single_instance.h"
#include "termination_signals.h"
#include "platform/user_folders.h"
#include "window_placement.h"

#include <skyquill/engine.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr int kLogicalWidth = 1280;
constexpr int kLogicalHeight = 720;
// The smallest window at which every screen is still usable.
constexpr int kMinimumWidth = 420;
constexpr int kMinimumHeight = 480;

void ShowOnFirstFrame(void* view) { SqViewShow(static_cast<SqViewRef>(view)); }

int signalPipe = -1;
int instanceListener = -1;

void CloseOnSignal(void* view) {
  DrainTerminationSignals(signalPipe);
  SqViewClose(static_cast<SqViewRef>(view));
}

void ComeToFrontOnRequest(void* view) {
  if (TakeFrontRequests(instanceListener)) SqViewActivate(static_cast<SqViewRef>(view));
}

// The settings folder, for the lock that keeps a second program out.
std::optional<std::filesystem::path> InstanceFolder() {
  try {
    return skyquill::platform::settingsFolder();
  } catch (const skyquill::platform::SettingsFolderError&) {
    return std::nullopt;
  }
}

}  // namespace

int main() {
  // From here a signal to end waits until the event loop closes the window.
  signalPipe = CatchTerminationSignals();

  const SqAppBundle bundle{"data/assets", "data/icudtl.dat", "data/app.so", ""};

  SqEngineRef engine = SqEngineCreate(&bundle);
  // A second start brings the running window to the front and ends, before
  // the application reads any setting. Asked once the display is known to
  // open, so that a start without one says so.
  if (engine != nullptr) {
    if (const std::optional<std::filesystem::path> folder = InstanceFolder()) {
      const std::optional<FirstInstance> first = StartAsFirstInstance(*folder);
      if (!first) {
        SqEngineSetEndsProcess(engine);
        SqEngineDestroy(engine);
        std::fflush(nullptr);
        std::_Exit(0);
      }
      instanceListener = first->listener;
    }
  }
  SqViewControllerRef controller = nullptr;
  if (engine != nullptr) {
    SqEngineSetEndsProcess(engine);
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
  const std::optional<std::string> placementFile = KeptPlacementFile();
  if (placementFile) RestoreKeptPlacement(view, *placementFile, kMinimumWidth, kMinimumHeight);
  SqViewSetTitle(view, "skyquill");
  // Hidden until the engine has drawn its first frame, then shown once.
  SqEngineSetNextFrameCallback(engine, &ShowOnFirstFrame, view);
  SqViewControllerForceRedraw(controller);
  SqViewWatchReadable(view, signalPipe, &CloseOnSignal, view);
  SqViewWatchReadable(view, instanceListener, &ComeToFrontOnRequest, view);
  SqRunEventLoop();
  // Kept at close only, never on a move.
  if (placementFile) KeepPlacement(view, *placementFile);
  // The application writes what it has pending as it is released.
  SqViewControllerDestroy(controller);
  // Everything of ours is written: the process ends now, without waiting
  // for threads of Qt's that may hang (a name lookup) at its exit.
  std::fflush(nullptr);
  std::_Exit(0);
}
