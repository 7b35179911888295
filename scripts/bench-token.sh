#!/usr/bin/env bash
# The token windows under Wine, against the token simulator, each timer in a fresh prefix:
#   token_timer: the Initialize click to the confirmation on screen, and OK in the PIN dialog
#     to the wait window painted;
#   token_information_timer: with two certificates on the token, the Token information item
#     to its dialog on screen with the list filled, against the About item to the About
#     dialog in the same run.
# Optional arguments: the number of runs (15), and one timer's name to run only that one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-15}
timers=${2:-token_timer token_information_timer}
bash scripts/install-deps.sh
# shellcheck disable=SC2086 # the timers' names are words
bash scripts/build.sh win32 Kestrove p11sim $timers
export KESTROVE_P11SIM_INSTALL="$root/scripts/install-p11sim.sh"
export KESTROVE_P11SIM_DLL="$root/build/win32/tarnp11v211.dll"
for timer in $timers; do
  bash scripts/wine-run.sh "build/win32/$timer.exe" \
    "$(echo "Z:$root/build/win32/Kestrove.exe" | tr / '\\')" "$runs"
done
