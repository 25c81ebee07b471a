# Checks for the test scripts: say, check, and the closing count.
#   check_name=NAME   the prefix of every line (set before sourcing)
#   check_log=FILE    when set, a check's output goes there and is shown,
#                     indented, only when the check fails
# shellcheck shell=bash

passes=0
failures=0

say() { printf '== %s: %s\n' "$check_name" "$*"; }

check() {  # check DESCRIPTION COMMAND...
  local description=$1; shift
  local status=0
  if [[ -n ${check_log:-} ]]; then
    "$@" >"$check_log" 2>&1 || status=$?
  else
    "$@" || status=$?
  fi
  if ((status == 0)); then
    passes=$((passes + 1)); say "ok: $description"
  else
    failures=$((failures + 1)); say "FAILED: $description"
    [[ -z ${check_log:-} ]] || sed 's/^/      /' "$check_log"
  fi
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# checks_done [NOTE]: the closing line; fails when a check failed.
checks_done() {
  say "$passes passed, $failures failed${1:+; $1}"
  ((failures == 0))
}
