// The Linux part's own state (see platform.h).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QRect>
#include <QSocketNotifier>

#include <memory>
#include <vector>

namespace skyquill::engine::platform {

// The view is the top-level window; beyond it the engine holds only the
// system-wide shortcut's key grab (global_shortcut_x11.cpp).
struct EngineState {
  std::unique_ptr<QAbstractNativeEventFilter> globalShortcut;
};

// The last box the view had while neither maximized nor minimised, and
// whether it is maximized: what its placement is at close.
struct ViewState {
  QRect normalBox;
  bool maximized = false;
  bool openMaximized = false;
  bool everShown = false;
  // The descriptors the host watches, and the watch for the window's
  // destruction by another client (view_requests_linux.cpp).
  std::vector<std::unique_ptr<QSocketNotifier>> watches;
  std::unique_ptr<QAbstractNativeEventFilter> destroyedWatch;
};

}  // namespace skyquill::engine::platform
