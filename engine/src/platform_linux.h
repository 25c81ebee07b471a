// The Linux part's own state (see platform.h).
#pragma once

#include <QRect>

namespace skyquill::engine::platform {

// The view is the top-level window; nothing beyond it is held for the engine.
struct EngineState {};

// The last box the view had while neither maximized nor minimised, and
// whether it is maximized: what its placement is at close.
struct ViewState {
  QRect normalBox;
  bool maximized = false;
  bool openMaximized = false;
  bool everShown = false;
};

}  // namespace skyquill::engine::platform
