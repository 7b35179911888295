# The harness the shell scenarios share, sourced after their arguments are read: a scratch
# folder `work` removed on exit, and checks that print one line each and count what failed.
# A scenario ends with `[ $failures = 0 ]`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok:   $*"; }
# expect WHAT GOT WANT
expect() { if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: got '$2', want '$3'"; fi; }
