/*
 * Implements the engine's C API without an engine: it logs the calls, hands out real but empty
 * child windows and keeps the callbacks a host registers. The control functions at the end let a
 * test choose the results beforehand, play the engine's part by firing callbacks, and read back
 * the log. Both halves meet in one FakeState, whose liveController leads from a control function
 * to the engine and its callbacks. Nothing here takes a lock, so the host and the test must call
 * from the same thread.
 */
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fake_engine_control.h"
#include "skyquill/engine.h"

// The callbacks a host has registered, each with the pointer that is handed back to it. A null
// callback means nobody listens, and the control functions check for that before they call.
struct SqEngine_ {
  SqNextFrameCallback nextFrame = nullptr;
  void* nextFrameUserData = nullptr;
  SqKeepAboveCallback keepAbove = nullptr;
  void* keepAboveUserData = nullptr;
  SqGlobalShortcutCallback globalShortcut = nullptr;
  void* globalShortcutUserData = nullptr;
};

struct SqView_ {
  HWND window = nullptr;
};

// Owns its engine from creation on and deletes it when destroyed. The view is a part of the
// controller, so a view reference ends with it.
struct SqViewController_ {
  SqEngine_* engine = nullptr;
  SqView_ view;
};

namespace {

constexpr wchar_t kViewClassName[] = L"SKYQUILL_FAKE_ENGINE_VIEW";

// Copies of the bundle's texts, so that a test can read them after the host has freed its own. The
// pointers in view lead into these strings and hold until the next SqEngineCreate() overwrites
// them.
struct RecordedBundle {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  std::string entryRoutine;
  FakeEngineBundle view{};
};

// What the test has set and what the host has done. It outlives engines and controllers, so a test
// can prepare it before the host starts and read it after the host has gone.
struct FakeState {
  UINT dpi = 96;
  bool viewControllerFails = false;
  bool redrawDrawsFrame = false;
  // Messages the engine claims to handle, with the result it gives for each; one that is not
  // listed is passed over.
  std::map<UINT, LRESULT> handledMessages;
  FakeEngineMessageObserver observer = nullptr;
  std::vector<std::string> calls;
  bool haveBundle = false;
  RecordedBundle bundle;
  SqViewController_* liveController = nullptr;
  // What the application asked for its window: -1 before it asked.
  int keepAboveWish = -1;
  // The system-wide shortcut asked for (modifiers, key), once asked, and
  // the host's latest answer: -1 before it answered.
  bool shortcutAsked = false;
  UINT shortcutModifiers = 0;
  UINT shortcutKey = 0;
  int shortcutAnswer = -1;
  std::string startFailure;
  uint32_t pageColour = 0xffffff;
};

// Built on first use, so it is ready however early the first call comes.
FakeState& State() {
  static FakeState state;
  return state;
}

void Log(std::string entry) { State().calls.push_back(std::move(entry)); }

std::string Hex(UINT value) {
  // Four digits at least, so WM_SIZE logs as 0x0005. The longest text, 0x and eight digits, needs
  // 11 characters with its end.
  char text[16];
  std::snprintf(text, sizeof(text), "0x%04X", value);
  return text;
}

// Holds the views until a host re-parents them: a child window needs a
// parent from the start.
HWND ParkingWindow() {
  static HWND parking = nullptr;
  // The window is made again if something has destroyed it since. Registering the class a second
  // time merely fails and leaves the first registration in force.
  if (parking == nullptr || !IsWindow(parking)) {
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = DefWindowProcW;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.lpszClassName = kViewClassName;
    RegisterClassW(&viewClass);
    // Without WS_VISIBLE this window stays hidden, and so do the views in it, although they carry
    // the style themselves.
    parking = CreateWindowExW(0, kViewClassName, L"parking", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  return parking;
}

}  // namespace

// --- The engine's C API ----------------------------------------------------

extern "C" {

SqEngineRef SqEngineCreate(const SqAppBundle* bundle) {
  Log("SqEngineCreate");
  RecordedBundle& recorded = State().bundle;
  recorded.assetsPath = bundle->assetsPath ? bundle->assetsPath : L"";
  recorded.icuDataPath = bundle->icuDataPath ? bundle->icuDataPath : L"";
  recorded.appLibraryPath = bundle->appLibraryPath ? bundle->appLibraryPath : L"";
  recorded.entryRoutine = bundle->entryRoutine ? bundle->entryRoutine : "";
  // Taken only after all four strings are assigned, because an assignment can move a string's
  // buffer.
  recorded.view = FakeEngineBundle{recorded.assetsPath.c_str(), recorded.icuDataPath.c_str(),
                                   recorded.appLibraryPath.c_str(), recorded.entryRoutine.c_str()};
  State().haveBundle = true;
  return new SqEngine_;
}

void SqEngineDestroy(SqEngineRef engine) {
  Log("SqEngineDestroy");
  delete engine;
}

const char* SqLastStartFailure(void) {
  Log("SqLastStartFailure");
  // The reason is given only while controllers are set to fail. The pointer holds until the test
  // changes or resets the text.
  return State().viewControllerFails ? State().startFailure.c_str() : "";
}

uint32_t SqViewControllerGetPageColour(SqViewControllerRef) {
  Log("SqViewControllerGetPageColour");
  return State().pageColour;
}

SqViewControllerRef SqViewControllerCreate(int width, int height, SqEngineRef engine) {
  Log("SqViewControllerCreate " + std::to_string(width) + "x" + std::to_string(height));
  // The engine is taken over even on failure, so the host must not destroy it afterwards.
  if (State().viewControllerFails) {
    delete engine;
    return nullptr;
  }
  auto* controller = new SqViewController_;
  // ParkingWindow() also registers the view's class; as an argument it runs before the window is
  // created.
  controller->engine = engine;
  controller->view.window = CreateWindowExW(0, kViewClassName, L"view", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                            ParkingWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
  State().liveController = controller;
  return controller;
}

void SqViewControllerDestroy(SqViewControllerRef controller) {
  Log("SqViewControllerDestroy");
  if (controller == nullptr) {
    return;
  }
  // The window may be gone already: Windows destroys child windows along with the parent a host
  // has put them in.
  if (IsWindow(controller->view.window)) {
    DestroyWindow(controller->view.window);
  }
  // An older controller that is destroyed late must not clear the entry of a newer one.
  if (State().liveController == controller) {
    State().liveController = nullptr;
  }
  delete controller->engine;
  delete controller;
}

SqViewRef SqViewControllerGetView(SqViewControllerRef controller) {
  Log("SqViewControllerGetView");
  return &controller->view;
}

HWND SqViewGetHwnd(SqViewRef view) {
  Log("SqViewGetHwnd");
  return view->window;
}

void SqViewControllerForceRedraw(SqViewControllerRef controller) {
  Log("SqViewControllerForceRedraw");
  // The frame is drawn inside this call, so the host's next-frame callback has run by the time it
  // returns.
  if (State().redrawDrawsFrame && State().liveController == controller) {
    FakeEngineDrawFrame();
  }
}

void SqEngineSetNextFrameCallback(SqEngineRef engine, SqNextFrameCallback callback, void* userData) {
  Log("SqEngineSetNextFrameCallback");
  engine->nextFrame = callback;
  engine->nextFrameUserData = userData;
}

void SqEngineSetKeepAboveCallback(SqEngineRef engine, SqKeepAboveCallback callback, void* userData) {
  Log("SqEngineSetKeepAboveCallback");
  engine->keepAbove = callback;
  engine->keepAboveUserData = userData;
  // A wish made before the host listened is delivered as soon as it registers; -1 means there was
  // none.
  if (callback != nullptr && State().keepAboveWish >= 0) {
    callback(userData, State().keepAboveWish == 1);
  }
}

void SqEngineSetGlobalShortcutCallback(SqEngineRef engine, SqGlobalShortcutCallback callback, void* userData) {
  Log("SqEngineSetGlobalShortcutCallback");
  engine->globalShortcut = callback;
  engine->globalShortcutUserData = userData;
  // Likewise, a shortcut asked for earlier is put to the host now, and its answer replaces the
  // stored one.
  if (callback != nullptr && State().shortcutAsked) {
    State().shortcutAnswer = callback(userData, State().shortcutModifiers, State().shortcutKey) ? 1 : 0;
  }
}

void SqEngineBroughtForward(SqEngineRef) { Log("SqEngineBroughtForward"); }

void SqEngineSetEndsProcess(SqEngineRef) { Log("SqEngineSetEndsProcess"); }

void SqEngineReloadSystemFonts(SqEngineRef) { Log("SqEngineReloadSystemFonts"); }

void SqResyncOutputStreams(void) { Log("SqResyncOutputStreams"); }

bool SqViewControllerHandleTopLevelWindowProc(SqViewControllerRef, HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam, LRESULT* result) {
  Log("SqViewControllerHandleTopLevelWindowProc " + Hex(message));
  // The observer sees every message, handled or not, and before the result is looked up.
  if (State().observer != nullptr) {
    State().observer(hwnd, message, wparam, lparam);
  }
  const auto handled = State().handledMessages.find(message);
  if (handled == State().handledMessages.end()) {
    return false;
  }
  *result = handled->second;
  return true;
}

UINT SqGetDpiForMonitor(HMONITOR) {
  Log("SqGetDpiForMonitor");
  return State().dpi;
}

// --- Control -----------------------------------------------------------------

void FakeEngineReset() {
  // The live controller is left alone, since it belongs to the host that created it. The
  // shortcut's keys and the bundle's texts stay too, but count for nothing once their flags are
  // false.
  FakeState& state = State();
  state.dpi = 96;
  state.viewControllerFails = false;
  state.redrawDrawsFrame = false;
  state.handledMessages.clear();
  state.observer = nullptr;
  state.calls.clear();
  state.haveBundle = false;
  state.startFailure.clear();
  state.pageColour = 0xffffff;
  state.keepAboveWish = -1;
  state.shortcutAsked = false;
  state.shortcutAnswer = -1;
}

void FakeEngineSetMonitorDpi(UINT dpi) { State().dpi = dpi; }

void FakeEngineSetViewControllerFails(bool fails) { State().viewControllerFails = fails; }

void FakeEngineSetStartFailure(const char* why) { State().startFailure = why != nullptr ? why : ""; }

void FakeEngineSetPageColour(uint32_t colour) { State().pageColour = colour; }

void FakeEngineSetRedrawDrawsFrame(bool draws) { State().redrawDrawsFrame = draws; }

void FakeEngineHandleMessage(UINT message, LRESULT result) { State().handledMessages[message] = result; }

void FakeEngineSetMessageObserver(FakeEngineMessageObserver observer) { State().observer = observer; }

// Returns true only if a callback ran. With a live controller the frame is logged even when nobody
// waits for it.
bool FakeEngineDrawFrame() {
  SqViewController_* controller = State().liveController;
  if (controller == nullptr) {
    return false;
  }
  Log("frame drawn");
  SqEngine_* engine = controller->engine;
  if (engine->nextFrame == nullptr) {
    return false;
  }
  // Called once, then dropped.
  SqNextFrameCallback callback = engine->nextFrame;
  void* userData = engine->nextFrameUserData;
  // Cleared before the call, so a callback that registers itself again is kept for the next frame.
  engine->nextFrame = nullptr;
  engine->nextFrameUserData = nullptr;
  callback(userData);
  return true;
}

bool FakeEngineAskKeepAbove(bool above) {
  // Kept even if nobody listens yet, for the host that registers later; the return value tells
  // whether it was delivered now.
  State().keepAboveWish = above ? 1 : 0;
  SqViewController_* controller = State().liveController;
  if (controller == nullptr || controller->engine->keepAbove == nullptr) {
    return false;
  }
  controller->engine->keepAbove(controller->engine->keepAboveUserData, above);
  return true;
}

int FakeEngineAskGlobalShortcut(UINT modifiers, UINT virtualKey) {
  FakeState& state = State();
  state.shortcutAsked = true;
  state.shortcutModifiers = modifiers;
  state.shortcutKey = virtualKey;
  SqViewController_* controller = state.liveController;
  if (controller == nullptr || controller->engine->globalShortcut == nullptr) {
    // Here -1 means nobody could be asked, while an answer stored earlier stays as it was.
    return -1;
  }
  state.shortcutAnswer =
      controller->engine->globalShortcut(controller->engine->globalShortcutUserData, modifiers, virtualKey) ? 1 : 0;
  return state.shortcutAnswer;
}

int FakeEngineGlobalShortcutAnswer() { return State().shortcutAnswer; }

HWND FakeEngineViewWindow() {
  SqViewController_* controller = State().liveController;
  return controller != nullptr ? controller->view.window : nullptr;
}

void FakeEngineNote(const char* entry) { Log(entry); }

int FakeEngineCallCount() { return static_cast<int>(State().calls.size()); }

// An index outside the log throws from at(). The text is the log's own and may move when another
// call is logged, so copy it to keep it.
const char* FakeEngineCallAt(int index) { return State().calls.at(static_cast<size_t>(index)).c_str(); }

// Null until an engine has been created since the last reset.
const FakeEngineBundle* FakeEngineLastBundle() { return State().haveBundle ? &State().bundle.view : nullptr; }

}  // extern "C"
