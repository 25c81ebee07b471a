#include "host_entry.h"

#include <algorithm>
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

// Returns at once, where a real box would hold up the test until someone clicked. The entry is
// stored as "title: text", so with the title "Skyquill" the text starts at offset 10.
int WINAPI RecordMessageBox(HWND, LPCWSTR text, LPCWSTR title, UINT) {
  shownBoxes.push_back(std::wstring(title) + L": " + text);
  return IDOK;
}

// Any window that is not null counts as a console; the desktop window is simply one that exists.
HWND WINAPI FakeConsoleWindow() { return consoleAttached ? GetDesktopWindow() : nullptr; }

class HostEntryTest : public FakeEngineTest {
 protected:
  // The recorded boxes and the console flag are globals that outlive a case, so they are reset
  // here for each one.
  void SetUp() override {
    FakeEngineTest::SetUp();
    shownBoxes.clear();
    consoleAttached = false;
    start_failure_seams::messageBox = RecordMessageBox;
    start_failure_seams::consoleWindow = FakeConsoleWindow;
  }
  void TearDown() override {
    start_failure_seams::messageBox = MessageBoxW;
    start_failure_seams::consoleWindow = GetConsoleWindow;
    // Removes the folder only if it is empty, so a case that writes app.so must delete it first.
    // When there is no folder the call fails without effect.
    RemoveDirectoryW(DataFolder().c_str());
    FakeEngineTest::TearDown();
  }

  // The bundle's folder beside this test program, which the cases fill.
  static std::wstring DataFolder() { return ExecutableFolder() + L"\\data"; }
  static std::wstring AppLibrary() { return DataFolder() + L"\\app.so"; }
  // The folder may exist from an earlier call; CreateDirectoryW then fails, which does not matter.
  // An existing app.so is overwritten.
  static void WriteAppLibrary(const std::string& bytes) {
    CreateDirectoryW(DataFolder().c_str(), nullptr);
    std::ofstream(AppLibrary().c_str(), std::ios::binary) << bytes;
  }
};

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// A file that cannot be opened gives an empty string, so the callers check the size or emptiness
// of what they read.
std::string ReadWhole(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::wstring& path, const std::string& bytes) {
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

std::wstring shownTitle;

// Plays the user: closes the main window as soon as it is shown.
void CloseWhenShown(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
  // WM_SHOWWINDOW comes for hiding too, with a wparam of zero, and that one is ignored.
  if (message == WM_SHOWWINDOW && wparam) {
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    shownTitle = title;
    // Posted, not sent: the close waits in the queue until the message loop takes it, instead of
    // destroying the window in the middle of being shown.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
}

TEST_F(HostEntryTest, RunsUntilTheMainWindowIsClosedThenExitsWithZero) {
  // While RunHost holds the thread no test code can draw the first frame. Without a frame drawn by
  // the forced redraw, the window would not be shown, CloseWhenShown would not act and the run
  // would not end.
  FakeEngineSetRedrawDrawsFrame(true);
  FakeEngineSetMessageObserver(CloseWhenShown);
  shownTitle.clear();

  EXPECT_EQ(RunHost(), 0);

  EXPECT_EQ(shownTitle, L"skyquill");
  ExpectDataFolderBundle(FakeEngineLastBundle());

  // The engine sees the close, then WM_DESTROY, and while WM_DESTROY is
  // handled the view is released: nothing is offered to the engine after.
  const int closed = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0010");
  // 0x0010 is WM_CLOSE and 0x0002 is WM_DESTROY. The search starts at the close, so the order of
  // the two is checked as well.
  const int destroyed = LogIndexOf("SqViewControllerHandleTopLevelWindowProc 0x0002", closed);
  ASSERT_NE(closed, -1);
  ASSERT_NE(destroyed, -1);
  // The release of the view must be the last entry: if WM_DESTROY is at index 20, the release is
  // at 21 and the log holds 22 calls.
  ASSERT_EQ(FakeEngineCallCount(), destroyed + 2);
  EXPECT_STREQ(FakeEngineCallAt(destroyed + 1), "SqViewControllerDestroy");

  EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));
}

TEST_F(HostEntryTest, ExitsWithOneAndSaysSoWhenTheEngineGivesNoView) {
  // No app.so has been written for this case, so the report finds the file missing and names it.
  FakeEngineSetViewControllerFails(true);
  consoleAttached = true;

  testing::internal::CaptureStderr();
  const int exitCode = RunHost();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(exitCode, 1);
  // The line the engine's failure always gives, then the file at fault.
  EXPECT_EQ(errors.rfind(
                "Failed to create view controller.\nSkyquill cannot start: the file data\\app.so is missing from ", 0),
            0U)
      << errors;
  EXPECT_EQ(errors.back(), '\n');
  EXPECT_TRUE(shownBoxes.empty()) << "a console tells it: no box";
  // No next-frame callback was registered, so the host gave up before it waited for a first frame.
  EXPECT_EQ(LogIndexOf("SqEngineSetNextFrameCallback"), -1);
  EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
  EXPECT_FALSE(WindowClassRegistered(kWindowClassName));
}

// Started from the desktop nobody sees standard error: the box says which
// file is at fault and what to do.
TEST_F(HostEntryTest, WithoutAConsoleABoxNamesWhatIsWrongWithTheApplicationLibrary) {
  // A library with the application's entry routine, and one without it.
  const std::string application = ReadWhole(ExecutableFolder() + L"\\" + SKYQUILL_TEST_APPLICATION_FIXTURE);
  const std::string otherLibrary = ReadWhole(ExecutableFolder() + L"\\" + SKYQUILL_TEST_ENGINE_LIBRARY);
  // Guards against fixtures that could not be read: an empty one would turn the cases below into
  // different ones without a word.
  ASSERT_GT(application.size(), 1000U);
  ASSERT_GT(otherLibrary.size(), 1000U);
  // Its headers whole, everything after them zero.
  std::string zeroed = application;
  // The file keeps its full length, so unlike the case cut to a third its size gives nothing away;
  // only the content after byte 1024 is wrong.
  std::fill(zeroed.begin() + 1024, zeroed.end(), '\0');
  // `engineReason` is what the engine answers when asked why the start failed, and `expected` is a
  // part of the box's text.
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
    const char* engineReason;
    const wchar_t* expected;
  };
  // The engine refuses the view in every case, so the message depends on the state of app.so. Only
  // with a whole library does it come down to the engine's reason or, if that is empty, to the
  // general text.
  const Case cases[] = {
      {"missing", false, "", "", L"the file data\\app.so is missing from "},
      {"not a library", true, std::string(4096, 'x'), "", L" is damaged."},
      {"cut short", true, application.substr(0, application.size() / 3), "", L" is damaged."},
      {"zeroed after its headers", true, zeroed, "", L"the file data\\app.so in "},
      {"another library", true, otherLibrary, "", L"is not Skyquill's application library."},
      {"a whole library, the engine says why", true, application,
       "the Qt Quick module QtQuick.Controls.Material is missing (the folder qml\\QtQuick\\Controls\\Material)",
       L"the Qt Quick module QtQuick.Controls.Material is missing (the folder qml\\QtQuick\\Controls\\Material). "
       L"The installation in "},
      {"a whole library, the engine says nothing", true, application, "", L"its window could not be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file of the case before, or of an interrupted run, so that a case with `present`
    // false really has none.
    DeleteFileW(AppLibrary().c_str());
    if (c.present) WriteAppLibrary(c.bytes);
    // Has to come before the two settings below, since the reset puts both back to their defaults.
    FakeEngineReset();
    FakeEngineSetViewControllerFails(true);
    FakeEngineSetStartFailure(c.engineReason);
    shownBoxes.clear();

    testing::internal::CaptureStderr();
    const int exitCode = RunHost();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(shownBoxes.size(), 1U);
    const std::wstring& box = shownBoxes[0];
    EXPECT_TRUE(Contains(box, L"Skyquill: Skyquill cannot start: ")) << Utf8FromWide(box.c_str());
    EXPECT_TRUE(Contains(box, c.expected)) << Utf8FromWide(box.c_str());
    EXPECT_TRUE(Contains(box, ExecutableFolder())) << Utf8FromWide(box.c_str());
    EXPECT_TRUE(Contains(box, L"Please reinstall Skyquill.")) << Utf8FromWide(box.c_str());
    // Standard error has the box's text as one line, after the engine's.
    const std::wstring reason = box.substr(std::wstring(L"Skyquill: ").size(), box.find(L"\n\n") - 10);
    // The reason is what lies between the 10 characters of "Skyquill: " and the first blank line.
    // In "Skyquill: abc\n\n" the blank line is found at 13, and 13 - 10 = 3 characters are taken.
    EXPECT_EQ(errors, "Failed to create view controller.\n" + Utf8FromWide(reason.c_str()) + "\n");
  }
  // Leaves the folder empty, so that TearDown can remove it.
  DeleteFileW(AppLibrary().c_str());
}

TEST_F(HostEntryTest, AnEngineLibraryThatCannotBeLoadedIsReportedBeforeAnythingElse) {
  // Standard error gets the message either way; the console only decides whether a box is shown as
  // well.
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "with a console" : "without a console");
    FakeEngineReset();
    shownBoxes.clear();
    consoleAttached = console;

    testing::internal::CaptureStderr();
    const int exitCode = RunHost(L"missing_engine.dll");
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(errors.rfind("Skyquill cannot start: the library missing_engine.dll is missing from ", 0), 0U) << errors;
    EXPECT_EQ(FakeEngineCallCount(), 0) << "nothing may reach the engine";
    EXPECT_EQ(FindWindowW(kWindowClassName, nullptr), nullptr);
    if (console) {
      EXPECT_TRUE(shownBoxes.empty());
    } else {
      ASSERT_EQ(shownBoxes.size(), 1U);
      EXPECT_TRUE(Contains(shownBoxes[0], L"missing_engine.dll is missing from " + ExecutableFolder() + L" (error 126"))
          << Utf8FromWide(shownBoxes[0].c_str());
      EXPECT_TRUE(Contains(shownBoxes[0], L"Please reinstall Skyquill."));
    }
  }
}

// The loader says only that "a module" is missing: the library named is the
// one that is, found through the libraries beside the engine.
TEST_F(HostEntryTest, AnEngineLibraryThatCannotBeLoadedNamesTheLibraryAtFault) {
  const std::string application = ReadWhole(ExecutableFolder() + L"\\" + SKYQUILL_TEST_APPLICATION_FIXTURE);
  const std::string leaf = ReadWhole(ExecutableFolder() + L"\\" + SKYQUILL_TEST_DEPENDENCY_FIXTURE);
  const std::wstring applicationName = SKYQUILL_TEST_APPLICATION_FIXTURE;
  const std::wstring leafName = SKYQUILL_TEST_DEPENDENCY_FIXTURE;
  // An empty `leafBytes` means that no file is written, so a dependency that could not be read
  // would make the whole case look like the missing one.
  ASSERT_FALSE(application.empty());
  ASSERT_FALSE(leaf.empty());
  // An empty `expected` means that the library must load and no box may appear.
  struct Case {
    const char* name;
    std::string applicationBytes;
    std::string leafBytes;  // empty: no such file
    std::wstring expected;
  };
  // The whole case comes last: a library once loaded would be found by its
  // name in the cases after it.
  const Case cases[] = {
      {"its dependency missing", application, "",
       L"the library " + leafName + L", which " + applicationName + L" needs, is missing from "},
      {"its dependency a text file", application, "not a library", L"the library " + leafName + L" in "},
      {"itself a text file", "not a library", leaf, L"the library " + applicationName + L" in "},
      {"whole", application, leaf, L""},
  };
  // Numbers the folders, broken-engine-0 to broken-engine-3, so that no case finds the files of
  // another beside its library.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring folderName = L"broken-engine-" + std::to_wstring(index++);
    const std::wstring folder = ExecutableFolder() + L"\\" + folderName;
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteWhole(folder + L"\\" + applicationName, c.applicationBytes);
    if (!c.leafBytes.empty()) WriteWhole(folder + L"\\" + leafName, c.leafBytes);
    shownBoxes.clear();

    testing::internal::CaptureStderr();
    // The name is given relative to the program's folder, while the box must show the full path,
    // which the check for `folder` below relies on.
    const bool loaded = LoadEngineLibrary(folderName + L"\\" + applicationName);
    const std::string errors = testing::internal::GetCapturedStderr();

    if (c.expected.empty()) {
      EXPECT_TRUE(loaded);
      EXPECT_TRUE(shownBoxes.empty());
    } else {
      EXPECT_FALSE(loaded);
      ASSERT_EQ(shownBoxes.size(), 1U);
      const std::wstring& box = shownBoxes[0];
      EXPECT_TRUE(Contains(box, c.expected)) << Utf8FromWide(box.c_str());
      EXPECT_TRUE(Contains(box, folder)) << Utf8FromWide(box.c_str());
      EXPECT_EQ(box.find(L'%'), std::wstring::npos) << "an unfilled insert: " << Utf8FromWide(box.c_str());
      // The message starts the output, with no line about a view controller before it: the failure
      // comes before any view is asked for.
      EXPECT_EQ(errors.find("Skyquill cannot start: the library "), 0U) << errors;
    }
  }
}

// The loader's text for a file that is no library has a place for its name.
TEST_F(HostEntryTest, TheSystemsTextNamesTheFileWhereItHasAPlaceForIt) {
  // Only the number, the file's name and the absence of a '%' are checked, because the system's
  // wording depends on its language.
  const std::wstring text = SystemMessage(ERROR_BAD_EXE_FORMAT, L"engine.dll");
  EXPECT_EQ(text.rfind(L"error 193: ", 0), 0U) << Utf8FromWide(text.c_str());
  EXPECT_TRUE(Contains(text, L"engine.dll")) << Utf8FromWide(text.c_str());
  EXPECT_EQ(text.find(L'%'), std::wstring::npos) << Utf8FromWide(text.c_str());
  EXPECT_EQ(SystemMessage(ERROR_MOD_NOT_FOUND, L"engine.dll").rfind(L"error 126", 0), 0U);
}

TEST_F(HostEntryTest, AnEngineLibraryThatLoadsStartsTheProgramAsUsual) {
  FakeEngineSetRedrawDrawsFrame(true);
  FakeEngineSetMessageObserver(CloseWhenShown);
  shownTitle.clear();

  EXPECT_EQ(RunHost(SKYQUILL_TEST_ENGINE_LIBRARY), 0);
  EXPECT_EQ(shownTitle, L"skyquill");
  // The fixture starts without a console, so a failure to load would have left a box here.
  EXPECT_TRUE(shownBoxes.empty());
}

}  // namespace
