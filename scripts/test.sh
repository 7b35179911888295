#!/usr/bin/env bash
# The whole test run: installs what is missing, builds the native, sanitizer, fuzzing and
# Windows trees, and runs every test: native unit tests (plain and sanitized), a short fuzzing
# run, Win32 tests and seeded-prefix scenarios under Wine, and the GUI end-to-end scenarios
# under Wine in Xvfb. Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh || exit 1

status=0
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
  echo "== $*"
  "$@" || status=1
}
# Runs ctest and adds its counts to the totals printed at the end.
run_ctest() {
  echo "== ctest $*"
  ctest "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" = 0 ] || status=1
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    status=1
  fi
}

run bash scripts/build.sh native
run_ctest --test-dir build/native --output-on-failure -j2

run bash scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest --test-dir build/asan --output-on-failure -j2

# The language-file reader under libFuzzer for a short, bounded time
# (KESTROVE_FUZZ_SECONDS, default 20).
echo "== bash scripts/fuzz.sh"
if bash scripts/fuzz.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  status=1
fi

run bash scripts/build.sh win32
run bash scripts/wine-template.sh
source scripts/wine-env.sh
ensure_display || status=1
run_ctest --test-dir build/win32 --output-on-failure -j2
[ -n "${KESTROVE_XVFB_PID:-}" ] && kill "$KESTROVE_XVFB_PID" 2>/dev/null

[ $status = 0 ] || echo "== FAILURES above"
echo "$passed passed, $failed failed"
exit $status
