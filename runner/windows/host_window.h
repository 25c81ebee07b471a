#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "app_bundle.h"
#include "skyquill/engine.h"
#include "win32_window.h"

// The main window: a Win32Window that embeds the UI engine's view as its
// child content. Once the engine's view exists, each message is offered to
// the engine before the window handles it (messages of the creation itself
// come earlier, and the placement is kept at WM_DESTROY before the engine
// is asked); the window shows itself once the engine has drawn its first frame.
class HostWindow : public Win32Window {
 public:
  // The smallest client area, in logical units, at which every screen is
  // still usable; the user cannot size the window below it.
  static constexpr int kMinimumClientWidth = 420;
  static constexpr int kMinimumClientHeight = 480;

  explicit HostWindow(const AppBundle& bundle);
  ~HostWindow() override;

  // Before Create: the window opens as the record in `file` says it was
  // left (as Create places it without a usable record), and its placement is
  // kept there again when it closes after it was shown.
  void KeepPlacementIn(const std::wstring& file);

  // Shows the window as it was left: maximized or in its normal state.
  void ShowAsLeft();

  // After a Create that made no view: why the engine gave none (UTF-8),
  // empty when it did not say.
  const std::string& StartFailure() const { return startFailure_; }

  // The system-wide shortcut the application asks for, taken for this
  // window in place of the one taken before (a key of 0: none). False when
  // another program holds it.
  bool TakeGlobalShortcut(UINT modifiers, UINT virtualKey);

  // The shortcut's id in WM_HOTKEY.
  static constexpr int kGlobalShortcutId = 1;

 protected:
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool OnWindowCreated() override;
  void OnWindowDestroyed() override;

 private:
  struct ViewControllerRelease {
    void operator()(SqViewControllerRef controller) const { SqViewControllerDestroy(controller); }
  };
  using ViewControllerHandle = std::unique_ptr<std::remove_pointer_t<SqViewControllerRef>, ViewControllerRelease>;

  // Writes the record once, when the window closes after it was shown.
  void KeepPlacement();

  // The shortcut pressed: to the front, or back behind when in front.
  void ToggleFront(HWND hwnd);

  AppBundle bundle_;
  ViewControllerHandle viewController_;
  // Owned by the view controller; kept for the two calls that take the
  // engine itself (next-frame callback, font reload). Null without a view.
  SqEngineRef engine_ = nullptr;
  std::wstring placementFile_;
  bool showMaximized_ = false;
  bool shown_ = false;
  std::string startFailure_;
  // The page's colour, for the client area before the first frame.
  HBRUSH pageBrush_ = nullptr;
  bool shortcutTaken_ = false;
  // The window in front when the shortcut brought this one forward: it gets
  // the keyboard back when the shortcut sends this one behind.
  HWND previousForeground_ = nullptr;
};
