#!/usr/bin/env bash
# zemtool copied alone to a tools folder and run where a stranger's library
# of the same file name stands: it loads the library beside it or none, never
# the stranger's, and --library loads the one it names.
#   library_search_test.sh ZEMTOOL LIBRARY PLANTED EXAMPLE.json [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1
library=$2
planted=$3
example=$4
shift 4
emulator=("$@")

make_scratch
mkdir "$scratch/tools" "$scratch/work"
cp "$tool" "$scratch/tools/"
tool_name=$(basename "$tool")
run() { "${emulator[@]}" "$scratch/tools/$tool_name" "$@"; }
# Both under the file name the loader looks for (the soname, natively).
library_name=$(basename "$planted")
cp "$planted" "$scratch/work/$library_name"
marker=$scratch/work/planted-library-was-loaded
cd "$scratch/work"
run build "$example" -o x.zem || fail "build of the example"

# Alone: no library beside it, the stranger's in the current folder. Natively
# zemtool's last try is the soname, through the system's loader, which finds a
# zem installed on the machine (under /usr/local, say): then that one answers.
installed=
if [ ${#emulator[@]} -eq 0 ] && python3 -c 'import ctypes; ctypes.CDLL("libzem.so.1")' 2> /dev/null; then
  installed=yes
  echo "the system's loader finds an installed libzem.so.1: zemtool alone loads that one"
fi
run show x.zem > /dev/null 2> err
status=$?
[ ! -e "$marker" ] || fail "show loaded the library in the current folder"
if [ -z "$installed" ]; then
  [ $status -eq 1 ] || fail "show without a library beside it exits $status"
  grep -q "cannot be loaded" err || fail "show without a library says: $(cat err)"
fi
case ${#emulator[@]} in
  0) ;;
  # The path it looked at: the tools folder, as Windows names it.
  *) grep -q 'tools\\zem.dll cannot be loaded (error [0-9]*); zemtool loads the library beside it, never one from the current folder' err ||
       fail "show names where it looked: $(cat err)" ;;
esac
run diff --merged x.zem x.zem > /dev/null 2>&1
[ ! -e "$marker" ] || fail "diff --merged loaded the library in the current folder"

# With the library beside it, that one.
cp "$library" "$scratch/tools/$library_name"
run show x.zem > out 2> err || fail "show with the library beside it: $(cat err)"
grep -q "^entries at level 2: 3" out || fail "show with the library beside it printed: $(head -c 300 out)"
[ ! -e "$marker" ] || fail "show with a library beside it loaded the one in the current folder"

# Natively, an installed tree: bin/zemtool beside lib/libzem.so.1, nothing else.
if [ ${#emulator[@]} -eq 0 ]; then
  mkdir -p "$scratch/tree/bin" "$scratch/tree/lib"
  cp "$tool" "$scratch/tree/bin/"
  cp "$library" "$scratch/tree/lib/$library_name"
  "$scratch/tree/bin/$tool_name" show x.zem > out 2> err || fail "show from an installed tree: $(cat err)"
  grep -q "^entries at level 2: 3" out || fail "show from an installed tree printed: $(head -c 300 out)"
fi

# --library names the stranger's: loaded (so the checks above would see a
# load), and refused for its lack of the library's exports.
run show --library "$library_name" x.zem > /dev/null 2> err
status=$?
[ $status -eq 1 ] || fail "show --library with a stranger's library exits $status"
[ -e "$marker" ] || fail "show --library did not load the library it names"
grep -q "is no zem library: it lacks the library's exports" err || fail "show --library says: $(cat err)"

finish
