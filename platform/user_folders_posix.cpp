#include "user_folders.h"

#include "own_files.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace skyquill::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absolutePath(const char* text) {
  if (text == nullptr || text[0] != '/') return std::nullopt;
  return fs::path(text);
}

// The running program's file name without its extension.
std::string programName() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.stem().string();
}

}  // namespace

std::optional<fs::path> homeFolder() {
  if (auto fromEnvironment = absolutePath(std::getenv("HOME"))) return fromEnvironment;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr) return std::nullopt;
  return absolutePath(found->pw_dir);
}

std::optional<fs::path> settingsFolder() {
  // No company level here.
  std::optional<fs::path> base = absolutePath(std::getenv("XDG_CONFIG_HOME"));
  if (!base) {
    const std::optional<fs::path> home = homeFolder();
    if (!home) return std::nullopt;  // nowhere to keep settings: nothing is stored
    base = *home / ".config";
  }
  const std::string product = programName();
  if (product.empty()) return std::nullopt;
  const fs::path folder = *base / product;
  // Made on the first load even if nothing is ever written. When it can't be
  // made, the load reads no file and the first write reports the failure.
  makeOwnFolder(folder);
  return folder;
}

}  // namespace skyquill::platform
