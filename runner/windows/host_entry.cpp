#include "host_entry.h"

#include <windows.h>
#include <objbase.h>

#include <optional>
#include <string>

#include "app_bundle.h"
#include "console_close.h"
#include "debug_console.h"
#include "host_window.h"
#include "single_instance.h"
#include "start_failure.h"
#include "window_placement.h"

namespace {

// The bundle's paths, relative to the folder that holds the executable.
AppBundle BundleFromFolder(const std::wstring& folder) {
  AppBundle bundle;
  bundle.assetsPath = folder + L"\\" + SKYQUILL_ASSETS_FOLDER_NAME;
  bundle.icuDataPath = folder + L"\\icudtl.dat";
  bundle.appLibraryPath = folder + L"\\app.so";
  return bundle;
}

}  // namespace

int RunHost(const wchar_t* engineLibrary) {
  // A console to write to when started from one, or a new one under a
  // debugger; otherwise the streams stay as the system set them up.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    OpenDebugConsole();
  }

  // A later start brings the running window to the front and ends.
  const InstanceLock instance;
  if (!instance.IsFirst()) {
    AskRunningWindowToComeToFront(5000);
    return 0;
  }

  if (engineLibrary != nullptr && !LoadEngineLibrary(engineLibrary)) {
    return 1;
  }

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  const AppBundle bundle = BundleFromFolder(L"data");

  constexpr int kDefaultWidth = 1280;
  constexpr int kDefaultHeight = 720;
  HostWindow window(bundle);
  // Where the pilot left it, when a record of that is kept.
  if (const std::optional<std::wstring> placementFile = KeptPlacementFile()) {
    window.KeepPlacementIn(*placementFile);
  }
  if (!window.Create(L"skyquill", Win32Window::Point(10, 10), Win32Window::Size(kDefaultWidth, kDefaultHeight))) {
    ReportStartFailure(DescribeWindowFailure(bundle, window.StartFailure()));
    return 1;
  }
  window.SetQuitWhenClosed(true);
  const ConsoleCloseHandler consoleClose(window.GetHandle());

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return 0;
}
