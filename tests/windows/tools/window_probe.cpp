// Looks at another program's top-level windows from inside the same Windows
// session (under Wine, the same prefix), for the scripts that test the whole
// program:
//
//   window_probe message-box TITLE SECONDS
//     waits for a message box titled TITLE, prints its text and presses its
//     OK button; exits 1 when none appears in time.
//   window_probe window TITLE SECONDS
//     waits for a visible window titled TITLE that is not a message box and
//     prints "x y width height client_width client_height" in physical
//     pixels; exits 1 when none appears in time.
//   window_probe titled TITLE SECONDS
//     waits for any visible top-level window titled exactly TITLE (a dialog
//     too) and leaves it alone; exits 1 when none appears in time.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
  const wchar_t* title;
  bool messageBox;
  bool anyKind = false;
  HWND found = nullptr;
};

bool IsMessageBox(HWND hwnd) {
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  return std::wcscmp(className, L"#32770") == 0;
}

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  if (IsWindowVisible(hwnd) && std::wcscmp(title, search->title) == 0 &&
      (search->anyKind || IsMessageBox(hwnd) == search->messageBox)) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForWindow(const wchar_t* title, bool messageBox, double seconds, bool anyKind = false) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  do {
    Search search{title, messageBox, anyKind};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      return search.found;
    }
    Sleep(100);
  } while (GetTickCount64() < deadline);
  return nullptr;
}

// The longest text among the box's static controls: the message, not the
// icon.
BOOL CALLBACK CollectText(HWND child, LPARAM parameter) {
  auto* text = reinterpret_cast<std::wstring*>(parameter);
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (_wcsicmp(className, L"Static") == 0) {
    const int length = GetWindowTextLengthW(child);
    std::wstring own(static_cast<size_t>(length) + 1, L'\0');
    own.resize(static_cast<size_t>(GetWindowTextW(child, own.data(), length + 1)));
    if (own.size() > text->size()) {
      *text = own;
    }
  }
  return TRUE;
}

void PrintUtf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: window_probe message-box|window|titled TITLE SECONDS\n");
    return 2;
  }
  const std::wstring mode = argv[1];
  const double seconds = _wtof(argv[3]);
  if (mode == L"message-box") {
    HWND box = WaitForWindow(argv[2], true, seconds);
    if (box == nullptr) {
      return 1;
    }
    std::wstring text;
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
    PrintUtf8(text);
    std::fflush(stdout);
    // As the pilot would: the OK button.
    HWND ok = GetDlgItem(box, IDOK);
    if (ok != nullptr) {
      SendMessageW(ok, BM_CLICK, 0, 0);
    } else {
      PostMessageW(box, WM_CLOSE, 0, 0);
    }
    return 0;
  }
  if (mode == L"titled") {
    return WaitForWindow(argv[2], false, seconds, true) != nullptr ? 0 : 1;
  }
  if (mode == L"window") {
    HWND window = WaitForWindow(argv[2], false, seconds);
    if (window == nullptr) {
      return 1;
    }
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    std::printf("%ld %ld %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                client.right - client.left, client.bottom - client.top);
    return 0;
  }
  std::fprintf(stderr, "window_probe: unknown mode\n");
  return 2;
}
