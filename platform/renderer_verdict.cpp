/*
 * Keeps one fault text in a small file, bound to a key line so that a changed key makes it void.
 * Reading gives an empty string for a refused file, a missing line break or another key; writing
 * an empty fault deletes the file.
 */
#include "renderer_verdict.h"

#include "own_files.h"

namespace skyquill::platform {
namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // The last position is inclusive, hence the + 1: " ab " has first 1 and last 2, giving 2
  // characters.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::string readRendererVerdict(const std::filesystem::path& file, std::string_view key) {
  std::string bytes;
  if (readOwnFile(file, bytes, {kLargestRendererVerdict}).outcome != ReadOutcome::kRead) return {};
  const std::string_view text(bytes);
  const std::size_t keyEnd = text.find('\n');
  // Both keys are trimmed, so a CR before the line break does not matter.
  if (keyEnd == std::string_view::npos || trimmed(text.substr(0, keyEnd)) != trimmed(key)) return {};
  const std::string_view rest = text.substr(keyEnd + 1);
  return std::string(trimmed(rest.substr(0, rest.find('\n'))));
}

bool writeRendererVerdict(const std::filesystem::path& file, std::string_view key, std::string_view fault) {
  if (fault.empty()) return removeOwnFile(file);
  if (!makeOwnFolder(file.parent_path())) return false;
  const std::string verdict = std::string(key) + '\n' + std::string(fault) + '\n';
  // The cache folder is the program's: an empty folder at the name goes.
  return replaceOwnFile(file, verdict, {kLargestRendererVerdict, true, false, true}).written;
}

}  // namespace skyquill::platform
