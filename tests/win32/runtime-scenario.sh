#!/usr/bin/env bash
# The check and the repair on a real Wine prefix: the runtime is seeded with the same script
# the demo uses, the test program runs the check (and, for the faulty seed, the repair) with
# the real registry, files and process list, and afterwards `wine reg query`, a reader that
# shares no code with the program, confirms what the repair wrote.
#   runtime-scenario.sh healthy|faulty <win32_tests.exe> <certd_tarn.exe>
# Runs inside a fresh prefix: start it through wine-run.sh --script.
set -uo pipefail
seed=$1 tests=$2 daemon=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

args=()
[ "$seed" = healthy ] && args=(--healthy)
bash "$root/scripts/demo-runtime.sh" "${args[@]}" "$daemon" || exit 1

KESTROVE_SEEDED=$seed wine "$tests" --gtest_filter='RealRuntime.*' </dev/null
status=$?
[ "$seed" = healthy ] && exit $status

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Prints the data of one value as `wine reg query` shows it.
query() {
  wine reg query "$1" /v "$2" </dev/null >"$out" 2>/dev/null || { echo "<missing>"; return; }
  tr -d '\r' <"$out" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
provider='HKLM\SOFTWARE\Microsoft\Cryptography\Defaults\Provider\Vaultmark NimboNG CSP for Bank of quelmont'
expect() {
  local what=$1 got=$2 want=$3
  if [ "${got,,}" = "${want,,}" ]; then echo "ok: $what"; else
    echo "FAIL: $what: got '$got', want '$want'"; status=1; fi
}
signature=$(bash "$root/scripts/csp-signature.sh")
expect "Image Path" "$(query "$provider" 'Image Path')" 'C:\windows\system32\tarnp11v211_s.dll'
expect "Signature" "$(query "$provider" Signature)" "$signature"
expect "Type" "$(query "$provider" Type)" '0x1'
expect "tarn_certd" "$(query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' tarn_certd)" \
  'C:\Program Files\tarn_corvane\certd_tarn.exe'
exit $status
