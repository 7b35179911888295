#!/usr/bin/env bash
# Seeds the Wine prefix in $WINEPREFIX with a demo USBKey runtime, so the demo has something
# to check and repair. By default two things are wrong: the CSP's "Signature" value holds
# the wrong bytes and the certificate daemon is not running; Repair fixes both. --healthy
# seeds the runtime as a good install leaves it, daemon running.
#
#   demo-runtime.sh [--healthy] path/to/certd_tarn.exe
#
# Re-running it re-seeds the same state: a running stand-in daemon is ended first, values
# are rewritten, missing files are created. Files already in the system directory are left
# alone (msvcp60.dll may be Wine's own, tarnp11v211.dll may be a real module).
#
# The runtime and the tool are 32-bit, so the runtime is laid out as its 32-bit installer
# leaves it, in the views a 32-bit program sees. Every registry value is written and read in
# the 32-bit view (reg's /reg:32): on a 64-bit prefix that is HKLM\SOFTWARE\WOW6432Node; the
# system files go into the folder a 32-bit program is shown as its system directory
# (C:\windows\syswow64 there), and the runtime folder below the 32-bit view's
# "ProgramFilesDir" ("Program Files (x86)" there). On a 32-bit prefix these are simply
# HKLM\SOFTWARE, system32 and "Program Files".
#
# Every wine call reads from and writes to files or /dev/null, never a pipe: the server and
# services a call starts inherit its output and would hold a caller's pipe open.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

healthy=0
if [ "${1:-}" = "--healthy" ]; then healthy=1; shift; fi
daemon_exe=${1:?usage: demo-runtime.sh [--healthy] path/to/certd_tarn.exe}
[ -f "$daemon_exe" ] || { echo "no such file: $daemon_exe" >&2; exit 2; }
: "${WINEPREFIX:?set WINEPREFIX to the prefix to seed}"
# The prefix says which Windows it is; wine refuses a WINEARCH that differs from it.
WINEARCH=$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg" 2>/dev/null)
case $WINEARCH in
  win32) system_folder='C:\windows\system32' ;;
  win64) system_folder='C:\windows\syswow64' ;;
  *) echo "$WINEPREFIX is not a Wine prefix" >&2; exit 2 ;;
esac
export WINEPREFIX WINEARCH

# The signature the program expects, and the wrong one.
good_signature=$(bash "$(dirname "$0")/csp-signature.sh")
bad_signature=00000000000000000000000000000000
provider='HKLM\SOFTWARE\Microsoft\Cryptography\Defaults\Provider\Vaultmark NimboNG CSP for Bank of quelmont'
run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'

out=$(mktemp)
trap 'rm -f "$out"' EXIT

quiet_wine() { wine "$@" </dev/null >/dev/null 2>&1; }
reg_add() { quiet_wine reg add "$@" /f /reg:32 || { echo "reg add $1 failed" >&2; return 1; }; }

# C:\some\path -> the Unix path in this prefix, through its drive link.
unix_path() {
  local drive=${1%%:*} rest=${1#*:}
  printf '%s/dosdevices/%s:%s' "$WINEPREFIX" "${drive,,}" "${rest//\\//}"
}

# Creates a small placeholder unless something is already there.
place() {
  [ -e "$1" ] || printf '; demo placeholder for Kestrove\r\n' > "$1"
}

# End every stand-in daemon of this prefix; taskkill answers 128 once none is left.
for _ in 1 2 3 4 5; do quiet_wine taskkill /f /im certd_tarn.exe || break; done

wine reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /reg:32 \
  </dev/null >"$out" 2>/dev/null
program_files=$(tr -d '\r' <"$out" | sed -n 's/^ *ProgramFilesDir *REG_SZ *//p')
[ -n "$program_files" ] || { echo "ProgramFilesDir not found in $WINEPREFIX" >&2; exit 1; }
runtime_dir="$program_files\\tarn_corvane"
daemon="$runtime_dir\\certd_tarn.exe"

system_dir=$(unix_path "$system_folder")
for name in tarncsp_1028.lng tarncsp_1033.lng tarncsp_2052.lng tarnp11v211.sig \
            tarnp11v211.dll tarnp11v211_s.sig tarnp11v211_s.dll msvcp60.dll; do
  place "$system_dir/$name"
done

runtime_unix=$(unix_path "$runtime_dir")
mkdir -p "$runtime_unix"
for name in tarncertd_1028.lng tarncertd_1033.lng tarncertd_2052.lng tarnp11v211_s.reg; do
  place "$runtime_unix/$name"
done
# Always the freshly built daemon; replaced by rename so a stale mapping is never written.
cp -f "$daemon_exe" "$runtime_unix/certd_tarn.exe.new"
mv -f "$runtime_unix/certd_tarn.exe.new" "$runtime_unix/certd_tarn.exe"

signature=$bad_signature
[ $healthy = 1 ] && signature=$good_signature
# The module as the 32-bit installer names it: in the folder a 32-bit program is shown as its
# system directory, system32 on either Windows.
reg_add "$provider" /v "Image Path" /t REG_SZ /d 'C:\windows\system32\tarnp11v211_s.dll'
reg_add "$provider" /v Signature /t REG_BINARY /d "$signature"
reg_add "$provider" /v Type /t REG_DWORD /d 1
reg_add "$run_key" /v tarn_certd /t REG_SZ /d "$daemon"

if [ $healthy = 1 ]; then
  # start.exe returns once the process exists, so the daemon is listed when we return.
  quiet_wine start "$daemon" || { echo "could not start $daemon" >&2; exit 1; }
  echo "demo runtime seeded healthy in $WINEPREFIX (daemon running)"
else
  echo "demo runtime seeded in $WINEPREFIX: wrong CSP signature, daemon not running"
fi
echo "  ($WINEARCH prefix: 32-bit registry view, files in $system_folder and $runtime_dir)"
