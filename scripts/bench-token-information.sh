#!/usr/bin/env bash
# Token information under Wine, against the token simulator holding two certificates in a
# fresh prefix: time from the menu item to its dialog on screen with the list filled, against
# the About item to the About dialog in the same run. Optional argument: the number of runs
# (15).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh win32 Kestrove token_information_timer p11sim
export KESTROVE_P11SIM_INSTALL="$root/scripts/install-p11sim.sh"
export KESTROVE_P11SIM_DLL="$root/build/win32/tarnp11v211.dll"
bash scripts/wine-run.sh build/win32/token_information_timer.exe \
  "$(echo "Z:$root/build/win32/Kestrove.exe" | tr / '\\')" "${1:-15}"
