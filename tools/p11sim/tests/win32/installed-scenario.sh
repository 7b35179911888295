#!/usr/bin/env bash
# The simulator as the demo and the GUI scenarios use it: installed into the prefix's system
# directory by scripts/install-p11sim.sh, loaded from there by full path as the tool loads
# it, its configuration and state found beside it. Afterwards the state file is read from
# the Unix side, by a reader that shares no code with the module.
#   installed-scenario.sh <tarnp11v211.dll> <p11sim_win32_tests.exe>
# Runs inside a fresh prefix: start it through wine-run.sh --script.
set -uo pipefail
dll=$1 tests=$2
root=$(cd "$(dirname "$0")/../../../.." && pwd)
unset KESTROVE_P11SIM_CONFIG KESTROVE_P11SIM_STATE

bash "$root/scripts/install-p11sim.sh" --dll "$dll" --state label=Seeded "$WINEPREFIX" \
  slots=2,3 tokens=3 || exit 1
wine "$tests" --gtest_filter='*InstalledModule*' </dev/null
status=$?

state="$WINEPREFIX/drive_c/windows/system32/p11sim.state"
for line in 'label=Nimbo Token' 'user_pin=135790' 'init_count=1' 'init_slot=3'; do
  if grep -qx "$line" "$state" 2>/dev/null; then echo "ok: $line"; else
    echo "FAIL: no line '$line' in $state"; status=1; fi
done
exit $status
