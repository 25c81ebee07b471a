#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_engine_control.h"

// Removes whatever earlier cases left in this thread's message queue,
// WM_QUIT included, so that no case sees another's messages.
inline void DrainMessageQueue() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) {
      DispatchMessageW(&message);
    }
  }
}

// Every case starts with a fresh fake engine and an empty queue.
class FakeEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeEngineReset();
    DrainMessageQueue();
  }
  void TearDown() override {
    DrainMessageQueue();
    FakeEngineReset();
  }
};

// Position of the first log entry equal to `entry` at or after `from`, or -1.
inline int LogIndexOf(const std::string& entry, int from = 0) {
  const std::vector<std::string> calls = FakeEngineCalls();
  for (int index = from; index < static_cast<int>(calls.size()); ++index) {
    if (calls[index] == entry) {
      return index;
    }
  }
  return -1;
}

inline RECT WindowBounds(HWND hwnd) {
  RECT bounds{};
  GetWindowRect(hwnd, &bounds);
  return bounds;
}

inline RECT ClientBounds(HWND hwnd) {
  RECT bounds{};
  GetClientRect(hwnd, &bounds);
  return bounds;
}

// The child's rectangle in its parent's client coordinates.
inline RECT ChildBounds(HWND child) {
  RECT bounds = WindowBounds(child);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

inline bool WindowClassRegistered(const wchar_t* className) {
  WNDCLASSW windowClass;
  return GetClassInfoW(GetModuleHandleW(nullptr), className, &windowClass) != FALSE;
}

// The bundle the host hands to the engine: the "data" folder beside the
// executable and the application's default entry routine.
inline void ExpectDataFolderBundle(const FakeEngineBundle* bundle) {
  ASSERT_NE(bundle, nullptr);
  EXPECT_STREQ(bundle->assetsPath, L"data\\assets");
  EXPECT_STREQ(bundle->icuDataPath, L"data\\icudtl.dat");
  EXPECT_STREQ(bundle->appLibraryPath, L"data\\app.so");
  EXPECT_STREQ(bundle->entryRoutine, "");
}
