/*
 * Checks the resources built into the program by reading its file, without starting it. The
 * fixture maps the file for each of its tests and hands a resource out as a copy of its bytes,
 * which the icon and manifest tests then parse or search. The version record and the program type
 * are read through Windows functions that take the path instead of the mapping.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The built skyquill.exe, as a path the test program can open.
const wchar_t kProgramPath[] = SKYQUILL_PROGRAM_PATH;

#pragma pack(push, 2)
// Laid out as in the file, hence the packing to 2 bytes. An entry takes 14 bytes and starts at
// offset 6 of the header; default alignment would pad it to 16 and move it to offset 8, and fields
// would be read from the wrong places.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colorCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInResource;
  WORD id;
};
struct IconGroupHeader {
  WORD reserved;
  WORD type;  // 1 for icons
  WORD count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

// The program's file mapped for reading its resources, never run.
class ProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = LoadLibraryExW(kProgramPath, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program_, nullptr) << "cannot open " << testing::PrintToString(std::wstring(kProgramPath));
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, when there is nothing to free.
    if (program_ != nullptr) {
      FreeLibrary(program_);
    }
  }

  // An empty result means the resource was not found. The bytes are copied, so they do not depend
  // on the mapping afterwards.
  std::string Resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(program_, name, type);
    if (found == nullptr) {
      return {};
    }
    const void* data = LockResource(LoadResource(program_, found));
    return std::string(static_cast<const char*>(data), SizeofResource(program_, found));
  }

  HMODULE program_ = nullptr;
};

TEST_F(ProgramResourcesTest, IconGroup101HoldsOne48PixelImageOf32Bits) {
  const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
  // Guards the cast below: fewer than 20 bytes would not hold a header with one entry.
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
  EXPECT_EQ(header->type, 1);
  ASSERT_EQ(header->count, 1);
  const IconGroupEntry& entry = header->entries[0];
  EXPECT_EQ(entry.width, 48);
  EXPECT_EQ(entry.height, 48);
  EXPECT_EQ(entry.bitCount, 32);

  // The group only describes the image; the entry's id names the RT_ICON resource that holds it.
  const std::string image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
  EXPECT_EQ(image.size(), entry.bytesInResource);
  // Windows must also be able to decode the image. TRUE asks for an icon rather than a cursor, and
  // the const_cast is there because the parameter is not const.
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                        static_cast<DWORD>(image.size()), TRUE, 0x00030000, 48, 48, LR_DEFAULTCOLOR);
  EXPECT_NE(icon, nullptr);
  DestroyIcon(icon);
}

TEST_F(ProgramResourcesTest, ManifestAsksForInvokerLevelPerMonitorV2AndWindows7To10) {
  const std::string manifest = Resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
  ASSERT_FALSE(manifest.empty());
  const char* expectedParts[] = {
      R"(level="asInvoker")",
      R"(uiAccess="false")",
      ">PerMonitorV2<",
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
  };
  for (const char* part : expectedParts) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

TEST_F(ProgramResourcesTest, VersionRecordNamesTheProgramInUsEnglish) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(kProgramPath, &handle);
  ASSERT_NE(size, 0u);
  std::vector<BYTE> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(kProgramPath, 0, size, record.data()));

  struct Expected {
    const wchar_t* key;
    const wchar_t* value;
  };
  const Expected strings[] = {
      {L"ProductName", L"skyquill"},          {L"FileDescription", L"skyquill"}, {L"InternalName", L"skyquill"},
      {L"OriginalFilename", L"skyquill.exe"}, {L"FileVersion", L"1.0.0+1"},      {L"ProductVersion", L"1.0.0+1"},
      {L"CompanyName", L"Skyquill"},
  };
  for (const Expected& expected : strings) {
    // US English, code page 1252.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + expected.key;
    void* value = nullptr;
    UINT length = 0;
    // On success value points into record, so the vector must outlive the comparison.
    ASSERT_TRUE(VerQueryValueW(record.data(), query.c_str(), &value, &length))
        << testing::PrintToString(std::wstring(expected.key));
    EXPECT_STREQ(static_cast<const wchar_t*>(value), expected.value);
  }

  void* fixedData = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", &fixedData, &fixedLength));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedData);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);  // .0.1
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(ProgramFile, IsAWindowsGuiProgram) {
  // High word: the Windows version a GUI program needs; zero for a console one.
  const DWORD_PTR type = SHGetFileInfoW(kProgramPath, 0, nullptr, 0, SHGFI_EXETYPE);
  EXPECT_EQ(LOWORD(type), IMAGE_NT_SIGNATURE & 0xFFFF);  // "PE"
  EXPECT_NE(HIWORD(type), 0);
}

}  // namespace
