#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "app_bundle.h"
#include "skyquill/engine.h"
#include "win32_window.h"

// The main window: a Win32Window that embeds the UI engine's view as its
// child content. The engine sees every message first; the window shows
// itself once the engine has drawn its first frame.
class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const AppBundle& bundle);
  ~HostWindow() override;

 protected:
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool OnWindowCreated() override;
  void OnWindowDestroyed() override;

 private:
  struct ViewControllerRelease {
    void operator()(SqViewControllerRef controller) const { SqViewControllerDestroy(controller); }
  };
  using ViewControllerHandle = std::unique_ptr<std::remove_pointer_t<SqViewControllerRef>, ViewControllerRelease>;

  AppBundle bundle;
  ViewControllerHandle viewController;
  // Owned by the view controller; kept for the two calls that take the
  // engine itself (next-frame callback, font reload). Null without a view.
  SqEngineRef engine = nullptr;
};
