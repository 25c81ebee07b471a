#pragma once

#include <string>

// Empty for a null input and for input that is not valid UTF-16.
std::string Utf8FromWide(const wchar_t* wide);
