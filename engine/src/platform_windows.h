// The Windows part's own state (see platform.h).
#pragma once

#include "skyquill/engine.h"

#include <QWindow>

#include <memory>

namespace skyquill::engine::platform {

// The view is a child of the host's window: the host is told the
// application's keep-above wish, which it applies to its own window.
struct EngineState {
  SqKeepAboveCallback keepAboveCallback = nullptr;
  void* keepAboveUserData = nullptr;
  // Likewise the system-wide shortcut: the host takes it for its window.
  // The modifiers and key asked for, and whether any was asked for yet.
  SqGlobalShortcutCallback globalShortcutCallback = nullptr;
  void* globalShortcutUserData = nullptr;
  bool globalShortcutStated = false;
  UINT globalShortcutModifiers = 0;
  UINT globalShortcutKey = 0;
};

// The view's window is made a child of this hidden window of ours, so that
// Qt creates it as a WS_CHILD from the start; the host then moves it into
// its own window with SetParent.
struct ViewState {
  ViewState() = default;
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;
  ~ViewState();

  HWND parkingHwnd = nullptr;
  std::unique_ptr<QWindow> parkingWindow;
};

}  // namespace skyquill::engine::platform
