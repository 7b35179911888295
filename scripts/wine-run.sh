#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh prefix copied from the template, so no run
# can see what another left behind. Used by ctest as the cross-compiling emulator.
# KESTROVE_WINEARCH=win64 runs it in a 64-bit prefix instead of a 32-bit one.
#   wine-run.sh program.exe [args...]        runs the program
#   wine-run.sh --script script.sh [args...] runs a bash script with WINEPREFIX set, for
#                                            scenarios that need several Wine commands
# A GoogleTest listing (--gtest_list_tests) comes out with Unix line ends.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
"$KESTROVE_ROOT/scripts/wine-template.sh" >&2 || exit 1
ensure_display || exit 1

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/kestrove-wine.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  [ -n "${KESTROVE_XVFB_PID:-}" ] && kill "$KESTROVE_XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
cp -a "$KESTROVE_WINE_TEMPLATE/." "$WINEPREFIX/"
# A run meant for one Windows must never pass on the other.
grep -qx "#arch=$WINEARCH" "$WINEPREFIX/system.reg" ||
  { echo "wine-run: $KESTROVE_WINE_TEMPLATE is not a $WINEARCH prefix" >&2; exit 1; }
# A persistent server, booted with its output away from ours, keeps services from holding
# the caller's pipes open.
wineserver -p
wineboot </dev/null >/dev/null 2>&1
if [ "${1:-}" = "--script" ]; then
  shift
  bash "$@"
elif [[ " $* " == *" --gtest_list_tests "* ]]; then
  # CMake's test discovery reads this listing line by line and would take the CR of each
  # Windows line end as part of a test's name. Through a file, not a pipe: a service that
  # the run starts must not hold our output open.
  listing="$WINEPREFIX/.kestrove-listing"
  wine "$@" >"$listing"
  status=$?
  tr -d '\r' <"$listing"
  exit $status
else
  wine "$@"
fi
