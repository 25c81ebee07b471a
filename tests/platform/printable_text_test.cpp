// Text from a file on its way to a console or a message.
#include <gtest/gtest.h>

#include "platform/printable_text.h"

namespace skyquill::platform {
namespace {

TEST(PrintableText, EscapesEveryControlAndBadByteAndKeepsTheRest) {
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  // ED A0 80 encodes a surrogate and E2 82 stops short, so both are escaped byte by byte, while
  // "(" after the stray C3 survives.
  const Case cases[] = {
      {"plain text", "no Direct3D 11 device", "no Direct3D 11 device"},
      {"letters beyond ASCII", "Gr\xC3\xBC\xC3\x9F \xE2\x80\x94 \xF0\x9F\x9B\xAB",
       "Gr\xC3\xBC\xC3\x9F \xE2\x80\x94 \xF0\x9F\x9B\xAB"},
      {"bell, escape sequence, line break", "a\a\x1B]0;owned\x07\x1B[2Jb\r\nc",
       "a\\x07\\x1B]0;owned\\x07\\x1B[2Jb\\x0D\\x0Ac"},
      {"delete and NUL", std::string("x\x7F\0y", 4), "x\\x7F\\x00y"},
      {"C1 controls (CSI)",
       "\xC2\x9B"
       "31m",
       "\\u{9B}31m"},
      {"bytes that are not UTF-8", "\xFF\xC3(\xED\xA0\x80\xE2\x82", "\\xFF\\xC3(\\xED\\xA0\\x80\\xE2\\x82"},
      {"a backslash stays readable", "C:\\Windows\\x41", "C:\\\\Windows\\\\x41"},
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.text), c.printed) << c.what;
}

}  // namespace
}  // namespace skyquill::platform
