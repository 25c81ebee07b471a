// Where the program keeps its files for the user: the one lookup that the
// settings store, both hosts and the engine share.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skyquill::platform {

// The lookup itself failed (Windows: the known-folder lookup or the
// executable's path). The message names the failing call and its code in
// hexadecimal.
class SettingsFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder of the settings file and the window's record, made with its
// missing parents when missing (a failure shows when a file cannot be
// written); none when this machine has no such folder. Throws
// SettingsFolderError when the lookup fails.
//  - Linux: $XDG_CONFIG_HOME when it is an absolute path, else .config in the
//    home folder, then the program's file name without its extension.
//  - Windows: findWindowsSettingsFolder().
std::optional<std::filesystem::path> settingsFolder();

#ifdef _WIN32
// The roaming application-data folder, then the company folder (left out
// when the executable's version record has no company) and the product
// folder (the executable's file name without its extension when the record
// has no product). Created with its parents when missing and at most 260
// characters long. nullopt when the system has no roaming folder. Throws
// SettingsFolderError when the known-folder lookup fails with E_FAIL or
// E_INVALIDARG, or when the executable's path cannot be read.
std::optional<std::wstring> findWindowsSettingsFolder();

// A version string made fit for a folder name: each of < > : " / \ | ? *
// becomes "_", then white space and then full stops are removed from the
// end, then at most 255 characters are kept. nullopt when nothing is left,
// which counts as a missing string.
std::optional<std::wstring> sanitiseVersionString(std::wstring_view value);
#else
// The user's home folder: $HOME when it is an absolute path, else the one in
// the password database (without $HOME a path of Qt's would be the root
// folder); none when neither names one.
std::optional<std::filesystem::path> homeFolder();
#endif

}  // namespace skyquill::platform
