#include "host_window.h"

#include <memory>

#include "window_test_support.h"

namespace {

AppBundle TestBundle() { return AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""}; }

class HostWindowTest : public FakeEngineTest {};

TEST_F(HostWindowTest, EmbedsTheEngineViewAndHandsTheBundleOver) {
  HostWindow window(TestBundle());
  ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));
  const HWND hwnd = window.GetHandle();
  const HWND view = FakeEngineViewWindow();
  ASSERT_NE(view, nullptr);

  // The view is made at the client area's size in physical pixels, then
  // becomes the child content.
  const RECT client = ClientBounds(hwnd);
  EXPECT_NE(LogIndexOf("SqViewControllerCreate " + std::to_string(client.right) + "x" + std::to_string(client.bottom)),
            -1);
  EXPECT_EQ(GetParent(view), hwnd);
  EXPECT_TRUE(SameRect(ChildBounds(view), client)) << Describe(ChildBounds(view));

  ExpectDataFolderBundle(FakeEngineLastBundle());
}

// Before the first frame covers it, the client area is erased in the page's
// colour that the engine names, never left black.
TEST_F(HostWindowTest, ErasesTheClientAreaInThePagesColour) {
  for (const uint32_t colour : {0x303030u, 0xfafafau}) {
    SCOPED_TRACE(colour);
    FakeEngineReset();
    FakeEngineSetPageColour(colour);
    HostWindow window(TestBundle());
    ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {320, 240}));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0), 1);
    EXPECT_EQ(GetPixel(memory, 5, 5), RGB((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff));
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
}

TEST_F(HostWindowTest, IsShownOnceInTheNormalStateWhenTheFirstFrameIsDrawn) {
  // However the hidden window was left, the first frame shows it normal.
  struct Case {
    const char* name;
    int leftAs;  // 0: as created
  };
  const Case cases[] = {{"as created", 0}, {"minimised", SW_MINIMIZE}, {"maximised", SW_MAXIMIZE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostWindow window(TestBundle());
    ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));
    const HWND hwnd = window.GetHandle();
    if (c.leftAs != 0) {
      ShowWindow(hwnd, c.leftAs);
      ShowWindow(hwnd, SW_HIDE);
    }
    ASSERT_FALSE(IsWindowVisible(hwnd));

    ASSERT_TRUE(FakeEngineDrawFrame());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));

    // Later frames leave the window alone.
    ShowWindow(hwnd, SW_HIDE);
    FakeEngineDrawFrame();
    EXPECT_FALSE(IsWindowVisible(hwnd));
  }
}

TEST_F(HostWindowTest, ForcedRedrawShowsTheWindowWhenTheFirstFrameCameEarly) {
  // This engine drew its first frame before the callback was registered;
  // only the forced frame is still to come.
  FakeEngineSetRedrawDrawsFrame(true);
  HostWindow window(TestBundle());
  ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
}

TEST_F(HostWindowTest, DestroyingTheObjectReleasesTheView) {
  auto window = std::make_unique<HostWindow>(TestBundle());
  ASSERT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
  const HWND view = FakeEngineViewWindow();
  window.reset();
  EXPECT_NE(LogIndexOf("SqViewControllerDestroy"), -1);
  EXPECT_FALSE(IsWindow(view));
}

bool Topmost(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

TEST_F(HostWindowTest, StaysAboveOtherWindowsWhileTheApplicationAsksForIt) {
  HostWindow window(TestBundle());
  ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));
  const HWND hwnd = window.GetHandle();
  ASSERT_TRUE(FakeEngineDrawFrame());
  EXPECT_FALSE(Topmost(hwnd));

  ASSERT_TRUE(FakeEngineAskKeepAbove(true));
  EXPECT_TRUE(Topmost(hwnd));
  // The view is a child and goes with its parent; it is never made topmost
  // among its siblings on its own.
  EXPECT_FALSE(Topmost(FakeEngineViewWindow()));
  ASSERT_TRUE(FakeEngineAskKeepAbove(false));
  EXPECT_FALSE(Topmost(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(HostWindowTest, WishStatedBeforeTheWindowExistsIsInForceBeforeItIsShown) {
  // A start that finds the choice remembered: the engine tells the host
  // while the window is still hidden, and showing it keeps it topmost.
  FakeEngineAskKeepAbove(true);
  HostWindow window(TestBundle());
  ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));
  const HWND hwnd = window.GetHandle();
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(Topmost(hwnd));
  ASSERT_TRUE(FakeEngineDrawFrame());
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(Topmost(hwnd));
}

TEST_F(HostWindowTest, CannotBeSizedBelowTheSmallestUsableClientArea) {
  for (const UINT dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    FakeEngineSetMonitorDpi(dpi);
    HostWindow window(TestBundle());
    ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));
    const HWND hwnd = window.GetHandle();
    MINMAXINFO limits{};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The smallest outer size the user can drag to leaves exactly the
    // smallest client area.
    SetWindowPos(hwnd, nullptr, 0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y, SWP_NOZORDER | SWP_NOMOVE);
    const RECT client = ClientBounds(hwnd);
    EXPECT_EQ(client.right, MulDiv(HostWindow::kMinimumClientWidth, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(HostWindow::kMinimumClientHeight, dpi, 96));
  }
}

// A shown main window; the default window procedure leaves a note in the
// engine's log whenever it gets WM_FONTCHANGE.
class HostWindowMessageTest : public FakeEngineTest {
 protected:
  void SetUp() override {
    FakeEngineTest::SetUp();
    window_ = std::make_unique<HostWindow>(TestBundle());
    ASSERT_TRUE(window_->Create(L"skyquill", {10, 10}, {1280, 720}));
    ASSERT_TRUE(FakeEngineDrawFrame());
    hwnd_ = window_->GetHandle();
    view_ = FakeEngineViewWindow();
    win32_seams::defaultWindowProcedure = NotingDefaultWindowProcedure;
  }

  void TearDown() override {
    win32_seams::defaultWindowProcedure = DefWindowProcW;
    window_.reset();
    FakeEngineTest::TearDown();
  }

  static LRESULT WINAPI NotingDefaultWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_FONTCHANGE) {
      FakeEngineNote("default WM_FONTCHANGE");
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  std::unique_ptr<HostWindow> window_;
  HWND hwnd_ = nullptr;
  HWND view_ = nullptr;
};

TEST_F(HostWindowMessageTest, FontChangeReloadsFontsThenReachesDefaultHandling) {
  SendMessageW(hwnd_, WM_FONTCHANGE, 0, 0);

  const int offered = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x001D");
  const int reloaded = LogIndexOf("SqEngineReloadSystemFonts");
  const int defaulted = LogIndexOf("default WM_FONTCHANGE");
  ASSERT_NE(offered, -1);
  EXPECT_GT(reloaded, offered);
  EXPECT_GT(defaulted, reloaded);
}

TEST_F(HostWindowMessageTest, MessageHandledByTheEngineGetsItsResultAndNothingElse) {
  FakeEngineHandleMessage(WM_SIZE, 42);
  FakeEngineHandleMessage(WM_FONTCHANGE, 7);
  MoveWindow(view_, 2, 2, 10, 10, TRUE);

  EXPECT_EQ(SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)), 42);
  EXPECT_EQ(SendMessageW(hwnd_, WM_FONTCHANGE, 0, 0), 7);

  EXPECT_TRUE(SameRect(ChildBounds(view_), RECT{2, 2, 12, 12})) << Describe(ChildBounds(view_));
  EXPECT_EQ(LogIndexOf("SqEngineReloadSystemFonts"), -1);
  EXPECT_EQ(LogIndexOf("default WM_FONTCHANGE"), -1);
}

TEST_F(HostWindowMessageTest, MessagesTheEngineLeavesReachTheWindow) {
  MoveWindow(view_, 2, 2, 10, 10, TRUE);
  SetFocus(nullptr);

  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, 0);
  SendMessageW(hwnd_, WM_ACTIVATE, WA_ACTIVE, 0);

  EXPECT_NE(LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0005"), -1);
  EXPECT_TRUE(SameRect(ChildBounds(view_), ClientBounds(hwnd_))) << Describe(ChildBounds(view_));
  EXPECT_EQ(GetFocus(), view_);
}

}  // namespace
