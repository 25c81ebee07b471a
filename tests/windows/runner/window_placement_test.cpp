/*
 * Tests the kept window placement at three levels: the text record, the choice of a box on the
 * monitors' work areas, and real HostWindow objects that read and write the record. In the last
 * group Start opens a window hidden, notes its box and draws the first frame, which shows it. The
 * record is written when a shown window is destroyed, so cases end the window before they read the
 * file. Positions and sizes in the record are in units of 96 DPI, whatever the monitor's scale.
 */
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
using skyquill::host::PlaceOnWorkAreas;

TEST(KeptPlacementRecord, ReadsBackWhatItWritesAndNothingElse) {
  // The negative left edge is a valid position, as on a monitor to the left of the primary one.
  const KeptPlacement kept{{-1900, 40, 900, 650}, 144, true};
  const std::string text = skyquill::host::FormatKeptPlacement(kept);
  EXPECT_EQ(text, R"({"left":-1900,"top":40,"width":900,"height":650,"dpi":144,"maximized":true})");
  EXPECT_EQ(ParseKeptPlacement(text), kept);

  // Each of these is refused as a whole, with no partly filled result. Key order counts too: the
  // last entry has valid values but puts top before left.
  const char* broken[] = {
      "",
      "{",
      R"({"left":10,"top":10,"width":1280,"hei)",  // torn
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":96,"maximized":false}x)",
      R"({"left":10,"top":10,"width":0,"height":720,"dpi":96,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":-5,"dpi":96,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":0,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":96,"maximized":maybe})",
      R"({"left":99999999,"top":10,"width":1280,"height":720,"dpi":96,"maximized":false})",
      R"({"top":10,"left":10,"width":1280,"height":720,"dpi":96,"maximized":false})",
  };
  for (const char* text : broken) {
    EXPECT_FALSE(ParseKeptPlacement(text)) << text;
  }
}

TEST(KeptPlacementRules, OffEveryMonitorOpensFullyInsideTheNearest) {
  // Boxes are left, top, width, height, so the second area runs from 1920 to 3200 across and is
  // 984 high.
  const std::vector<Box> areas = {{0, 0, 1920, 1040}, {1920, 0, 1280, 984}};
  struct Case {
    const char* name;
    Box kept;
    Box opens;
  };
  // A box that overlaps an area stays as it is, even if partly outside. Otherwise it is pushed in:
  // far right gives 3200 - 1280 = 1920, and low on the left gives 1040 - 650 = 390. A width of
  // 1600 does not fit into 1280, so the default size is used; its offset of 10 would end at 3210,
  // hence left 1920 and top 10.
  const Case cases[] = {
      {"on the first monitor", {10, 10, 1280, 720}, {10, 10, 1280, 720}},
      {"on the second monitor", {2000, 100, 900, 650}, {2000, 100, 900, 650}},
      {"partly on a monitor, as the pilot left it", {1800, -20, 900, 650}, {1800, -20, 900, 650}},
      {"far right: the second monitor's right edge", {5000, 100, 1280, 720}, {1920, 100, 1280, 720}},
      {"above everything, on the first", {300, -3000, 900, 650}, {300, 0, 900, 650}},
      {"left of everything, low", {-4000, 2000, 900, 650}, {0, 390, 900, 650}},
      {"too large for the nearest: default size", {5000, 0, 1600, 1000}, {1920, 10, 1280, 720}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceOnWorkAreas(c.kept, areas, 1280, 720, 10), c.opens) << c.name;
  }
  // A default larger than the area shrinks to it.
  const Box small{0, 0, 800, 600};
  EXPECT_EQ(PlaceOnWorkAreas({5000, 0, 1600, 1000}, {small}, 1280, 720, 10), (Box{0, 0, 800, 600}));
}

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
    // Has to precede Create, since the record decides where the window is created.
    window->KeepPlacementIn(file_, 1280, 720);
    // ASSERT macros need a void function, so a failure here is recorded and the start goes on.
    EXPECT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    // Read before the first frame shows the window, so a later maximize cannot alter it.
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
    // Built by hand because Start would draw a frame and so show the window.
    auto window = std::make_unique<HostWindow>(AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""});
    window->KeepPlacementIn(file_, 1280, 720);
    ASSERT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
  }
  EXPECT_FALSE(Exists(file_));

  auto window = Start();
  SetWindowPos(window->GetHandle(), nullptr, 300, 300, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  // Moving alone leaves no file; the record appears once the window is destroyed.
  EXPECT_FALSE(Exists(file_));
  window.reset();
  EXPECT_EQ(ParseKeptPlacement(Record()), (KeptPlacement{{300, 300, 800, 600}, 96, false}));
}

}  // namespace
