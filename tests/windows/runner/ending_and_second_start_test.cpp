// How the host ends outside its close button (a logoff or shutdown, a
// console's close or Ctrl+C) and what a second start does.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "console_close.h"
#include "host_entry.h"
#include "host_window.h"
#include "kept_placement.h"
#include "single_instance.h"
#include "window_test_support.h"

namespace {

// A shown main window whose placement is kept in a file of the test's own.
class EndingTest : public FakeEngineTest {
 protected:
  void SetUp() override {
    FakeEngineTest::SetUp();
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    file_ = std::wstring(folder) + L"skyquill-ending-test.json";
    DeleteFileW(file_.c_str());
  }
  void TearDown() override {
    DeleteFileW(file_.c_str());
    FakeEngineTest::TearDown();
  }

  std::unique_ptr<HostWindow> Start() {
    auto window = std::make_unique<HostWindow>(AppBundle{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so", ""});
    window->KeepPlacementIn(file_);
    EXPECT_TRUE(window->Create(L"skyquill", {10, 10}, {1280, 720}));
    EXPECT_TRUE(FakeEngineDrawFrame());
    EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
    SetWindowPos(window->GetHandle(), nullptr, 150, 120, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    return window;
  }

  // What a close writes: the placement, and (the view released) all that
  // the application had pending.
  void ExpectClosedWritingAll(HWND hwnd) {
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_NE(LogIndexOf("SqViewControllerDestroy"), -1);
    std::ifstream in(std::filesystem::path(file_), std::ios::binary);
    const std::string record(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(skyquill::host::ParseKeptPlacement(record),
              (skyquill::host::KeptPlacement{{150, 120, 900, 700}, 96, false}))
        << record;
  }

  std::wstring file_;
};

TEST_F(EndingTest, TheEngineIsToldThatTheProcessEndsWithIt) {
  auto window = Start();
  const int told = LogIndexOf("SqEngineSetEndsProcess");
  EXPECT_NE(told, -1);
  EXPECT_LT(told, LogIndexOf("SqEngineSetNextFrameCallback"));
}

TEST_F(EndingTest, ALogoffOrShutdownClosesTheWindowBeforeWmEndSessionReturns) {
  auto window = Start();
  const HWND hwnd = window->GetHandle();
  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  // Another program refused: the session goes on, and so does the window.
  SendMessageW(hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(LogIndexOf("SqViewControllerDestroy"), -1);

  SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  ExpectClosedWritingAll(hwnd);
}

TEST_F(EndingTest, AConsoleCloseWaitsUntilTheWindowHasClosed) {
  for (const DWORD event : {DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_C_EVENT}}) {
    SCOPED_TRACE(event);
    FakeEngineReset();
    DeleteFileW(file_.c_str());
    auto window = Start();
    const HWND hwnd = window->GetHandle();
    auto handler = std::make_unique<ConsoleCloseHandler>(hwnd);
    // The system calls the handler on a thread of its own; the main thread
    // goes on with its message loop.
    HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BOOL result = FALSE;
    std::thread system([&] {
      result = ConsoleCloseHandler::Handle(event);
      SetEvent(returned);
    });
    const ULONGLONG deadline = GetTickCount64() + 3000;
    while (IsWindow(hwnd) && GetTickCount64() < deadline) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(5);
    }
    ExpectClosedWritingAll(hwnd);
    if (event == CTRL_CLOSE_EVENT) {
      // The process ends once the handler returns: not before the host has
      // left its message loop.
      EXPECT_EQ(WaitForSingleObject(returned, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    handler.reset();
    EXPECT_EQ(WaitForSingleObject(returned, 3000), static_cast<DWORD>(WAIT_OBJECT_0));
    system.join();
    CloseHandle(returned);
    EXPECT_TRUE(result);
    window.reset();
  }
}

TEST_F(EndingTest, OneStartOfTheUsersAtATime) {
  auto first = std::make_unique<InstanceLock>();
  EXPECT_TRUE(first->IsFirst());
  EXPECT_FALSE(InstanceLock().IsFirst());
  first.reset();
  EXPECT_TRUE(InstanceLock().IsFirst());
}

TEST_F(EndingTest, ASecondStartBringsTheRunningWindowToTheFrontAndEnds) {
  auto window = Start();
  const HWND hwnd = window->GetHandle();
  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hwnd));
  const InstanceLock running;
  const int callsBefore = FakeEngineCallCount();

  // Were it to go on to a message loop of its own, it would end at once
  // rather than hang the test.
  PostQuitMessage(0);
  EXPECT_EQ(RunHost(), 0);
  // No engine and no window of its own.
  EXPECT_EQ(FakeEngineCallCount(), callsBefore);
  DrainMessageQueue();
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(GetForegroundWindow(), hwnd);
}

}  // namespace
