/*
 * Checks how a wide Windows command line is split into UTF-8 arguments, with the program name left
 * out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

TEST(ArgumentsFromCommandLine, PassesEveryArgumentAfterTheProgramNameAsUtf8) {
  struct Case {
    const char* name;
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"none", L"C:\\Apps\\skyquill.exe", {}},
      {"word, quoted blank and empty quoted",
       L"\"C:\\Program Files\\skyquill.exe\" KJFK \"two words\" \"\"",
       {"KJFK", "two words", ""}},
      {"beyond ASCII", L"skyquill.exe Z\u00fcrich", {"Z\xC3\xBCrich"}},
      // The high half of a surrogate pair with nothing after it.
      {"unpaired surrogate", L"skyquill.exe first \xD800 last", {"first", "", "last"}},
  };
  // Text that cannot be converted leaves an empty argument in its place, so the arguments around
  // it keep their positions: three go in and three come out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArgumentsFromCommandLine(c.commandLine), c.arguments);
  }
}

TEST(Utf8FromWide, NullGivesEmptyText) { EXPECT_EQ(Utf8FromWide(nullptr), ""); }

}  // namespace
