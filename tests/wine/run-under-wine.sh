#!/usr/bin/env bash
# Runs a Windows test program under Wine, in the given prefix (one inside the build
# folder, never the user's ~/.wine) of the given kind, win32 or win64. The first
# run creates the prefix; parallel runs wait for it under a lock.
#   run-under-wine.sh PREFIX ARCH PROGRAM [ARGUMENTS...]
#   run-under-wine.sh PREFIX ARCH --stop        ends that prefix's wineserver
# The status is the program's, except that a program Wine reports crashed ends
# with status 125 whatever its own: Wine 8 can end a process that crashed after
# other threads ran with status 0. Standard input and output pass through
# untouched; standard error is passed on when the program ends, and read for
# Wine's report.
set -euo pipefail

prefix=$1
arch=$2
shift 2
export WINEPREFIX=$prefix
export WINEARCH=$arch
# Wine's messages off, but for the one that says a thread was ended by a stack
# overflow it could not report otherwise.
export WINEDEBUG=-all,err+virtual
# Mono and Gecko never installed; ZEM_WINEDLLOVERRIDES adds a test's own.
export WINEDLLOVERRIDES="mscoree,mshtml=${ZEM_WINEDLLOVERRIDES:+;$ZEM_WINEDLLOVERRIDES}"

if [ "${1:-}" = "--stop" ]; then
  wineserver -k 2>/dev/null || true
  exit 0
fi

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi

# "wine: Unhandled page fault on write access to 00592540 at address 656DB874
# (thread 0024), starting debugger...", "wine: Unhandled stack overflow at
# address ...", "Unhandled exception: page fault ..." (the debugger's), and the
# call of a function Wine does not implement, which raises an exception too;
# and the report of a test program's own filter (tests/support/crash_report.h).
crash_pattern='^crash: unhandled exception |^wine: Unhandled |starting debugger\.\.\.|^Unhandled exception: |^wine: Call from .* to unimplemented function|:err:virtual:virtual_setup_exception stack overflow'
# Standard error goes to a file, passed on when the program has ended: the
# wineserver a program starts keeps its standard error open, and a pipe there
# would hold this script, and with it its standard output, until the server
# ends (a pipeline of two Windows programs would wait for ever).
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
set +e
wine "$@" 2> "$errors"
status=$?
cat "$errors" >&2
# grep reads all of it: with -q it would stop at the first match, and the
# pipeline would then fail with tr's SIGPIPE instead of reporting the crash.
if tr -d '\r' < "$errors" | grep -E "$crash_pattern" >/dev/null; then
  echo "run-under-wine.sh: $1 crashed (its status was $status)" >&2
  exit 125
fi
exit "$status"
