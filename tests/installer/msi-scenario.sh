#!/usr/bin/env bash
# Kestrove.msi on a Wine prefix with a runtime seeded: msiexec /i /qn installs the programs and
# lang\ under Program Files\Kestrove with a Start menu shortcut and one Programs and Features
# entry, and the installed kestrove-check.exe runs; a package of a higher version installed
# over it replaces the files and leaves one entry, of the new version; the older package is
# then refused; msiexec /x /qn leaves no file, shortcut or registry key of ours. The runtime's
# registry is read before and after every step: no package ever writes it. Prints the time of
# the silent install.
# The package is 32-bit: on a 64-bit prefix it installs under "Program Files (x86)" and its
# entry is in the 32-bit view of the registry, which every read here names (/reg:32).
#   msi-scenario.sh <Kestrove.msi> <version> <Kestrove.exe> <kestrove-check.exe> <lang folder>
#                   <certd_tarn.exe>
# The higher version is made here, by scripts/make-msi.sh, from copies of the programs that
# carry a few more bytes, so that its files can be told from the first package's.
# With KESTROVE_VERIFY_CA set, every installed program must carry a signature that
# `osslsigncode verify` accepts against that CA.
# Runs inside a fresh prefix, 32-bit or 64-bit: start it through wine-run.sh --script.
set -uo pipefail
msi=$1 version=$2 program=$3 check=$4 lang=$5 daemon=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
# Wine would otherwise turn the Start menu shortcut into a launcher in the Linux desktop.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
source "$root/tests/scenario-checks.sh"

bash "$root/scripts/demo-runtime.sh" "$daemon" >/dev/null || fail "seeding the runtime"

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
runtime_untouched() {
  runtime_registry >"$work/runtime-now"
  cmp -s "$work/runtime-before" "$work/runtime-now" && ok "$1 left the runtime's registry alone" ||
    fail "$1 changed the runtime's registry: $(diff "$work/runtime-before" "$work/runtime-now")"
}

uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# entries: "<key> <DisplayVersion> <Publisher>" of every Uninstall entry named Kestrove.
entries() {
  wine reg query "$uninstall_root" /s /reg:32 </dev/null >"$work/uninstall" 2>/dev/null
  tr -d '\r' <"$work/uninstall" | awk '
    /^HKEY/ { if (name == "Kestrove") print key, version, publisher; key = $0; name = version = publisher = "" }
    $1 == "DisplayName" { name = $3 }
    $1 == "DisplayVersion" { version = $3 }
    $1 == "Publisher" { publisher = $3 }
    END { if (name == "Kestrove") print key, version, publisher }' | sed 's/^.*\\//'
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }

program_files='C:\Program Files'
[ "$WINEARCH" = win64 ] && program_files='C:\Program Files (x86)'
install_dir="$program_files\Kestrove"
dir="$WINEPREFIX/drive_c/${program_files#C:\\}/Kestrove"
# installed_as LABEL PROGRAM CHECK: the installed files are exactly these and the language files.
installed_as() {
  local pair
  for pair in "Kestrove.exe:$2" "kestrove-check.exe:$3" \
    "lang/Kestrove_1033.lng:$lang/Kestrove_1033.lng" "lang/Kestrove_2052.lng:$lang/Kestrove_2052.lng" \
    "lang/Kestrove_1028.lng:$lang/Kestrove_1028.lng"; do
    cmp -s "$dir/${pair%%:*}" "${pair#*:}" || fail "$1: ${pair%%:*} is not the package's"
  done
  expect "$1: the package's files and nothing else" \
    "$(cd "$dir" 2>/dev/null && find . -type f | sort | tr '\n' ' ')" \
    "./Kestrove.exe ./kestrove-check.exe ./lang/Kestrove_1028.lng ./lang/Kestrove_1033.lng ./lang/Kestrove_2052.lng "
}
# The files under drive_c, but for what any run of Wine or of msiexec leaves: temporary files,
# logs and Windows Installer's own (empty) folder.
files_of_prefix() {
  (cd "$WINEPREFIX/drive_c" && find . | grep -v -e '/Temp/' -e '/temp/' -e '^./windows/Installer$' \
    -e '\.log$' | sort)
}
# The registry as saved on disk, after the server has written it out: the prefix's .reg files.
saved_registry() {
  wineserver -k
  wineserver -w
  cat "$WINEPREFIX"/*.reg
}
# squished GUID: how Windows Installer names its keys after a GUID.
squished() {
  python3 -c 'import sys, uuid; b = uuid.UUID(sys.argv[1]).hex.upper()
print(b[7::-1] + b[11:7:-1] + b[15:11:-1] + "".join(b[i + 1] + b[i] for i in range(16, 32, 2)))' "$1"
}

files_of_prefix >"$work/files-before"
first_code=$(product_code "$msi")
[ -n "$first_code" ] || fail "no ProductCode in $msi"
upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')

start=$(date +%s%N)
wine msiexec /i "$msi" /qn </dev/null >/dev/null 2>&1
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
expect "msiexec /i /qn: exit status" "$status" 0
echo "msi: Kestrove.msi is $(stat -c %s "$msi") bytes; silent install under Wine took" \
  "$((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s"
installed_as "install" "$program" "$check"
shortcuts=$(find "$WINEPREFIX/drive_c" -name 'Kestrove.lnk' | sed "s|^$WINEPREFIX/drive_c/||")
case $shortcuts in
  *"Start Menu/Programs/Kestrove.lnk") ok "Start menu shortcut: $shortcuts" ;;
  *) fail "Start menu shortcut: found '$shortcuts'" ;;
esac
expect "one Programs and Features entry" "$(entries)" "$first_code $version Ostermere"
if [ "$WINEARCH" = win64 ]; then
  [ -e "$WINEPREFIX/drive_c/Program Files/Kestrove" ] && fail "installed under Program Files too"
fi
wine "$install_dir\\kestrove-check.exe" --version </dev/null >"$work/printed" 2>/dev/null
expect "installed kestrove-check --version: exit status" $? 0
expect "installed kestrove-check --version" "$(tr -d '\r' <"$work/printed")" \
  "kestrove-check $version"
if [ -n "${KESTROVE_VERIFY_CA:-}" ]; then
  for file in Kestrove.exe kestrove-check.exe; do
    osslsigncode verify -CAfile "$KESTROVE_VERIFY_CA" -in "$dir/$file" >"$work/verify" 2>&1 &&
      ok "installed $file: signature verified" ||
      fail "installed $file: signature refused: $(tail -3 "$work/verify")"
  done
fi
runtime_untouched "the install"
# The check of what uninstalling leaves relies on the saved registry naming our package now.
grep -qi 'Kestrove' <(saved_registry) && ok "the saved registry names Kestrove once installed" ||
  fail "the saved registry does not name Kestrove after the install"

# A higher version over it: major + 1, so that Windows Installer's three-field comparison sees it.
newer_version="$((${version%%.*} + 1)).0"
mkdir -p "$work/newer"
for file in Kestrove.exe:"$program" kestrove-check.exe:"$check"; do
  cp "${file#*:}" "$work/newer/${file%%:*}"
  # Bytes after the last section: Windows loads the program as before.
  printf 'newer package' >>"$work/newer/${file%%:*}"
done
bash "$root/scripts/make-msi.sh" "$newer_version" "$work/newer/Kestrove.exe" \
  "$work/newer/kestrove-check.exe" "$lang" "$work/newer/Kestrove.msi" ||
  fail "making the newer package"
newer_code=$(product_code "$work/newer/Kestrove.msi")
[ "$newer_code" != "$first_code" ] && ok "the newer package has its own product code" ||
  fail "the newer package has the product code $newer_code of the first"
wine msiexec /i "$work/newer/Kestrove.msi" /qn </dev/null >/dev/null 2>&1
expect "upgrade: exit status" $? 0
installed_as "upgrade" "$work/newer/Kestrove.exe" "$work/newer/kestrove-check.exe"
expect "upgrade: one Programs and Features entry, the newer one" "$(entries)" \
  "$newer_code $newer_version Ostermere"
wine "$install_dir\\kestrove-check.exe" --version </dev/null >"$work/printed" 2>/dev/null
expect "upgraded kestrove-check --version: exit status" $? 0
runtime_untouched "the upgrade"

# The older package over the newer install: refused, and nothing changes.
wine msiexec /i "$msi" /qn </dev/null >/dev/null 2>&1
status=$?
[ $status != 0 ] && ok "the older package is refused (exit status $status)" ||
  fail "the older package installed over the newer one"
installed_as "after the refused downgrade" "$work/newer/Kestrove.exe" "$work/newer/kestrove-check.exe"
expect "after the refused downgrade: the newer entry alone" "$(entries)" \
  "$newer_code $newer_version Ostermere"

wine msiexec /x "$work/newer/Kestrove.msi" /qn </dev/null >/dev/null 2>&1
expect "msiexec /x /qn: exit status" $? 0
[ -e "$dir" ] && fail "left behind: $(find "$dir")" || ok "uninstall removed $install_dir"
expect "uninstall removed the shortcut" "$(find "$WINEPREFIX/drive_c" -name 'Kestrove.lnk')" ""
expect "uninstall removed the Programs and Features entry" "$(entries)" ""
files_of_prefix >"$work/files-after"
diff "$work/files-before" "$work/files-after" >"$work/files-diff" &&
  ok "no file of ours is left under drive_c" ||
  fail "the prefix's files changed: $(cat "$work/files-diff")"
saved_registry >"$work/registry-after"
left=$(grep -i -e 'Kestrove' -e "$(squished "$upgrade_code")" -e "$(squished "$first_code")" \
  -e "$(squished "$newer_code")" "$work/registry-after")
expect "no registry key or value of ours is left" "$left" ""
runtime_untouched "the uninstall"

echo "msi-scenario: $failures failed"
[ $failures = 0 ]
