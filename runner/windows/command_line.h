#pragma once

#include <string>
#include <vector>

// The process's arguments after the program name, each as UTF-8.
std::vector<std::string> ArgumentsFromCommandLine();

// The same for a given command line (the program name comes first).
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

// Empty for a null input and for input that is not valid UTF-16.
std::string Utf8FromWide(const wchar_t* wide);
