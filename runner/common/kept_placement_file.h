#pragma once

// The file that keeps the main window's placement, beside the settings file,
// read and written through the program's file module. Plain C++: both hosts
// share it.

#include <filesystem>
#include <optional>

#include "kept_placement.h"

namespace skyquill::host {

// Larger than any record; a bigger file is no record.
inline constexpr std::size_t kLargestPlacementRecord = 256;

// window.json in the settings folder; nullopt when there is none or its
// lookup fails.
std::optional<std::filesystem::path> KeptPlacementFile();

// Nullopt for a missing, refused (anything but a regular file of the user's
// own, a link, larger than a record) or malformed record.
std::optional<KeptPlacement> ReadKeptPlacementFile(const std::filesystem::path& file);

// Replaces the record whole (a new temporary renamed over it), so that a
// kill leaves the old record or the new one. False when it could not.
bool WriteKeptPlacementFile(const std::filesystem::path& file, const KeptPlacement& kept);

}  // namespace skyquill::host
