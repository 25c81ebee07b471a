/*
 * Copies text while escaping what a terminal could act on or could not decode. Each step of the
 * loop takes one byte or one whole UTF-8 sequence, and sequenceLength() decides which bytes belong
 * together. Backslashes are doubled so that an escape cannot be confused with text that looked
 * like one.
 */
#include "printable_text.h"

#include <cstdio>

namespace skyquill::platform {
namespace {

void appendEscaped(std::string& out, const char* format, unsigned value) {
  char escaped[12];
  std::snprintf(escaped, sizeof escaped, format, value);
  out += escaped;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the second byte's range
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // Lower second bytes would be overlong forms of shorter sequences; the same goes for 0xf0
    // below.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    // Stops at U+10FFFF, the last code point.
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7f) {
      appendEscaped(out, "\\x%02X", byte);
      ++at;
    } else if (byte == '\\') {
      out += "\\\\";
      ++at;
    } else if (byte < 0x80) {
      out += text[at++];
    } else if (const std::size_t length = sequenceLength(text, at); length == 0) {
      // Only the lead byte is escaped and the next is judged afresh: E2 82 41 becomes \xE2\x82A.
      appendEscaped(out, "\\x%02X", byte);
      ++at;
    } else if (byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
      appendEscaped(out, "\\u{%02X}", static_cast<unsigned char>(text[at + 1]));  // C1: U+0080 to U+009F
      at += 2;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace skyquill::platform
