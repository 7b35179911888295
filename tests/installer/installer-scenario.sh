#!/usr/bin/env bash
# Kestrove-setup.exe on a Wine prefix with a (faulty) runtime seeded: a silent install puts the
# programs and lang\ under Program Files\Kestrove, a Start menu shortcut and the uninstall
# entry in place; the installed Kestrove.exe starts and shows its check, and so does the
# installed kestrove-check.exe; a silent uninstall leaves nothing of ours behind. The runtime's
# own registry values are read before, in between and after: the installer never writes them.
# Prints the installer's size and the time of the silent install. With KESTROVE_VERIFY_CA set,
# every installed program, the uninstaller too, must carry a signature that
# `osslsigncode verify` accepts against that CA.
# The setup is a 32-bit program: on a 64-bit prefix it installs under "Program Files (x86)"
# and its uninstall entry goes to the 32-bit view of the registry (HKLM\SOFTWARE\WOW6432Node),
# where Windows lists 32-bit programs. Every registry read here says its view: the 32-bit one
# (/reg:32), and on a 64-bit prefix also the 64-bit one (/reg:64), which must stay without it.
#   installer-scenario.sh <Kestrove-setup.exe> <installed_probe.exe> <certd_tarn.exe>
#                         <Kestrove.exe> <kestrove-check.exe> <lang folder>
# Runs inside a fresh prefix, 32-bit or 64-bit: start it through wine-run.sh --script.
set -uo pipefail
setup=$1 probe=$2 daemon=$3 program=$4 check=$5 lang=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
# Wine would otherwise turn the Start menu shortcut into a launcher in the Linux desktop.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
source "$root/tests/scenario-checks.sh"

bash "$root/scripts/demo-runtime.sh" "$daemon" >/dev/null || fail "seeding the runtime"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrove'
# The runtime's registry as the installer must leave it, whole keys with every value.
runtime_registry() {
  local key
  for key in 'HKLM\SOFTWARE\Microsoft\Cryptography\Defaults\Provider\Vaultmark NimboNG CSP for Bank of quelmont' \
    'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' 'HKLM\Software\Vaultmark'; do
    echo "== $key"
    wine reg query "$key" /s /reg:32 </dev/null >"$work/key" 2>/dev/null || echo "(absent)"
    tr -d '\r' <"$work/key"
  done
}
runtime_registry >"$work/runtime-before"
# value KEY NAME: the data of one value in the 32-bit view as `wine reg query` shows it, or
# <missing>.
value() {
  wine reg query "$1" /v "$2" /reg:32 </dev/null >"$work/value" 2>/dev/null ||
    { echo "<missing>"; return; }
  tr -d '\r' <"$work/value" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

size=$(stat -c %s "$setup")
start=$(date +%s%N)
wine "$setup" /S </dev/null >/dev/null 2>&1
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
expect "silent install: exit status" "$status" 0
echo "installer: Kestrove-setup.exe is $size bytes ($((size / 1024)) KiB);" \
  "silent install under Wine took $((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s"

program_files='C:\Program Files'
[ "$WINEARCH" = win64 ] && program_files='C:\Program Files (x86)'
install_dir="$program_files\Kestrove"
dir="$WINEPREFIX/drive_c/${program_files#C:\\}/Kestrove"
for pair in "Kestrove.exe:$program" "kestrove-check.exe:$check" \
  "lang/Kestrove_1033.lng:$lang/Kestrove_1033.lng" "lang/Kestrove_2052.lng:$lang/Kestrove_2052.lng" \
  "lang/Kestrove_1028.lng:$lang/Kestrove_1028.lng"; do
  if cmp -s "$dir/${pair%%:*}" "${pair#*:}"; then ok "installed ${pair%%:*}"; else
    fail "${pair%%:*} is not installed as built"; fi
done
[ -f "$dir/uninstall.exe" ] && ok "installed uninstall.exe" || fail "no uninstall.exe"
expect "nothing else installed" "$(cd "$dir" && find . -type f | sort | tr '\n' ' ')" \
  "./Kestrove.exe ./kestrove-check.exe ./lang/Kestrove_1028.lng ./lang/Kestrove_1033.lng ./lang/Kestrove_2052.lng ./uninstall.exe "
shortcuts=$(find "$WINEPREFIX/drive_c" -name 'Kestrove.lnk' | sed "s|^$WINEPREFIX/drive_c/||")
case $shortcuts in
  *"Start Menu/Programs/Kestrove.lnk") ok "Start menu shortcut: $shortcuts" ;;
  *) fail "Start menu shortcut: found '$shortcuts'" ;;
esac

expect "Uninstall: DisplayName" "$(value "$uninstall_key" DisplayName)" Kestrove
expect "Uninstall: DisplayVersion" "$(value "$uninstall_key" DisplayVersion)" 1.0
expect "Uninstall: Publisher" "$(value "$uninstall_key" Publisher)" Ostermere
expect "Uninstall: UninstallString" "$(value "$uninstall_key" UninstallString)" \
  "\"$install_dir\uninstall.exe\""
# Run in place (_?=, last and unquoted), so that whoever runs it waits for its real status.
expect "Uninstall: QuietUninstallString" "$(value "$uninstall_key" QuietUninstallString)" \
  "\"$install_dir\uninstall.exe\" /S _?=$install_dir"
if [ "$WINEARCH" = win64 ]; then
  wine reg query "$uninstall_key" /reg:64 </dev/null >/dev/null 2>&1
  expect "64-bit view: no Uninstall key (reg query exit status)" $? 1
  [ -e "$WINEPREFIX/drive_c/Program Files/Kestrove" ] && fail "installed under Program Files too"
fi
estimated=$(value "$uninstall_key" EstimatedSize)
kib=$(( $(du -sk "$dir" | cut -f1) ))
if [[ $estimated =~ ^0x[0-9a-f]+$ ]] && [ $((estimated)) -gt 0 ] &&
  [ $((estimated)) -le $((kib + 64)) ]; then
  ok "Uninstall: EstimatedSize $((estimated)) KiB (the folder takes $kib KiB on disk)"
else fail "Uninstall: EstimatedSize '$estimated' for a folder of $kib KiB"; fi

# The installed tool starts and shows its check of the seeded runtime.
printf 'Check files: successfully!\r\n\r\nCheck CSP: failed!\r\n\r\nCheck Certificates Daemon: failed!\r\n\r\nCheck status successfully! Need repair!\r\n' \
  >"$work/report"
wine "$probe" "$install_dir\\Kestrove.exe" </dev/null >"$work/shown" 2>"$work/probe-error"
expect "installed Kestrove.exe: started, checked and closed" $? 0
cmp -s "$work/shown" "$work/report" && ok "installed Kestrove.exe: its log pane shows the check" ||
  fail "installed Kestrove.exe shows: $(od -c "$work/shown" | head -5) $(cat "$work/probe-error")"
wine "$install_dir\\kestrove-check.exe" </dev/null >"$work/printed" 2>/dev/null
expect "installed kestrove-check.exe: exit status" $? 1
cmp -s "$work/printed" "$work/report" && ok "installed kestrove-check.exe prints the check" ||
  fail "installed kestrove-check.exe prints: $(od -c "$work/printed" | head -5)"

if [ -n "${KESTROVE_VERIFY_CA:-}" ]; then
  for file in Kestrove.exe kestrove-check.exe uninstall.exe; do
    osslsigncode verify -CAfile "$KESTROVE_VERIFY_CA" -in "$dir/$file" >"$work/verify" 2>&1 &&
      ok "installed $file: signature verified" ||
      fail "installed $file: signature refused: $(tail -3 "$work/verify")"
  done
fi

runtime_registry >"$work/runtime-installed"
cmp -s "$work/runtime-before" "$work/runtime-installed" &&
  ok "the install left the runtime's registry alone" ||
  fail "the install changed the runtime's registry: $(diff "$work/runtime-before" "$work/runtime-installed")"

# The uninstaller runs from a copy of itself and returns at once; wait for it to finish.
wine "$install_dir\\uninstall.exe" /S </dev/null >/dev/null 2>&1
expect "silent uninstall: exit status" $? 0
for _ in $(seq 150); do [ -e "$dir" ] || break; sleep 0.2; done
[ -e "$dir" ] && fail "left behind: $(find "$dir")" || ok "uninstall removed $install_dir"
shortcuts=$(find "$WINEPREFIX/drive_c" -name 'Kestrove.lnk')
expect "uninstall removed the shortcut" "$shortcuts" ""
wine reg query "$uninstall_key" /reg:32 </dev/null >/dev/null 2>&1
expect "uninstall removed the Uninstall key (reg query exit status)" $? 1
runtime_registry >"$work/runtime-after"
cmp -s "$work/runtime-before" "$work/runtime-after" &&
  ok "the uninstall left the runtime's registry alone" ||
  fail "the uninstall changed the runtime's registry: $(diff "$work/runtime-before" "$work/runtime-after")"

echo "installer-scenario: $failures failed"
[ $failures = 0 ]
