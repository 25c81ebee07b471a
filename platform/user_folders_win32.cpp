/*
 * Works out the settings folder from the roaming application-data folder and the names in the
 * executable's version record, and creates it when missing. Names from the record pass through
 * sanitiseVersionString() before they become parts of the path, and one that ends up empty counts
 * as absent. A failed lookup of the base folder or the executable throws, while an unreadable
 * version record just leads to the file name being used.
 */
#include "user_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cwctype>
#include <vector>

namespace skyquill::platform {
namespace {

constexpr size_t kMaxCreatablePathLength = 260;
constexpr size_t kMaxFolderNameLength = 255;
constexpr std::wstring_view kForbiddenCharacters = L"<>:\"/\\|?*";

// E_FAIL from the folder lookup reads "SHGetKnownFolderPath failed with 0x80004005".
std::string describeFailure(const char* call, unsigned long code) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s failed with 0x%08lX", call, code);
  return text;
}

// Has three results: the path, nullopt when the system has no such folder, and an exception for
// the two codes tested below.
std::optional<std::wstring> roamingAppDataFolder() {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
  // The caller frees the buffer whether the call succeeded or not.
  std::optional<std::wstring> folder;
  if (SUCCEEDED(result) && path != nullptr) {
    folder = path;
  }
  // Freed after the path is copied and before the throw, so no way out leaks it. A null pointer is
  // allowed.
  CoTaskMemFree(path);
  if (FAILED(result)) {
    if (result == E_FAIL || result == E_INVALIDARG) {
      throw SettingsFolderError(describeFailure("SHGetKnownFolderPath", static_cast<unsigned long>(result)));
    }
    return std::nullopt;
  }
  return folder;
}

std::wstring executablePath() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0) {
    throw SettingsFolderError(describeFailure("GetModuleFileNameW", GetLastError()));
  }
  return std::wstring(buffer, length);
}

struct VersionStrings {
  std::optional<std::wstring> company;
  std::optional<std::wstring> product;
};

std::optional<std::wstring> queryVersionString(const std::vector<BYTE>& record, std::wstring_view name) {
  // US English, code page 1252 first, then Unicode.
  for (const wchar_t* codePage : {L"04e4", L"04b0"}) {
    // The finished query looks like \StringFileInfo\040904e4\CompanyName.
    std::wstring query = L"\\StringFileInfo\\0409";
    query += codePage;
    query += L"\\";
    query += name;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(record.data(), query.c_str(), &value, &length) && value != nullptr) {
      const auto* text = static_cast<const wchar_t*>(value);
      // The length may or may not count the terminating zero.
      size_t size = 0;
      // Stops at the first zero but does not read past `length`, so a value without a terminator
      // is handled too.
      while (size < length && text[size] != L'\0') {
        ++size;
      }
      // The first code page that has the name wins, even if its text is empty; the second is not
      // asked then.
      return std::wstring(text, size);
    }
  }
  return std::nullopt;
}

VersionStrings readVersionStrings(const std::wstring& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) {
    return {};
  }
  std::vector<BYTE> record(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, record.data())) {
    return {};
  }
  VersionStrings strings;
  if (auto company = queryVersionString(record, L"CompanyName")) {
    strings.company = sanitiseVersionString(*company);
  }
  if (auto product = queryVersionString(record, L"ProductName")) {
    strings.product = sanitiseVersionString(*product);
  }
  return strings;
}

// Cuts at the last dot of the last path part: C:\Apps\quill.2.exe gives "quill.2". A name without
// a dot stays whole.
std::wstring fileNameWithoutExtension(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) {
    name.erase(dot);
  }
  return name;
}

// False for a missing path as well as for a file.
bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::optional<std::wstring> findWindowsSettingsFolder() {
  const std::optional<std::wstring> roaming = roamingAppDataFolder();
  if (!roaming) {
    return std::nullopt;
  }
  const std::wstring executable = executablePath();

  const VersionStrings strings = readVersionStrings(executable);
  // Falls back to the executable's name, so there is a product level even without a version
  // record.
  std::wstring subFolder = strings.product.value_or(fileNameWithoutExtension(executable));
  if (strings.company) {
    subFolder = *strings.company + L"\\" + subFolder;
  }

  std::wstring folder = *roaming;
  // Adds the separator only when the base lacks one, so that the path does not get two.
  if (!folder.empty() && folder.back() != L'\\') {
    folder += L'\\';
  }
  folder += subFolder;

  // Longer paths are used as they are; nothing is created for them.
  if (folder.size() <= kMaxCreatablePathLength && !isFolder(folder)) {
    // Creates the missing parents as well; a failure shows later, when the
    // file cannot be written.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  }
  // Returned even when the folder could not be created, so a path from here is no proof that the
  // folder exists.
  return folder;
}

std::optional<std::filesystem::path> settingsFolder() {
  std::optional<std::wstring> folder = findWindowsSettingsFolder();
  if (!folder) return std::nullopt;
  return std::filesystem::path(std::move(*folder));
}

// White space goes before full stops, so "A/B: 1. " turns into "A_B_ 1. ", then "A_B_ 1." and at
// last "A_B_ 1". A text of nothing but full stops gives nullopt.
std::optional<std::wstring> sanitiseVersionString(std::wstring_view value) {
  std::wstring text(value);
  for (wchar_t& character : text) {
    if (kForbiddenCharacters.find(character) != std::wstring_view::npos) {
      character = L'_';
    }
  }
  while (!text.empty() && std::iswspace(text.back())) {
    text.pop_back();
  }
  while (!text.empty() && text.back() == L'.') {
    text.pop_back();
  }
  if (text.size() > kMaxFolderNameLength) {
    text.resize(kMaxFolderNameLength);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
}

}  // namespace skyquill::platform
