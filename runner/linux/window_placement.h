#pragma once

#include <skyquill/engine.h>

#include <optional>
#include <string>

// The main window's placement between runs, in a small file beside the
// settings file: read and applied before the window is first shown, taken
// again and written when the event loop has ended.

// window.json in the settings folder ($XDG_CONFIG_HOME/skyquill, ~/.config
// when unset); nullopt when there is none.
std::optional<std::string> KeptPlacementFile();

// Opens the hidden view as the record says it was left, at a size that fits
// its screen's work area and no smaller than the minimum (logical units); a
// box whose title bar would be out of reach opens fully inside the work
// area. Nothing changes without a usable record.
void RestoreKeptPlacement(SqViewRef view, const std::string& file, int minimumWidth, int minimumHeight);

// Replaces the record whole (a new temporary renamed over it).
void KeepPlacement(SqViewRef view, const std::string& file);
