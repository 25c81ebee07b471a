# Wine for the test scripts: a fresh prefix, paths inside it, and the
# program started until its window shows and closed as the close box does.
# shellcheck shell=bash

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# wine_prefix PREFIX [DLL_OVERRIDES]: exports the prefix for everything
# started from here. Mono and Gecko are never wanted (their installers
# would ask for downloads); DLL_OVERRIDES adds to that.
wine_prefix() {
  export WINEPREFIX=$1
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=${2:+;$2}"
}

# wine_create_prefix [NAME=VALUE...]: a fresh prefix, with each NAME=VALUE in
# the user's environment inside it (Wine hands no QT_* variable on from Linux).
wine_create_prefix() {
  local setting
  "$wine" wineboot -i >/dev/null 2>&1
  for setting in "$@"; do
    "$wine" reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null 2>&1
  done
  "$wineserver" -w
}

# wine_keep_server: one Wine server for the rest of the run (registry changes
# reach the next start without a restart), its desktop process up before
# anything looks for windows.
wine_keep_server() {
  "$wineserver" -p
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1
}

wine_variable() { "$wine" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# find_window [SECONDS]: sets window to the program's visible main window.
# Searched again and again rather than with --sync, which gives up when a
# window of Wine's goes away while it looks.
find_window() {
  local deadline=$((SECONDS + ${1:-90}))
  window=
  while [[ -z "$window" ]] && ((SECONDS < deadline)); do
    window=$(xdotool search --onlyvisible --name '^skyquill$' 2>/dev/null | head -1) || window=
    [[ -n "$window" ]] || sleep 0.2
  done
  [[ -n "$window" ]]
}

# close_program: closes skyquill.exe (program_pid) and sets program_exit.
close_program() {
  # taskkill without /f sends WM_CLOSE, as the close box does.
  "$wine" taskkill /im skyquill.exe >/dev/null 2>&1 || true
  local status=0
  if timeout 60 tail --pid="$program_pid" -f /dev/null; then
    wait "$program_pid" || status=$?
  else
    # A program that hangs at its exit fails the check instead of the run.
    say "the program still runs a minute after the close: ending it"
    "$wineserver" -k
    wait "$program_pid" || true
    status=124
  fi
  program_exit=$status
}
