// The system-wide shortcut in the host: registered for its window as the
// engine asks (RegisterHotKey), refused when another window holds it, and,
// pressed, bringing the window to the front or sending it back behind.
#include <memory>

#include "host_window.h"
#include "window_test_support.h"

namespace {

constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;
constexpr UINT kKeyC = 'C';

AppBundle TestBundle() { return AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""}; }

// A window of "another program": the one in front, or the one holding the
// shortcut.
class OtherWindow {
 public:
  OtherWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SkyquillTestOtherProgram";
    RegisterClassW(&windowClass);
    hwnd_ = CreateWindowExW(0, windowClass.lpszClassName, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 200, 300,
                            200, nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~OtherWindow() { DestroyWindow(hwnd_); }
  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// Dispatches messages until the condition holds or two seconds have passed.
template <typename Condition>
bool PumpUntil(Condition condition) {
  const ULONGLONG deadline = GetTickCount64() + 2000;
  while (!condition()) {
    if (GetTickCount64() > deadline) {
      return false;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
  return true;
}

// Presses Ctrl+Shift+C on the keyboard, as the pilot does.
void PressShortcut() {
  const WORD keys[] = {VK_CONTROL, VK_SHIFT, 'C'};
  INPUT inputs[6]{};
  for (int index = 0; index < 3; ++index) {
    inputs[index].type = INPUT_KEYBOARD;
    inputs[index].ki.wVk = keys[index];
    inputs[5 - index].type = INPUT_KEYBOARD;
    inputs[5 - index].ki.wVk = keys[index];
    inputs[5 - index].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(6, inputs, sizeof(INPUT));
}

int BroughtForwardCount() {
  int count = 0;
  for (const std::string& call : FakeEngineCalls()) {
    count += call == "SqEngineBroughtForward" ? 1 : 0;
  }
  return count;
}

class GlobalShortcutTest : public FakeEngineTest {
 protected:
  // A shown main window.
  HWND Open() {
    window_ = std::make_unique<HostWindow>(TestBundle());
    if (!window_->Create(L"skyquill", {10, 10}, {640, 480}) || !FakeEngineDrawFrame()) {
      return nullptr;
    }
    return window_->GetHandle();
  }
  void TearDown() override {
    window_.reset();
    FakeEngineTest::TearDown();
  }

  std::unique_ptr<HostWindow> window_;
};

TEST_F(GlobalShortcutTest, TakenForTheWindowAndGivenBackWhenTheApplicationAsksForNone) {
  const HWND hwnd = Open();
  ASSERT_NE(hwnd, nullptr);
  OtherWindow other;
  EXPECT_EQ(FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC), 1);
  EXPECT_FALSE(RegisterHotKey(other.Handle(), 7, kCtrlShift, kKeyC)) << "the host's registration holds it";

  EXPECT_EQ(FakeEngineAskGlobalShortcut(0, 0), 1);
  EXPECT_TRUE(RegisterHotKey(other.Handle(), 7, kCtrlShift, kKeyC)) << "given back";
  UnregisterHotKey(other.Handle(), 7);

  // Another one replaces the first.
  EXPECT_EQ(FakeEngineAskGlobalShortcut(MOD_CONTROL | MOD_ALT, 'K'), 1);
  EXPECT_EQ(FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC), 1);
  EXPECT_TRUE(RegisterHotKey(other.Handle(), 8, MOD_CONTROL | MOD_ALT, 'K')) << "the one before is given back";
  UnregisterHotKey(other.Handle(), 8);
}

// A start with the choice read: the engine asks before the host's window
// exists, and the host takes it as it makes its view.
TEST_F(GlobalShortcutTest, AskedBeforeTheWindowExistsIsTakenWhenTheViewIsMade) {
  EXPECT_EQ(FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC), -1);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(FakeEngineGlobalShortcutAnswer(), 1);
}

TEST_F(GlobalShortcutTest, HeldByAnotherProgramIsRefusedAndTheWindowGoesOn) {
  OtherWindow other;
  ASSERT_TRUE(RegisterHotKey(other.Handle(), 7, kCtrlShift, kKeyC));
  FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC);
  const HWND hwnd = Open();
  ASSERT_NE(hwnd, nullptr) << "the window still opens";
  EXPECT_EQ(FakeEngineGlobalShortcutAnswer(), 0);
  EXPECT_TRUE(IsWindowVisible(hwnd));

  // Pressed, it reaches the other window only.
  SetForegroundWindow(other.Handle());
  PressShortcut();
  bool otherGotIt = false;
  PumpUntil([&] {
    MSG message;
    otherGotIt = otherGotIt || PeekMessageW(&message, other.Handle(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE);
    return otherGotIt;
  });
  EXPECT_TRUE(otherGotIt);
  EXPECT_EQ(BroughtForwardCount(), 0);

  UnregisterHotKey(other.Handle(), 7);
  EXPECT_EQ(FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC), 1) << "free again: taken at the next ask";
}

TEST_F(GlobalShortcutTest, PressedItBringsTheWindowForwardAndSendsItBackBehind) {
  const HWND hwnd = Open();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC), 1);
  OtherWindow other;
  SetForegroundWindow(other.Handle());
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other.Handle(); }));

  PressShortcut();
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd; })) << "brought to the front";
  EXPECT_EQ(BroughtForwardCount(), 1) << "and the engine told, for the focus";

  PressShortcut();
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other.Handle(); }))
      << "sent back: the window in front before has the keyboard again";
  EXPECT_EQ(BroughtForwardCount(), 1);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsIconic(hwnd));

  // Minimised, it comes back restored.
  ShowWindow(hwnd, SW_MINIMIZE);
  SetForegroundWindow(other.Handle());
  PressShortcut();
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd && !IsIconic(hwnd); }));
  EXPECT_EQ(BroughtForwardCount(), 2);
}

// Kept above all others, going to the bottom would drop that: it goes down to
// the task bar instead, and stays kept above.
TEST_F(GlobalShortcutTest, WindowKeptAboveIsSentToTheTaskBar) {
  const HWND hwnd = Open();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_EQ(FakeEngineAskGlobalShortcut(kCtrlShift, kKeyC), 1);
  ASSERT_TRUE(FakeEngineAskKeepAbove(true));
  OtherWindow other;
  SetForegroundWindow(other.Handle());
  PressShortcut();
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd; }));
  PressShortcut();
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(hwnd) && GetForegroundWindow() == other.Handle(); }));
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

}  // namespace
