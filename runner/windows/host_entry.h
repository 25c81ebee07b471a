#pragma once

// The whole run of the program: console, COM, the main window and the
// message loop. Returns the process exit code: 0 after a normal run, 1 when
// the main window cannot be created, whose reason is then reported
// (ReportStartFailure). `engineLibrary` names the engine's DLL when the
// program loads it at its first call rather than at its start; it is loaded
// first, so that a missing one is reported too. Null when it is linked as
// usual.
int RunHost(const wchar_t* engineLibrary = nullptr);
