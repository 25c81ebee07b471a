/*
 * Runs Utf8FromWide over a table of wide strings and compares the resulting bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "wide_text.h"

namespace {

TEST(Utf8FromWide, ConvertsValidTextAndGivesEmptyTextForTheRest) {
  struct Case {
    const char* name;
    const wchar_t* wide;
    std::string utf8;
  };
  // D83D DE00 is one code point, U+1F600, hence four bytes; a lone half empties the whole result,
  // the valid text around it included.
  const Case cases[] = {
      {"null", nullptr, ""},
      {"empty", L"", ""},
      {"ASCII with a blank", L"two words", "two words"},
      {"beyond ASCII", L"Z\u00fcrich \u2708", "Z\xC3\xBCrich \xE2\x9C\x88"},
      {"a pair of surrogates", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      // The high half of a surrogate pair with nothing after it.
      {"unpaired surrogate", L"first \xD800 last", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
  }
}

}  // namespace
