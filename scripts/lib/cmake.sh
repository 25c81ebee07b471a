# Configures a build tree when it is new or its cmake arguments changed.
# shellcheck shell=bash

# configure BUILD_DIR CMAKE_ARGS...: runs cmake -S <source> -B BUILD_DIR
# CMAKE_ARGS... unless BUILD_DIR was last configured with exactly these
# arguments (kept in BUILD_DIR/.skyquill-configure-args). A changed tree is
# configured afresh: cmake keeps a cached toolchain or option otherwise.
configure() {
  local build_dir=$1; shift
  local stamp="$build_dir/.skyquill-configure-args" wanted
  wanted=$(printf '%s\n' "$@")
  if [[ -f "$build_dir/CMakeCache.txt" && -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then
    return 0
  fi
  local fresh=()
  [[ -f "$build_dir/CMakeCache.txt" ]] && fresh=(--fresh)
  cmake "${fresh[@]}" -S "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)" -B "$build_dir" "$@" || return
  printf '%s\n' "$wanted" >"$stamp"
}

# configure_windows_program BUILD_DIR SDK_PREFIX: the cross build of the whole
# program against the Windows Qt SDK (Release, no tests), as staged and shipped.
configure_windows_program() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  configure "$1" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$2" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSKYQUILL_WITH_QT=ON -DBUILD_TESTING=OFF
}
