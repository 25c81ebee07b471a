#include <optional>
#include <vector>

#include "win32_window.h"
#include "window_test_support.h"

namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

struct AttributeCall {
  HWND hwnd;
  DWORD attribute;
  BOOL value;
  DWORD size;
};

std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI RecordAttribute(HWND hwnd, DWORD attribute, LPCVOID data, DWORD size) {
  // The BOOL is copied here because the caller's buffer need not outlive the call.
  attributeCalls.push_back({hwnd, attribute, *static_cast<const BOOL*>(data), size});
  return S_OK;
}

std::optional<DWORD> ReadLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  // A missing value and one that is not a DWORD both give nullopt, since the flag refuses other
  // types.
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// Passing nullopt deletes the value, which is a different state from 0: no setting at all rather
// than dark apps. The key is created when absent. A failed ASSERT leaves only this helper, not the
// calling case.
void WriteLightTheme(std::optional<DWORD> value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (value) {
    EXPECT_EQ(
        RegSetValueExW(key, kLightThemeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof(DWORD)),
        ERROR_SUCCESS);
  } else {
    // The result is ignored, as the value may already be absent.
    RegDeleteValueW(key, kLightThemeValue);
  }
  RegCloseKey(key);
}

// Puts the user's setting back and the system's DwmSetWindowAttribute in
// place after each case.
class TitleBarThemeTest : public FakeEngineTest {
 protected:
  void SetUp() override {
    FakeEngineTest::SetUp();
    savedSetting_ = ReadLightTheme();
    attributeCalls.clear();
    win32_seams::setWindowAttribute = RecordAttribute;
  }

  void TearDown() override {
    win32_seams::setWindowAttribute = savedSetWindowAttribute_;
    WriteLightTheme(savedSetting_);
    FakeEngineTest::TearDown();
  }

  std::optional<DWORD> savedSetting_;
  // Initialised when the fixture is constructed, before SetUp installs RecordAttribute, so it
  // holds the earlier pointer.
  win32_seams::SetWindowAttributeFunction savedSetWindowAttribute_ = win32_seams::setWindowAttribute;
};

TEST_F(TitleBarThemeTest, NewWindowFollowsTheUsersAppTheme) {
  struct Case {
    const char* name;
    std::optional<DWORD> appsUseLightTheme;
    std::optional<BOOL> darkMode;  // nullopt: the attribute is not set
  };
  const Case cases[] = {
      {"dark apps", 0, TRUE},
      {"light apps", 1, FALSE},
      {"no setting", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLightTheme(c.appsUseLightTheme);
    attributeCalls.clear();

    Win32Window window;
    ASSERT_TRUE(window.Create(L"theme", {10, 10}, {320, 240}));

    if (!c.darkMode) {
      EXPECT_TRUE(attributeCalls.empty());
      continue;
    }
    ASSERT_EQ(attributeCalls.size(), 1u);
    EXPECT_EQ(attributeCalls[0].hwnd, window.GetHandle());
    EXPECT_EQ(attributeCalls[0].attribute, 20u);  // DWMWA_USE_IMMERSIVE_DARK_MODE
    EXPECT_EQ(attributeCalls[0].value, *c.darkMode);
    EXPECT_EQ(attributeCalls[0].size, sizeof(BOOL));
  }
}

TEST_F(TitleBarThemeTest, ColorizationChangeAppliesTheChangedSetting) {
  WriteLightTheme(0);
  Win32Window window;
  ASSERT_TRUE(window.Create(L"theme", {10, 10}, {320, 240}));
  // Drops the call made on creation under setting 0, so the one counted below comes from the
  // message.
  attributeCalls.clear();

  WriteLightTheme(1);
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);

  ASSERT_EQ(attributeCalls.size(), 1u);
  EXPECT_EQ(attributeCalls[0].attribute, 20u);
  EXPECT_EQ(attributeCalls[0].value, FALSE);
}

// Switching between light and dark mode broadcasts this setting change; other
// setting changes leave the title bar alone.
TEST_F(TitleBarThemeTest, ImmersiveColorSetChangeAppliesTheChangedSetting) {
  WriteLightTheme(0);
  Win32Window window;
  ASSERT_TRUE(window.Create(L"theme", {10, 10}, {320, 240}));
  attributeCalls.clear();

  WriteLightTheme(1);
  SendMessageW(window.GetHandle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
  SendMessageW(window.GetHandle(), WM_SETTINGCHANGE, 0, 0);
  EXPECT_TRUE(attributeCalls.empty());
  SendMessageW(window.GetHandle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));

  ASSERT_EQ(attributeCalls.size(), 1u);
  EXPECT_EQ(attributeCalls[0].attribute, 20u);
  EXPECT_EQ(attributeCalls[0].value, FALSE);
}

}  // namespace
