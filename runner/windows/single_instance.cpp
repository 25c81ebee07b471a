#include "single_instance.h"

#include <sddl.h>

#include <string>

#include "win32_window.h"

namespace {

// The user's SID as text ("S-1-5-21-..."), empty when it cannot be read.
std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return {};
  }
  std::wstring text;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return text;
}

}  // namespace

InstanceLock::InstanceLock() {
  const std::wstring sid = UserSid();
  if (sid.empty()) {
    return;
  }
  mutex_ = CreateMutexW(nullptr, FALSE, (L"Local\\Skyquill-" + sid).c_str());
  first_ = mutex_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

InstanceLock::~InstanceLock() {
  if (mutex_ != nullptr) {
    CloseHandle(mutex_);
  }
}

UINT ComeToFrontMessage() {
  static const UINT message = RegisterWindowMessageW(L"Skyquill.ComeToFront");
  return message;
}

bool AskRunningWindowToComeToFront(DWORD waitMs) {
  const ULONGLONG deadline = GetTickCount64() + waitMs;
  for (;;) {
    if (const HWND window = FindWindowW(kWindowClassName, nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      // This start is the one the pilot just made, so it may hand the
      // foreground on.
      AllowSetForegroundWindow(process);
      return PostMessageW(window, ComeToFrontMessage(), 0, 0) != FALSE;
    }
    if (GetTickCount64() >= deadline) {
      return false;
    }
    Sleep(50);
  }
}
