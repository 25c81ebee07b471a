#pragma once

#include <windows.h>

#include <string>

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

// Loads the engine's library, which the program links for loading at its
// first call, from the executable's folder. On failure writes one line to
// standard error, reports it (ReportStartFailure) and returns false.
bool LoadEngineLibrary(const std::wstring& fileName);

// Why the main window could not be made, as a pilot can act on it: the
// application library missing, damaged, or else an incomplete installation.
std::wstring DescribeWindowFailure(const AppBundle& bundle);

// Started from the desktop, a program has no console and its standard
// error goes nowhere: the reason is then shown in a message box, which
// returns once it is closed. With a console that shows standard error
// nothing is shown; the lines there tell.
void ReportStartFailure(const std::wstring& reason);
