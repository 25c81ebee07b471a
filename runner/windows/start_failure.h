#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app_bundle.h"

// Replaceable calls, for tests: a message box would wait for a click, and
// whether the process has a console depends on how the test was started.
namespace start_failure_seams {
using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
using ConsoleWindowFunction = HWND(WINAPI*)();
extern MessageBoxFunction messageBox;
extern ConsoleWindowFunction consoleWindow;
}  // namespace start_failure_seams

// The folder that holds the running executable, without a trailing
// backslash.
std::wstring ExecutableFolder();

// The system's text for an error code, "error N: text", with the file named
// where the text has a place for it.
std::wstring SystemMessage(DWORD error, const std::wstring& file);

// The names of the libraries that a library image imports, read from the
// file without loading it; nothing when the file is no whole image.
std::optional<std::vector<std::wstring>> ImportedLibraries(const std::wstring& path);

// The first library that keeps `path` from loading: one it needs, directly
// or through the libraries beside it, that neither lies beside it nor is
// found by the system; or one beside it that is no whole image, `path`
// itself included.
struct LibraryFault {
  std::wstring library;
  // The library that imports it; empty for `path` itself.
  std::wstring neededBy;
  bool missing = false;
};
std::optional<LibraryFault> FindLibraryFault(const std::wstring& path);

// Loads the engine's library, which the program links for loading at its
// first call, from the executable's folder. On failure reports the library
// at fault (ReportStartFailure) and returns false.
bool LoadEngineLibrary(const std::wstring& fileName);

// Why the main window could not be made, as a pilot can act on it: the
// application library missing or damaged, else what the engine says
// (`engineReason`, UTF-8), else an incomplete installation.
std::wstring DescribeWindowFailure(const AppBundle& bundle, const std::string& engineReason);

// Writes the reason as one line to standard error. Started from the desktop,
// a program has no console and its standard error goes nowhere: the reason
// is then shown in a message box too, which returns once it is closed.
void ReportStartFailure(const std::wstring& reason);
