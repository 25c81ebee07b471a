#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "kept_placement.h"

// The main window's placement between runs: read at start, applied to the
// hidden window, taken again and written at close. The record lives in one
// small file beside the settings file.

// The file of the record, or nullopt when there is no settings folder.
std::optional<std::wstring> KeptPlacementFile();

// Nullopt for a missing, unreadable or malformed record.
std::optional<skyquill::host::KeptPlacement> ReadKeptPlacement(const std::wstring& file);

// Replaces the record whole (a temporary file renamed over it), so that a
// kill leaves the old record or the new one. False when it could not.
bool WriteKeptPlacement(const std::wstring& file, const skyquill::host::KeptPlacement& kept);

// The window's normal box in logical units of its monitor, and whether it
// is maximized (also while minimised from maximized).
std::optional<skyquill::host::KeptPlacement> CaptureKeptPlacement(HWND hwnd);

// Gives the hidden window the kept normal box, on the monitor it was on or,
// when that is gone, fully inside the nearest monitor's work area (at the
// default logical size when the kept one does not fit). Leaves it hidden.
void ApplyKeptPlacement(HWND hwnd, const skyquill::host::KeptPlacement& kept, int defaultWidth, int defaultHeight);
