// The graphics driver's (Mesa's) disk cache of compiled shaders, below the
// user's cache folder. Mesa writes it through files mapped into memory: on a
// full disk such a write kills the process (SIGBUS) at every OpenGL start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace skyquill::platform {

// Less free space than this on the cache's disk turns the cache off.
inline constexpr std::uint64_t kShaderCacheRoom = 64ull * 1024 * 1024;

// Where Mesa keeps the cache: $MESA_SHADER_CACHE_DIR, else
// $XDG_CACHE_HOME/mesa_shader_cache, else .cache/mesa_shader_cache in the
// home folder; none without any of them.
std::optional<std::filesystem::path> shaderCacheFolder();

// Turns the cache off for this process (MESA_SHADER_CACHE_DISABLE=true)
// when its disk has less than kShaderCacheRoom bytes free, and says so in
// one line. Call before the driver loads; a cache that the user turned off
// or on by name is left as it is. True when it turned it off.
bool keepShaderCacheOffWhenDiskIsShort();

}  // namespace skyquill::platform
