#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skyquill {

// The roaming application-data folder or the executable's path could not be
// found. The message names the failing call and its code in hexadecimal.
class SettingsFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder of the settings file: the roaming application-data folder, then
// the company folder (left out when the executable's version record has no
// company) and the product folder (the executable's file name without its
// extension when the record has no product). Created with its parents when
// missing and at most 260 characters long. nullopt when the system has no
// roaming folder. Throws SettingsFolderError when the known-folder lookup
// fails with E_FAIL or E_INVALIDARG, or when the executable's path cannot be
// read.
std::optional<std::wstring> findWindowsSettingsFolder();

// A version string made fit for a folder name: each of < > : " / \ | ? *
// becomes "_", then white space and then full stops are removed from the
// end, then at most 255 characters are kept. nullopt when nothing is left,
// which counts as a missing string.
std::optional<std::wstring> sanitiseVersionString(std::wstring_view value);

}  // namespace skyquill
