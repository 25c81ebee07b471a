#include "host_entry.h"

#include <string>

#include "command_line.h"
#include "win32_window.h"
#include "window_test_support.h"

namespace {

class HostEntryTest : public FakeEngineTest {};

std::wstring shownTitle;

// Plays the user: closes the main window as soon as it is shown.
void CloseWhenShown(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_SHOWWINDOW && wparam) {
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    shownTitle = title;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
}

TEST_F(HostEntryTest, RunsUntilTheMainWindowIsClosedThenExitsWithZero) {
  FakeEngineSetRedrawDrawsFrame(true);
  FakeEngineSetMessageObserver(CloseWhenShown);
  shownTitle.clear();

  EXPECT_EQ(RunHost(), 0);

  EXPECT_EQ(shownTitle, L"skyquill");
  const FakeEngineBundle* bundle = FakeEngineLastBundle();
  ExpectDataFolderBundle(bundle);
  ASSERT_NE(bundle, nullptr);
  const std::vector<std::string> expected = ArgumentsFromCommandLine();
  ASSERT_EQ(bundle->entryArgumentCount, static_cast<int>(expected.size()));
  for (size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(bundle->entryArguments[index], expected[index]);
  }

  // The engine sees the close, then WM_DESTROY, and while WM_DESTROY is
  // handled the view is released: nothing is offered to the engine after.
  const int closed = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0010");
  const int destroyed = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0002", closed);
  ASSERT_NE(closed, -1);
  ASSERT_NE(destroyed, -1);
  ASSERT_EQ(FakeEngineCallCount(), destroyed + 2);
  EXPECT_STREQ(FakeEngineCallAt(destroyed + 1), "SqViewControllerDestroy");

  EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));
}

TEST_F(HostEntryTest, ExitsWithOneAndSaysSoWhenTheEngineGivesNoView) {
  FakeEngineSetViewControllerFails(true);

  testing::internal::CaptureStderr();
  const int exitCode = RunHost();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(errors, "Failed to create view controller.\n");
  EXPECT_EQ(LogIndexOf("SqEngineSetNextFrameCallback"), -1);
  EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));
}

}  // namespace
