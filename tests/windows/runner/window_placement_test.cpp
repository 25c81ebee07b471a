#include "window_placement.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_window.h"
#include "kept_placement.h"
#include "window_test_support.h"

namespace {

using skyquill::host::Box;
using skyquill::host::KeptPlacement;
using skyquill::host::ParseKeptPlacement;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A host window whose record lives in a file of the test's own.
class KeptPlacementTest : public FakeEngineTest {
 protected:
  void SetUp() override {
    FakeEngineTest::SetUp();
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    file_ = std::wstring(folder) + L"skyquill-placement-test.json";
    // A file left by an earlier run would be read as a kept placement and change where the first
    // window opens.
    DeleteFileW(file_.c_str());
    DeleteFileW((file_ + L".new").c_str());
  }
  void TearDown() override {
    DeleteFileW(file_.c_str());
    FakeEngineTest::TearDown();
  }

  // A start: created hidden as kept, shown on the first frame.
  std::unique_ptr<HostWindow> Start() {
    auto window = std::make_unique<HostWindow>(AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""});
    window->KeepPlacementIn(file_);
    EXPECT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    opened_ = WindowBounds(window->GetHandle());
    EXPECT_TRUE(FakeEngineDrawFrame());
    return window;
  }

  std::string Record() const {
    std::ifstream in(std::filesystem::path(file_), std::ios::binary);
    // A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteRecord(const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next start.
    std::ofstream(std::filesystem::path(file_), std::ios::binary) << text;
  }

  std::wstring file_;
  RECT opened_{};  // the outer box before the window was first shown
};

TEST_F(KeptPlacementTest, NextStartOpensWhereAndAsTheLastClosed) {
  for (const UINT dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    FakeEngineSetMonitorDpi(dpi);
    // Removes the record of the previous scale, so the first start of each pass opens at the
    // default.
    DeleteFileW(file_.c_str());
    {
      auto window = Start();
      SetWindowPos(window->GetHandle(), nullptr, 150, 120, 950, 801, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // At 144 DPI the width 950 is kept as 633 (633.33 rounded) and comes back as about 949.5,
    // hence the tolerance of one pixel below. The height 801 is kept as 534 and comes back exact.
    EXPECT_EQ(ParseKeptPlacement(Record()),
              (KeptPlacement{{MulDiv(150, 96, dpi), MulDiv(120, 96, dpi), MulDiv(950, 96, dpi), MulDiv(801, 96, dpi)},
                             static_cast<int>(dpi),
                             false}))
        << Record();
    EXPECT_FALSE(Exists(file_ + L".new"));

    auto window = Start();
    // Logical units at one scale: back within a pixel of rounding.
    EXPECT_NEAR(opened_.left, 150, 1);
    EXPECT_NEAR(opened_.top, 120, 1);
    EXPECT_NEAR(opened_.right - opened_.left, 950, 1);
    EXPECT_NEAR(opened_.bottom - opened_.top, 801, 1);
    EXPECT_FALSE(IsZoomed(window->GetHandle()));
    // The view was made at the kept size, not resized after.
    EXPECT_TRUE(SameRect(ChildBounds(FakeEngineViewWindow()), ClientBounds(window->GetHandle())));
  }
}

TEST_F(KeptPlacementTest, MaximizedComesBackMaximizedAndRestoresToItsNormalBox) {
  {
    auto window = Start();
    SetWindowPos(window->GetHandle(), nullptr, 200, 100, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window->GetHandle(), SW_MAXIMIZE);
  }
  ASSERT_EQ(ParseKeptPlacement(Record()), (KeptPlacement{{200, 100, 800, 600}, 96, true})) << Record();

  auto window = Start();
  EXPECT_TRUE(IsZoomed(window->GetHandle()));
  ShowWindow(window->GetHandle(), SW_RESTORE);
  // RECT holds edges, not sizes: 200 + 800 = 1000 and 100 + 600 = 700.
  EXPECT_TRUE(SameRect(WindowBounds(window->GetHandle()), RECT{200, 100, 1000, 700}))
      << Describe(WindowBounds(window->GetHandle()));

  // Minimised from maximized, it is still kept as maximized.
  ShowWindow(window->GetHandle(), SW_MAXIMIZE);
  ShowWindow(window->GetHandle(), SW_MINIMIZE);
  // Destroying the window while it is minimised writes the record checked next.
  window.reset();
  EXPECT_EQ(ParseKeptPlacement(Record()), (KeptPlacement{{200, 100, 800, 600}, 96, true})) << Record();
}

// Its first frame is laid out at the size the window shows at: the view is
// made at the maximized client size, and showing changes it no more.
TEST_F(KeptPlacementTest, AMaximizedStartMakesTheViewAtTheMaximizedSize) {
  WriteRecord(R"({"left":200,"top":100,"width":500,"height":500,"dpi":96,"maximized":true})");
  auto window = std::make_unique<HostWindow>(AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""});
  window->KeepPlacementIn(file_);
  ASSERT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
  const RECT before = ChildBounds(FakeEngineViewWindow());
  ASSERT_TRUE(FakeEngineDrawFrame());
  ASSERT_TRUE(IsZoomed(window->GetHandle()));
  const RECT client = ClientBounds(window->GetHandle());
  EXPECT_GT(client.right, 500);
  EXPECT_EQ(before.right - before.left, client.right) << Describe(before) << " against " << Describe(client);
  EXPECT_EQ(before.bottom - before.top, client.bottom) << Describe(before) << " against " << Describe(client);
  EXPECT_NE(LogIndexOf("SqViewControllerCreate " + std::to_string(client.right) + "x" + std::to_string(client.bottom)),
            -1);
  EXPECT_TRUE(SameRect(ChildBounds(FakeEngineViewWindow()), client));
}

TEST_F(KeptPlacementTest, BoxOffEveryMonitorOpensFullyOnTheNearest) {
  WriteRecord(R"({"left":5000,"top":5000,"width":900,"height":650,"dpi":96,"maximized":false})");
  auto window = Start();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window->GetHandle(), MONITOR_DEFAULTTONEAREST), &monitor);
  RECT inside{};
  IntersectRect(&inside, &opened_, &monitor.rcWork);
  // The intersection equals the box only if the box lies wholly inside the work area.
  EXPECT_TRUE(SameRect(inside, opened_)) << Describe(opened_) << " in " << Describe(monitor.rcWork);
  EXPECT_EQ(opened_.right - opened_.left, 900);
  EXPECT_EQ(opened_.bottom - opened_.top, 650);
}

// Records that would open a window out of reach or of a size that hurts:
// each opens within the monitor's work area, its caption on it, no smaller
// than the smallest window.
TEST_F(KeptPlacementTest, HarmfulBoxesOpenWithinReach) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  const POINT origin{0, 0};
  GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const int right = static_cast<int>(work.right), bottom = static_cast<int>(work.bottom);
  struct Case {
    const char* name;
    int left, top, width, height;
  };
  const Case cases[] = {
      {"the largest record", 0, 0, 32767, 32767},
      {"8192 x 8192", 0, 0, 8192, 8192},
      {"wider than the screen", 0, 0, 12000, 900},
      {"1 x 1", 100, 100, 1, 1},
      {"20 px at the right edge", right - 20, 100, 900, 650},
      {"5 px at the left edge", -895, 100, 900, 650},
      {"only the bottom 20 px, the caption above", 300, -630, 900, 650},
      {"below the work area", 300, bottom - 10, 900, 650},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecord("{\"left\":" + std::to_string(c.left) + ",\"top\":" + std::to_string(c.top) +
                ",\"width\":" + std::to_string(c.width) + ",\"height\":" + std::to_string(c.height) +
                ",\"dpi\":96,\"maximized\":false}");
    auto window = Start();
    RECT inside{};
    IntersectRect(&inside, &opened_, &work);
    EXPECT_TRUE(SameRect(inside, opened_)) << Describe(opened_) << " in " << Describe(work);
    const RECT client = ClientBounds(window->GetHandle());
    EXPECT_GE(client.right - client.left, HostWindow::kMinimumClientWidth) << Describe(client);
    EXPECT_GE(client.bottom - client.top, HostWindow::kMinimumClientHeight) << Describe(client);
  }
}

TEST_F(KeptPlacementTest, MissingOrBrokenRecordOpensAtTheDefaultSilently) {
  const char* records[] = {nullptr, "", "{\"left\":10,\"to", "\xff\xfe garbage"};
  for (const char* record : records) {
    SCOPED_TRACE(record ? record : "no file");
    // The window of the previous pass wrote a good record when it was destroyed, which would hide
    // the broken one.
    DeleteFileW(file_.c_str());
    if (record != nullptr) {
      WriteRecord(record);
    }
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto window = Start();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The default 1280 by 720 at (10, 10), given as edges.
    EXPECT_TRUE(SameRect(opened_, RECT{10, 10, 1290, 730})) << Describe(opened_);
    EXPECT_FALSE(IsZoomed(window->GetHandle()));
  }
}

TEST_F(KeptPlacementTest, NothingIsWrittenWhileMovingNorByAWindowNeverShown) {
  {
    auto window = std::make_unique<HostWindow>(AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""});
    window->KeepPlacementIn(file_);
    ASSERT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
  }
  EXPECT_FALSE(Exists(file_));

  auto window = Start();
  SetWindowPos(window->GetHandle(), nullptr, 300, 300, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(Exists(file_));
  window.reset();
  EXPECT_EQ(ParseKeptPlacement(Record()), (KeptPlacement{{300, 300, 800, 600}, 96, false}));
}

}  // namespace
