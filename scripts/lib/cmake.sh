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
