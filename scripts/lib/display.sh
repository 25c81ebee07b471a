# Runs the calling script again on a virtual X display of its own.
# shellcheck shell=bash

# run_on_display WIDTHxHEIGHT SCRIPT ARGS...: execs SCRIPT ARGS under
# xvfb-run unless already on that display; returns when it is.
run_on_display() {
  local screen=$1; shift
  [[ ${SKYQUILL_INSIDE_DISPLAY:-} == 1 ]] && return 0
  exec xvfb-run -a -s "-screen 0 ${screen}x24" env SKYQUILL_INSIDE_DISPLAY=1 "$@"
}
