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

// Gives the hidden window the kept normal box, at a size that fits the work
// area of its monitor and no smaller than the smallest client area (logical
// units), where it was while enough of its caption lies on a work area, else
// fully inside the work area. Leaves it hidden.
void ApplyKeptPlacement(HWND hwnd, const skyquill::host::KeptPlacement& kept, int minimumClientWidth,
                        int minimumClientHeight);
