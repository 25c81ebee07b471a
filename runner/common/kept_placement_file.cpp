#include "kept_placement_file.h"

#include <string>

#include "platform/own_files.h"
#include "platform/user_folders.h"

namespace skyquill::host {

std::optional<std::filesystem::path> KeptPlacementFile() {
  try {
    const std::optional<std::filesystem::path> folder = platform::settingsFolder();
    if (!folder) return std::nullopt;
    return *folder / "window.json";
  } catch (const platform::SettingsFolderError&) {
    return std::nullopt;
  }
}

std::optional<KeptPlacement> ReadKeptPlacementFile(const std::filesystem::path& file) {
  std::string text;
  if (platform::readOwnFile(file, text, {kLargestPlacementRecord}).outcome != platform::ReadOutcome::kRead)
    return std::nullopt;
  return ParseKeptPlacement(text);
}

bool WriteKeptPlacementFile(const std::filesystem::path& file, const KeptPlacement& kept) {
  // The folder may have gone since the start.
  if (!platform::makeOwnFolder(file.parent_path())) return false;
  // The record is the program's alone: an empty folder in its place goes.
  return platform::replaceOwnFile(file, FormatKeptPlacement(kept), {kLargestPlacementRecord, true, false, true})
      .written;
}

}  // namespace skyquill::host
