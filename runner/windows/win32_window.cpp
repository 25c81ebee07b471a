#include "win32_window.h"

#include <dwmapi.h>

#include <cstdint>
#include <cwchar>

#include "skyquill/engine.h"

const wchar_t kWindowClassName[] = L"SKYQUILL_HOST_WINDOW";

namespace win32_seams {
SetWindowAttributeFunction setWindowAttribute = DwmSetWindowAttribute;
DefaultWindowProcedureFunction defaultWindowProcedure = DefWindowProcW;
}  // namespace win32_seams

namespace {

// Number of Win32Window objects alive; the class goes when it drops to 0.
int32_t liveWindowCount = 0;
bool classRegistered = false;

constexpr WORD kApplicationIconId = 101;

// DWMWA_USE_IMMERSIVE_DARK_MODE. 19 was its number on early Windows 10
// builds; 20 is the documented one.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

constexpr double kBaseDpi = 96.0;

int Scale(int logical, double scale) {
  // Truncated toward zero: 12.5 becomes 12.
  return static_cast<int>(logical * scale);
}

// Scales the title bar and frame with the monitor's DPI. The call exists
// from Windows 10 1607 on, so it is looked up at run time.
void EnableNonClientDpiScalingWhereAvailable(HWND hwnd) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (user32 == nullptr) {
    return;
  }
  using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
  FARPROC address = GetProcAddress(user32, "EnableNonClientDpiScaling");
  if (address != nullptr) {
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(reinterpret_cast<void*>(address));
    enable(hwnd);
  }
  FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
  --liveWindowCount;
  Destroy();
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
  Destroy();

  if (!classRegistered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kApplicationIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    // A failure shows as a failing CreateWindowExW below.
    RegisterClassW(&windowClass);
    classRegistered = true;
  }

  // The monitor nearest the unscaled origin decides the scale.
  const POINT target{origin.x, origin.y};
  HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  const double scale = SqGetDpiForMonitor(monitor) / kBaseDpi;

  // No WS_VISIBLE: the window is shown once the first frame is drawn.
  HWND handle = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                                Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
  if (handle == nullptr) {
    return false;
  }

  ApplyTitleBarTheme(handle);
  return OnWindowCreated();
}

bool Win32Window::Show() { return ShowWindow(windowHandle_, SW_SHOWNORMAL) != FALSE; }

void Win32Window::Destroy() {
  OnWindowDestroyed();
  if (windowHandle_ != nullptr) {
    DestroyWindow(windowHandle_);
    windowHandle_ = nullptr;
  }
  if (liveWindowCount == 0) {
    UnregisterClassW(kWindowClassName, nullptr);
    classRegistered = false;
  }
}

void Win32Window::AttachContent(HWND content) {
  childContent_ = content;
  SetParent(content, windowHandle_);
  RECT frame;
  GetClientRect(windowHandle_, &frame);
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  SetFocus(childContent_);
}

RECT Win32Window::GetClientBounds() {
  RECT frame;
  GetClientRect(windowHandle_, &frame);
  return frame;
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

LRESULT CALLBACK Win32Window::WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* window = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    EnableNonClientDpiScalingWhereAvailable(hwnd);
    window->windowHandle_ = hwnd;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Messages before WM_NCCREATE find no object.
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window != nullptr) {
    return window->HandleMessage(hwnd, message, wparam, lparam);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so that Destroy does not destroy the window again.
      windowHandle_ = nullptr;
      Destroy();
      if (quitWhenClosed_) {
        PostQuitMessage(0);
      }
      return 0;

    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SIZE: {
      // A minimised window's client area is empty: the content keeps its
      // size, so that it is not laid out again for nothing, twice.
      if (wparam == SIZE_MINIMIZED) {
        return 0;
      }
      const RECT frame = GetClientBounds();
      if (childContent_ != nullptr) {
        MoveWindow(childContent_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      // Deactivation too, so that the content has the focus whenever the
      // window comes back.
      if (childContent_ != nullptr) {
        SetFocus(childContent_);
      }
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(hwnd);
      return 0;

    case WM_SETTINGCHANGE:
      // Sent when the user switches between the light and the dark mode.
      if (lparam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0) {
        ApplyTitleBarTheme(hwnd);
      }
      break;
  }
  return win32_seams::defaultWindowProcedure(hwnd, message, wparam, lparam);
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}

void Win32Window::ApplyTitleBarTheme(HWND hwnd) {
  DWORD lightTheme = 0;
  DWORD size = sizeof(lightTheme);
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme,
                   &size) != ERROR_SUCCESS) {
    return;
  }
  // Set both ways, so that a change back from dark to light shows too.
  const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
  win32_seams::setWindowAttribute(hwnd, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}
