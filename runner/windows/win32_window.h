#pragma once

#include <windows.h>

#include <string>

// The one window class of the host, for registering, creating and
// unregistering.
extern const wchar_t kWindowClassName[];

// Replaceable calls, for tests: Wine neither keeps the title bar's dark-mode
// attribute nor lets a test see that a message reached the default window
// procedure. Both point at the system's functions unless a test swaps them.
namespace win32_seams {
using SetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using DefaultWindowProcedureFunction = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
extern SetWindowAttributeFunction setWindowAttribute;
extern DefaultWindowProcedureFunction defaultWindowProcedure;
}  // namespace win32_seams

// The host's top-level window. Position and size are given in logical units
// (1/96 inch) and scaled to the DPI of the monitor the window opens on. One
// child window, the content, fills the client area and holds the focus.
class Win32Window {
 public:
  struct Point {
    Point(int x, int y) : x(x), y(y) {}
    int x;
    int y;
  };

  struct Size {
    Size(int width, int height) : width(width), height(height) {}
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window, hidden. True when it exists and OnWindowCreated
  // succeeded. An earlier window of this object is closed first.
  bool Create(const std::wstring& title, const Point& origin, const Size& size);

  // Shows the window in its normal state, whatever state it was left in.
  bool Show();

  // Closes the window if there is one; unregisters the window class when no
  // window object is left.
  void Destroy();

  // Makes `content` the child window that fills the client area. Not owned.
  void AttachContent(HWND content);

  RECT GetClientBounds();

  // When set, destroying the window ends the thread's message loop.
  void SetQuitWhenClosed(bool quitWhenClosed);

  HWND GetHandle() const { return windowHandle_; }

  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

  // Follows the user's light or dark app setting in the title bar; leaves it
  // alone when the setting cannot be read.
  static void ApplyTitleBarTheme(HWND hwnd);

 protected:
  virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

  // Runs at the end of Create, whose result it becomes.
  virtual bool OnWindowCreated();

  // Runs on every Destroy, including the one while WM_DESTROY is handled.
  virtual void OnWindowDestroyed();

 private:
  bool quitWhenClosed_ = false;
  HWND windowHandle_ = nullptr;
  HWND childContent_ = nullptr;
};
