/*
 * Finds the driver's shader cache folder from the environment or the home folder, measures the
 * free space on its disk, and sets an environment variable when that is short. The variable is
 * tested first, so any value already there ends the check.
 */
#include "shader_cache.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <iostream>

#include "printable_text.h"
#include "user_folders.h"

namespace skyquill::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absolutePath(const char* text) {
  if (text == nullptr || text[0] != '/') return std::nullopt;
  return fs::path(text);
}

}  // namespace

std::optional<fs::path> shaderCacheFolder() {
  if (auto folder = absolutePath(std::getenv("MESA_SHADER_CACHE_DIR"))) return folder;
  if (auto base = absolutePath(std::getenv("XDG_CACHE_HOME"))) return *base / "mesa_shader_cache";
  if (auto home = homeFolder()) return *home / ".cache" / "mesa_shader_cache";
  return std::nullopt;
}

bool keepShaderCacheOffWhenDiskIsShort() {
  if (std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr) return false;
  const std::optional<fs::path> folder = shaderCacheFolder();
  if (!folder) return false;
  // The cache may not be made yet: the disk is that of its nearest folder.
  fs::path existing = *folder;
  struct statvfs disk {};
  while (::statvfs(existing.c_str(), &disk) != 0) {
    // The root has no parent left to try, so the walk up ends here and the cache is left alone.
    if (!existing.has_relative_path()) return false;
    existing = existing.parent_path();
  }
  // Blocks open to ordinary users times the block size: 16384 blocks of 4096 bytes are exactly 64
  // MiB, which keeps the cache on.
  const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
  if (free >= kShaderCacheRoom) return false;
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  std::cerr << "Little free space where the graphics driver keeps its shaders (" << printableText(folder->string())
            << "): its shader cache is off for this run." << std::endl;
  return true;
}

}  // namespace skyquill::platform
