#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/user_folders.h"

namespace {

// The folders that this program's version record leads to (see the CMake
// file), relative to the roaming application-data folder.
const std::wstring kExpectedSubFolder = EXPECTED_SUB_FOLDER;

std::wstring RoamingAppData() {
  PWSTR path = nullptr;
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path), S_OK);
  std::wstring folder = path != nullptr ? path : L"";
  CoTaskMemFree(path);
  return folder;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Removes the expected folders, innermost first, so that the lookup has to
// create them.
void RemoveExpectedFolders(const std::wstring& roaming) {
  std::wstring relative = kExpectedSubFolder;
  while (!relative.empty()) {
    RemoveDirectoryW((roaming + L"\\" + relative).c_str());
    const size_t separator = relative.rfind(L'\\');
    relative.erase(separator == std::wstring::npos ? 0 : separator);
  }
}

TEST(FindWindowsSettingsFolder, FolderIsBelowRoamingAppDataAfterTheVersionRecordAndIsCreated) {
  const std::wstring roaming = RoamingAppData();
  ASSERT_FALSE(roaming.empty());
  RemoveExpectedFolders(roaming);
  const std::wstring expected = roaming + L"\\" + kExpectedSubFolder;
  ASSERT_FALSE(IsFolder(expected));

  const std::optional<std::wstring> folder = skyquill::platform::findWindowsSettingsFolder();

  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, expected);
  EXPECT_TRUE(IsFolder(expected));

  // Found again as it is.
  EXPECT_EQ(skyquill::platform::findWindowsSettingsFolder(), folder);
}

}  // namespace
