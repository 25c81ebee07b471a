#include "start_failure.h"

#include <io.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "wide_text.h"

namespace start_failure_seams {
MessageBoxFunction messageBox = MessageBoxW;
ConsoleWindowFunction consoleWindow = GetConsoleWindow;
}  // namespace start_failure_seams

namespace {

constexpr wchar_t kBoxTitle[] = L"Skyquill";
constexpr wchar_t kWhatToDo[] = L"\n\nPlease reinstall Skyquill.";

// The system's text for an error code, without its line break.
std::wstring SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return L"error " + std::to_wstring(error) + (text.empty() ? L"" : L": " + text);
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Whether the file is a well-formed Windows library image. It is mapped as
// a resource only: none of its code runs and its imports are not loaded, so
// a library that lacks one of the DLLs it needs still counts as whole.
bool IsLibraryImage(const std::wstring& path) {
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  if (image == nullptr) {
    return false;
  }
  FreeLibrary(image);
  return true;
}

// Whether the lines on standard error reach a console: one is attached and
// the run-time library's standard error leads somewhere. A program attached
// to its parent's console only after it started may have none.
bool ConsoleShowsStandardError() {
  if (start_failure_seams::consoleWindow() == nullptr) {
    return false;
  }
  const intptr_t handle = _get_osfhandle(_fileno(stderr));
  return handle != -1 && handle != -2;
}

}  // namespace

std::wstring ExecutableFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return L".";
    }
    if (length < path.size()) {
      std::wstring file(path.data(), length);
      const size_t slash = file.find_last_of(L"\\/");
      return slash == std::wstring::npos ? L"." : file.substr(0, slash);
    }
    path.resize(path.size() * 2);
  }
}

bool LoadEngineLibrary(const std::wstring& fileName) {
  const std::wstring folder = ExecutableFolder();
  const std::wstring path = folder + L"\\" + fileName;
  // The altered search path finds the libraries it needs beside it too.
  if (LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr) {
    return true;
  }
  const std::wstring cause = SystemMessage(GetLastError());
  std::cerr << "Cannot load " << Utf8FromWide(fileName.c_str()) << " (" << Utf8FromWide(cause.c_str()) << ")."
            << std::endl;
  ReportStartFailure(L"Skyquill cannot start: " + fileName + L" in " + folder + L" could not be loaded (" + cause +
                     L"). The file, or a library beside it that it needs, is missing or damaged." + kWhatToDo);
  return false;
}

std::wstring DescribeWindowFailure(const AppBundle& bundle) {
  const std::wstring folder = ExecutableFolder();
  const std::wstring library = folder + L"\\" + bundle.appLibraryPath;
  if (!IsFile(library)) {
    return L"Skyquill cannot start: the file " + bundle.appLibraryPath + L" is missing from " + folder + L"." +
           kWhatToDo;
  }
  if (!IsLibraryImage(library)) {
    return L"Skyquill cannot start: the file " + bundle.appLibraryPath + L" in " + folder + L" is damaged." + kWhatToDo;
  }
  return L"Skyquill cannot start: its window could not be made (Failed to create view controller.). The "
         L"installation in " +
         folder + L" may be incomplete." + kWhatToDo;
}

void ReportStartFailure(const std::wstring& reason) {
  if (ConsoleShowsStandardError()) {
    return;
  }
  start_failure_seams::messageBox(nullptr, reason.c_str(), kBoxTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
