/*
 * Runs a table of raw version strings through sanitiseVersionString and compares each result with
 * the folder name expected, or with no name at all.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/user_folders.h"

namespace {

TEST(SanitiseVersionString, MakesTheStringFitForAFolderName) {
  struct Case {
    const char* name;
    std::wstring value;
    // std::nullopt where trimming leaves nothing; an engaged but empty string would not compare
    // equal to it.
    std::optional<std::wstring> folderName;
  };
  // The two long rows pin the limit: 256 characters lose one, 255 pass unchanged.
  const Case cases[] = {
      {"plain", L"Skyquill", L"Skyquill"},
      {"every forbidden character", L"a<b>c:d\"e/f\\g|h?i*j", L"a_b_c_d_e_f_g_h_i_j"},
      {"blanks at the end", L"Skyquill \t ", L"Skyquill"},
      {"full stops at the end", L"Skyquill Inc...", L"Skyquill Inc"},
      {"blank after a full stop", L"Skyquill. ", L"Skyquill"},
      // Blanks go first, then full stops: a blank before them stays.
      {"blank before a full stop", L"Skyquill .", L"Skyquill "},
      {"inner blanks and full stops", L" Sky.quill ", L" Sky.quill"},
      {"256 characters", std::wstring(256, L'x'), std::wstring(255, L'x')},
      {"255 characters", std::wstring(255, L'x'), std::wstring(255, L'x')},
      {"empty", L"", std::nullopt},
      {"only blanks", L"   ", std::nullopt},
      {"only full stops", L"...", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as EXPECT_EQ lets the loop carry on.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(skyquill::platform::sanitiseVersionString(c.value), c.folderName);
  }
}

}  // namespace
