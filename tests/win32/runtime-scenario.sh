#!/usr/bin/env bash
# The check and the repair on a real Wine prefix: the runtime is seeded with the same script
# the demo uses, the test program runs the check (and, for the faulty seed, the repair) with
# the real registry, files and process list, and afterwards `wine reg query`, a reader that
# shares no code with the program, confirms what the repair wrote. It reads the 32-bit view
# (/reg:32), the one the runtime and the program use; on a 64-bit prefix (HKLM\SOFTWARE\
# WOW6432Node there) it also reads the 64-bit view, where the repair must have written nothing.
#   runtime-scenario.sh healthy|faulty <win32_tests.exe> <certd_tarn.exe>
# Runs inside a fresh prefix, 32-bit or 64-bit: start it through wine-run.sh --script.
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
# query KEY NAME [VIEW]: the data of one value as `wine reg query` shows it in the 32-bit
# view, or in VIEW (/reg:64).
query() {
  wine reg query "$1" /v "$2" "${3:-/reg:32}" </dev/null >"$out" 2>/dev/null ||
    { echo "<missing>"; return; }
  tr -d '\r' <"$out" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
provider='HKLM\SOFTWARE\Microsoft\Cryptography\Defaults\Provider\Vaultmark NimboNG CSP for Bank of quelmont'
expect() {
  local what=$1 got=$2 want=$3
  if [ "${got,,}" = "${want,,}" ]; then echo "ok: $what"; else
    echo "FAIL: $what: got '$got', want '$want'"; status=1; fi
}
run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
program_files='C:\Program Files'
[ "$WINEARCH" = win64 ] && program_files='C:\Program Files (x86)'
signature=$(bash "$root/scripts/csp-signature.sh")
# The module as a 32-bit program names its system folder, SysWOW64 on a 64-bit Windows.
expect "Image Path" "$(query "$provider" 'Image Path')" 'C:\windows\system32\tarnp11v211_s.dll'
expect "Signature" "$(query "$provider" Signature)" "$signature"
expect "Type" "$(query "$provider" Type)" '0x1'
expect "tarn_certd" "$(query "$run_key" tarn_certd)" "$program_files\tarn_corvane\certd_tarn.exe"
if [ "$WINEARCH" = win64 ]; then
  for value in "$provider|Image Path" "$provider|Signature" "$provider|Type" "$run_key|tarn_certd"; do
    expect "64-bit view: no ${value#*|}" "$(query "${value%|*}" "${value#*|}" /reg:64)" '<missing>'
  done
fi
exit $status
