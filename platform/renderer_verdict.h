// What a start learnt about the default renderer, kept in the cache folder
// for the starts after it: a line with the key of everything the verdict
// depends on, then a line with the fault that made the renderer unusable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace skyquill::platform {

// Larger than any verdict; a bigger file is none.
inline constexpr std::size_t kLargestRendererVerdict = 4096;

// The fault kept under `key`, or empty when there is none (no file, one of
// another key, or anything the file module refuses). It is the file's text:
// print it through printableText().
std::string readRendererVerdict(const std::filesystem::path& file, std::string_view key);

// Keeps the fault under the key, replacing whatever lies at the name (a
// link, a FIFO, an empty folder); an empty fault removes it. True when the
// file then says so.
bool writeRendererVerdict(const std::filesystem::path& file, std::string_view key, std::string_view fault);

}  // namespace skyquill::platform
