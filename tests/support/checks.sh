# checks.sh -- what the shell tests share, sourced by each: a failed check is
# counted and the test goes on to the next, and the test ends with the summary
# line that run_test.sh --last-line waits for, so that a test cut short by a
# crash or a kill never passes.
#   . "$(dirname "$0")/../support/checks.sh"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# $scratch: a folder of the test's own, removed when the test ends.
make_scratch() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
}

# The summary, and the status: 1 when any check failed.
finish() {
  [ $failures -eq 0 ] && echo "all passed"
  exit $((failures > 0))
}
