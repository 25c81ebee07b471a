#include "win32_window.h"

#include <memory>

#include "window_test_support.h"

namespace {

class Win32WindowTest : public FakeEngineTest {};

TEST_F(Win32WindowTest, ScalesOriginAndOuterSizeToTheMonitorDpiAndStaysHidden) {
  struct Case {
    UINT dpi;
    int x, y, width, height;
  };
  // At 120 DPI the origin is 12.5, truncated to 12.
  const Case cases[] = {
      {96, 10, 10, 1280, 720},   {120, 12, 12, 1600, 900},  {144, 15, 15, 1920, 1080},
      {168, 17, 17, 2240, 1260}, {192, 20, 20, 2560, 1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("DPI " + std::to_string(c.dpi));
    // Has to come before Create, which scales by the monitor's DPI. At 168 the factor is 1.75:
    // 1280 by 720 becomes 2240 by 1260, and the origin 17.5 is cut to 17.
    FakeEngineSetMonitorDpi(c.dpi);
    Win32Window window;
    ASSERT_TRUE(window.Create(L"skyquill", {10, 10}, {1280, 720}));

    const RECT bounds = WindowBounds(window.GetHandle());
    EXPECT_EQ(bounds.left, c.x);
    EXPECT_EQ(bounds.top, c.y);
    EXPECT_EQ(bounds.right - bounds.left, c.width);
    EXPECT_EQ(bounds.bottom - bounds.top, c.height);
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  }
}

TEST_F(Win32WindowTest, ClassIsRegisteredOnceAndUnregisteredAfterTheLastObject) {
  // Any Win32Window still alive from elsewhere would keep the class registered and stop the case
  // here.
  ASSERT_FALSE(WindowClassRegistered(kWindowClassName));
  {
    // Held by pointer so that it can end before the scope does, while the second object lives on
    // without its window.
    auto first = std::make_unique<Win32Window>();
    Win32Window second;
    ASSERT_TRUE(first->Create(L"first", {10, 10}, {320, 240}));
    ASSERT_TRUE(second.Create(L"second", {10, 10}, {320, 240}));
    EXPECT_TRUE(WindowClassRegistered(kWindowClassName));

    // One object left, and no window of the class anywhere.
    second.Destroy();
    EXPECT_TRUE(WindowClassRegistered(kWindowClassName));
    first.reset();
    EXPECT_TRUE(WindowClassRegistered(kWindowClassName));
  }
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));

  // A later window registers the class again.
  Win32Window later;
  EXPECT_TRUE(later.Create(L"later", {10, 10}, {320, 240}));
}

// Records, for each run of OnWindowDestroyed, whether WM_QUIT was already
// queued at that moment.
class QuitOrderWindow : public Win32Window {
 public:
  std::vector<bool> quitQueuedWhenDestroyed_;

 protected:
  void OnWindowDestroyed() override {
    MSG message;
    // PM_NOREMOVE leaves WM_QUIT in the queue for the case to find later.
    quitQueuedWhenDestroyed_.push_back(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE);
  }
};

TEST_F(Win32WindowTest, ClosingPostsQuitAfterOnWindowDestroyedOnlyWhenAsked) {
  for (const bool quitWhenClosed : {true, false}) {
    SCOPED_TRACE(quitWhenClosed ? "quit when closed" : "keep running");
    QuitOrderWindow window;
    ASSERT_TRUE(window.Create(L"closing", {10, 10}, {320, 240}));
    window.SetQuitWhenClosed(quitWhenClosed);
    // Only runs caused by WM_CLOSE should count, so anything recorded earlier is dropped.
    window.quitQueuedWhenDestroyed_.clear();

    SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);

    EXPECT_EQ(window.GetHandle(), nullptr);
    // A single false means that the hook ran exactly once and that WM_QUIT was not yet queued
    // then.
    EXPECT_EQ(window.quitQueuedWhenDestroyed_, std::vector<bool>{false});
    MSG message;
    // Taking WM_QUIT out also gives the second pass a queue without it; otherwise that pass would
    // find the first one's message.
    EXPECT_EQ(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, quitWhenClosed);
  }
}

// A window with a child that an engine would have made: created inside a
// holder window, then attached.
class Win32WindowContentTest : public FakeEngineTest {
 protected:
  void SetUp() override {
    FakeEngineTest::SetUp();
    ASSERT_TRUE(window_.Create(L"content", {10, 10}, {640, 480}));
    // A WS_CHILD window needs a parent when it is created, so the holder stands in until
    // AttachContent moves the child.
    holder_ = CreateWindowExW(0, L"STATIC", L"holder", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    content_ = CreateWindowExW(0, L"STATIC", L"content", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, holder_, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(content_, nullptr);
    window_.AttachContent(content_);
    hwnd_ = window_.GetHandle();
  }

  void TearDown() override {
    // Destroying the window takes the attached content with it. The holder is no longer the parent
    // and needs its own call, and the base class comes last to drain what both leave in the queue.
    window_.Destroy();
    DestroyWindow(holder_);
    FakeEngineTest::TearDown();
  }

  RECT ContentBounds() const { return ChildBounds(content_); }

  Win32Window window_;
  HWND hwnd_ = nullptr;
  HWND holder_ = nullptr;
  HWND content_ = nullptr;
};

TEST_F(Win32WindowContentTest, AttachedContentIsReparentedFillsTheClientAreaAndHasFocus) {
  EXPECT_EQ(GetParent(content_), hwnd_);
  EXPECT_TRUE(SameRect(ContentBounds(), ClientBounds(hwnd_))) << Describe(ContentBounds());
  EXPECT_EQ(GetFocus(), content_);
}

TEST_F(Win32WindowContentTest, SizeMovesTheContentToTheClientAreaButNotWhenMinimised) {
  window_.Show();
  MoveWindow(content_, 3, 3, 10, 10, TRUE);

  SetWindowPos(hwnd_, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(SameRect(ContentBounds(), ClientBounds(hwnd_))) << Describe(ContentBounds());
  EXPECT_GT(ClientBounds(hwnd_).right, 700);  // the new size took effect

  // Minimised the client area is empty: the content keeps its size.
  const RECT shown = ContentBounds();
  ShowWindow(hwnd_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hwnd_));
  EXPECT_TRUE(SameRect(ContentBounds(), shown)) << Describe(ContentBounds());

  ShowWindow(hwnd_, SW_RESTORE);
  EXPECT_TRUE(SameRect(ContentBounds(), ClientBounds(hwnd_))) << Describe(ContentBounds());
}

TEST_F(Win32WindowContentTest, EveryActivationMessageFocusesTheContent) {
  window_.Show();
  // A second child that can take the focus away; without it the content would keep the focus and
  // the check would prove nothing.
  HWND other =
      CreateWindowExW(0, L"STATIC", L"other", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, hwnd_, nullptr, nullptr, nullptr);
  for (const WPARAM state : {WPARAM{WA_ACTIVE}, WPARAM{WA_INACTIVE}}) {
    SCOPED_TRACE(state == WA_ACTIVE ? "activated" : "deactivated");
    SetFocus(other);
    ASSERT_EQ(GetFocus(), other);
    EXPECT_EQ(SendMessageW(hwnd_, WM_ACTIVATE, state, 0), 0);
    EXPECT_EQ(GetFocus(), content_);
  }
  DestroyWindow(other);
}

TEST_F(Win32WindowContentTest, DpiChangeTakesTheSuggestedRectangle) {
  // A box of 900 by 700 at (40, 50), in physical pixels. It has to be used as it stands, not
  // scaled again by 144/96.
  RECT suggested{40, 50, 940, 750};
  EXPECT_EQ(SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);
  EXPECT_TRUE(SameRect(WindowBounds(hwnd_), suggested)) << Describe(WindowBounds(hwnd_));
}

TEST_F(Win32WindowTest, ActivationWithoutContentDoesNothing) {
  Win32Window window;
  ASSERT_TRUE(window.Create(L"empty", {10, 10}, {320, 240}));
  // Starts with no focus, so that a null result below shows the handler gave it to nobody.
  SetFocus(nullptr);
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
