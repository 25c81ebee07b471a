#include "wide_text.h"

#include <windows.h>

#include <cwchar>

std::string Utf8FromWide(const wchar_t* wide) {
  if (wide == nullptr) {
    return {};
  }
  // WC_ERR_INVALID_CHARS rejects an unpaired surrogate instead of writing a
  // replacement character, so such a text becomes empty.
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
  const int length = size - 1;  // the size counts the terminating zero
  if (size == 0 || length == 0) {
    return {};
  }
  std::string text(static_cast<size_t>(length), '\0');
  const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, static_cast<int>(std::wcslen(wide)),
                                            text.data(), length, nullptr, nullptr);
  if (converted == 0) {
    return {};
  }
  return text;
}
