#!/usr/bin/env bash
# The token initialisation's windows under Wine, against the token simulator in a fresh
# prefix: time from the Initialize click to the confirmation on screen, and from OK in the
# PIN dialog to the wait window painted. Optional argument: the number of runs (15).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh win32 Kestrove token_timer p11sim
export KESTROVE_P11SIM_INSTALL="$root/scripts/install-p11sim.sh"
export KESTROVE_P11SIM_DLL="$root/build/win32/tarnp11v211.dll"
bash scripts/wine-run.sh build/win32/token_timer.exe \
  "$(echo "Z:$root/build/win32/Kestrove.exe" | tr / '\\')" "${1:-15}"
