#pragma once

// What a test uses to steer the fake UI engine and to read what the host
// asked of it. The fake implements the engine's C API (skyquill/engine.h):
// its view is a plain child window, frames are drawn only when a test says
// so, and every call is written to a log in the order it came.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#if defined(SQ_ENGINE_BUILDING)
#define FAKE_ENGINE_API __declspec(dllexport)
#else
#define FAKE_ENGINE_API __declspec(dllimport)
#endif

extern "C" {

// The bundle of the latest SqEngineCreate, copied.
struct FakeEngineBundle {
  const wchar_t* assetsPath;
  const wchar_t* icuDataPath;
  const wchar_t* appLibraryPath;
  const char* entryRoutine;
};

using FakeEngineMessageObserver = void (*)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Back to the defaults: DPI 96, views are made, a forced redraw draws
// nothing by itself, no message handled, no observer, an empty log.
FAKE_ENGINE_API void FakeEngineReset();

// What SqGetDpiForMonitor answers for any monitor.
FAKE_ENGINE_API void FakeEngineSetMonitorDpi(UINT dpi);

// SqViewControllerCreate fails (and releases the engine it was given).
FAKE_ENGINE_API void FakeEngineSetViewControllerFails(bool fails);

// What SqLastStartFailure answers after a failed SqViewControllerCreate.
FAKE_ENGINE_API void FakeEngineSetStartFailure(const char* why);

// What SqViewControllerGetPageColour answers (0xRRGGBB).
FAKE_ENGINE_API void FakeEngineSetPageColour(uint32_t colour);

// SqViewControllerForceRedraw draws a frame at once instead of leaving it
// for the test.
FAKE_ENGINE_API void FakeEngineSetRedrawDrawsFrame(bool draws);

// The engine reports `message` as handled, with `result`.
FAKE_ENGINE_API void FakeEngineHandleMessage(UINT message, LRESULT result);

// Called with every message offered to the engine, before it answers.
FAKE_ENGINE_API void FakeEngineSetMessageObserver(FakeEngineMessageObserver observer);

// Draws a frame of the live view: runs the next-frame callback, if one is
// registered, and drops it. True when a callback ran.
FAKE_ENGINE_API bool FakeEngineDrawFrame();

// The application asks that its window stay above all others, or no longer:
// the live view's keep-above callback runs, if one is registered (true then),
// and a callback registered later is told at once. Kept until the reset.
FAKE_ENGINE_API bool FakeEngineAskKeepAbove(bool above);

// The application asks for a system-wide shortcut (a key of 0: none): the
// live view's shortcut callback runs, if one is registered, and a callback
// registered later is asked at once. The host's answer: 1 taken, 0 refused,
// -1 when no callback ran. Kept until the reset.
FAKE_ENGINE_API int FakeEngineAskGlobalShortcut(UINT modifiers, UINT virtualKey);
// The host's latest answer, also to a callback registered after the ask.
FAKE_ENGINE_API int FakeEngineGlobalShortcutAnswer();

// The window of the live view, or null.
FAKE_ENGINE_API HWND FakeEngineViewWindow();

// Adds a test's own entry to the log, to order its events among the calls.
FAKE_ENGINE_API void FakeEngineNote(const char* entry);

FAKE_ENGINE_API int FakeEngineCallCount();
FAKE_ENGINE_API const char* FakeEngineCallAt(int index);

// Null before the first SqEngineCreate.
FAKE_ENGINE_API const FakeEngineBundle* FakeEngineLastBundle();
}

inline std::vector<std::string> FakeEngineCalls() {
  std::vector<std::string> calls;
  for (int index = 0; index < FakeEngineCallCount(); ++index) {
    calls.emplace_back(FakeEngineCallAt(index));
  }
  return calls;
}
