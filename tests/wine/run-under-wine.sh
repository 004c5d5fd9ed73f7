#!/usr/bin/env bash
# Runs a Windows test program under Wine, in the given prefix (one inside the build
# folder, never the user's ~/.wine) of the given kind, win32 or win64. The first
# run creates the prefix; parallel runs wait for it under a lock.
#   run-under-wine.sh PREFIX ARCH PROGRAM [ARGUMENTS...]
#   run-under-wine.sh PREFIX ARCH --stop        ends that prefix's wineserver
set -euo pipefail

prefix=$1
arch=$2
shift 2
export WINEPREFIX=$prefix
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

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

exec wine "$@"
