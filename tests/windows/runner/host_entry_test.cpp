/*
 * Runs the host's entry function from start to exit against the fake engine and checks its exit
 * code, its messages and what it leaves behind. The fixture swaps the message box and the console
 * lookup for its own functions, so a failed start is recorded rather than waiting for a click. For
 * a successful run an observer plays the user: the forced redraw shows the window, the observer
 * posts a close, and the message loop ends. Both must be set before RunHost, or the call would not
 * return.
 */
#include "host_entry.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wide_text.h"
#include "start_failure.h"
#include "win32_window.h"
#include "window_test_support.h"

namespace {

// The message boxes that RunHost would show, and whether the process counts
// as having a console: each case chooses.
std::vector<std::wstring> shownBoxes;
bool consoleAttached = false;

// Joins title and text, so that one string such as "Skyquill: Skyquill cannot start: ..." can be
// searched for both.
int WINAPI RecordMessageBox(HWND, LPCWSTR text, LPCWSTR title, UINT) {
  shownBoxes.push_back(std::wstring(title) + L": " + text);
  return IDOK;
}

// The desktop window serves as a handle that is not null; no real console is needed.
HWND WINAPI FakeConsoleWindow() { return consoleAttached ? GetDesktopWindow() : nullptr; }

class HostEntryTest : public FakeEngineTest {
 protected:
  void SetUp() override {
    FakeEngineTest::SetUp();
    shownBoxes.clear();
    consoleAttached = false;
    start_failure_seams::messageBox = RecordMessageBox;
    start_failure_seams::consoleWindow = FakeConsoleWindow;
  }
  void TearDown() override {
    // The seams are globals, so a replacement left in place would reach later tests in the
    // process.
    start_failure_seams::messageBox = MessageBoxW;
    start_failure_seams::consoleWindow = GetConsoleWindow;
    // Removes only an empty folder, so a case that writes app.so has to delete it first.
    RemoveDirectoryW(DataFolder().c_str());
    FakeEngineTest::TearDown();
  }

  // The bundle's folder beside this test program, which the cases fill.
  static std::wstring DataFolder() { return ExecutableFolder() + L"\\data"; }
  static std::wstring AppLibrary() { return DataFolder() + L"\\app.so"; }
  static void WriteAppLibrary(const std::string& bytes) {
    CreateDirectoryW(DataFolder().c_str(), nullptr);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host looks at it.
    std::ofstream(AppLibrary().c_str(), std::ios::binary) << bytes;
  }
};

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

std::wstring shownTitle;

// Plays the user: closes the main window as soon as it is shown.
void CloseWhenShown(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
  // wparam is zero when the window is being hidden, which must not count as shown.
  if (message == WM_SHOWWINDOW && wparam) {
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    shownTitle = title;
    // Posted, not sent: the close waits in the queue for the host's message loop instead of
    // destroying the window while it is still being shown.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
}

TEST_F(HostEntryTest, RunsUntilTheMainWindowIsClosedThenExitsWithZero) {
  FakeEngineSetRedrawDrawsFrame(true);
  FakeEngineSetMessageObserver(CloseWhenShown);
  shownTitle.clear();

  EXPECT_EQ(RunHost(), 0);

  EXPECT_EQ(shownTitle, L"skyquill");
  ExpectDataFolderBundle(FakeEngineLastBundle());

  // The engine sees the close, then WM_DESTROY, and while WM_DESTROY is
  // handled the view is released: nothing is offered to the engine after.
  const int closed = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0010");
  const int destroyed = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0002", closed);
  ASSERT_NE(closed, -1);
  ASSERT_NE(destroyed, -1);
  // Exactly one entry may follow WM_DESTROY: with it at index 20, the log must hold 22 entries,
  // the last at 21.
  ASSERT_EQ(FakeEngineCallCount(), destroyed + 2);
  EXPECT_STREQ(FakeEngineCallAt(destroyed + 1), "SqViewControllerDestroy");

  EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));
}

TEST_F(HostEntryTest, ExitsWithOneAndSaysSoWhenTheEngineGivesNoView) {
  FakeEngineSetViewControllerFails(true);
  consoleAttached = true;

  testing::internal::CaptureStderr();
  const int exitCode = RunHost();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(errors, "Failed to create view controller.\n");
  EXPECT_TRUE(shownBoxes.empty()) << "a console tells it: no box";
  EXPECT_EQ(LogIndexOf("SqEngineSetNextFrameCallback"), -1);
  EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));
}

// Started from the desktop nobody sees standard error: the box says which
// file is at fault and what to do.
TEST_F(HostEntryTest, WithoutAConsoleABoxNamesWhatIsWrongWithTheApplicationLibrary) {
  // A whole library image, though one the engine could not use.
  std::ifstream engine((ExecutableFolder() + L"\\" + SKYQUILL_TEST_ENGINE_LIBRARY).c_str(), std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  const std::string libraryImage((std::istreambuf_iterator<char>(engine)), std::istreambuf_iterator<char>());
  // A file that could not be opened reads as empty and would make the last two cases meaningless.
  ASSERT_GT(libraryImage.size(), 1000U);
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"missing", false, "", L"the file data\\app.so is missing from "},
      {"not a library", true, std::string(4096, 'x'), L"the file data\\app.so in "},
      {"cut short", true, libraryImage.substr(0, libraryImage.size() / 3), L" is damaged."},
      {"a whole library", true, libraryImage, L"its window could not be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the file, the log and the boxes of the case before are
    // cleared by hand.
    DeleteFileW(AppLibrary().c_str());
    if (c.present) WriteAppLibrary(c.bytes);
    FakeEngineReset();
    // Has to follow the reset, which turns the failure off again.
    FakeEngineSetViewControllerFails(true);
    shownBoxes.clear();

    testing::internal::CaptureStderr();
    const int exitCode = RunHost();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(errors, "Failed to create view controller.\n");
    ASSERT_EQ(shownBoxes.size(), 1U);
    const std::wstring& box = shownBoxes[0];
    EXPECT_TRUE(Contains(box, L"Skyquill: Skyquill cannot start: ")) << Utf8FromWide(box.c_str());
    EXPECT_TRUE(Contains(box, c.expected)) << Utf8FromWide(box.c_str());
    EXPECT_TRUE(Contains(box, ExecutableFolder())) << Utf8FromWide(box.c_str());
    EXPECT_TRUE(Contains(box, L"Please reinstall Skyquill.")) << Utf8FromWide(box.c_str());
    // Expected for the 4096 filler bytes and for the first third of the image, but not for the
    // missing file or the whole library.
    EXPECT_EQ(Contains(box, L" is damaged."), c.present && c.bytes != libraryImage) << Utf8FromWide(box.c_str());
  }
  DeleteFileW(AppLibrary().c_str());
}

TEST_F(HostEntryTest, AnEngineLibraryThatCannotBeLoadedIsReportedBeforeAnythingElse) {
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "with a console" : "without a console");
    FakeEngineReset();
    shownBoxes.clear();
    consoleAttached = console;

    testing::internal::CaptureStderr();
    const int exitCode = RunHost(L"missing_engine.dll");
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    // rfind from position 0 tests for a prefix, so the rest of the line may vary. 126 is the
    // Windows error for a module that was not found.
    EXPECT_EQ(errors.rfind("Cannot load missing_engine.dll (error 126", 0), 0U) << errors;
    EXPECT_EQ(FakeEngineCallCount(), 0) << "nothing may reach the engine";
    EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
    if (console) {
      EXPECT_TRUE(shownBoxes.empty());
    } else {
      ASSERT_EQ(shownBoxes.size(), 1U);
      EXPECT_TRUE(Contains(shownBoxes[0], L"missing_engine.dll in " + ExecutableFolder() + L" could not be loaded"))
          << Utf8FromWide(shownBoxes[0].c_str());
      EXPECT_TRUE(Contains(shownBoxes[0], L"Please reinstall Skyquill."));
    }
  }
}

TEST_F(HostEntryTest, AnEngineLibraryThatLoadsStartsTheProgramAsUsual) {
  // The same pair as in the first test makes the run end by itself: a frame shows the window, and
  // the observer closes it.
  FakeEngineSetRedrawDrawsFrame(true);
  FakeEngineSetMessageObserver(CloseWhenShown);
  shownTitle.clear();

  EXPECT_EQ(RunHost(SKYQUILL_TEST_ENGINE_LIBRARY), 0);
  EXPECT_EQ(shownTitle, L"skyquill");
  EXPECT_TRUE(shownBoxes.empty());
}

}  // namespace
