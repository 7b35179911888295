#!/usr/bin/env bash
# The program must be a PE32 i386 program (GUI, or console when asked) that imports only
# Windows system DLLs:
# nothing from MinGW (libstdc++, libgcc, winpthread) may need to travel with it.
# Prints each check it makes and what it found, then how many checks failed; exits 1 if any.
#   check-imports.sh PROGRAM.exe [console]   (console: a console program, subsystem 3)
set -euo pipefail
exe=$1
subsystem="2 (Windows GUI)"
[ "${2:-}" = console ] && subsystem="3 (Windows console)"
dump=$(i686-w64-mingw32-objdump -p "$exe")
format=$(i686-w64-mingw32-objdump -f "$exe")
checks=0
failed=0
# check WHAT CONDITION...: runs the condition and reports WHAT as ok or FAIL.
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
check "file format pei-i386 (PE32 i386)" grep -q 'file format pei-i386' <<<"$format"
check "subsystem $subsystem" grep -Eq "^Subsystem[[:space:]]+0*${subsystem%% *}[[:space:]]" <<<"$dump"
# crypt32 reads the certificates on the token (CryptoAPI, part of every Windows the tool runs on).
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|msvcrt|version|uxtheme|crypt32)\.dll$'
mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
# An import table read as empty would let every DLL check pass without looking at one.
check "the import table names DLLs (${#dlls[@]} found)" test ${#dlls[@]} -gt 0
for dll in "${dlls[@]}"; do
  check "imports $dll, a Windows system DLL" grep -Eqi "$allowed" <<<"$dll"
done
echo "check-imports: $checks checks, $failed failed"
[ $failed = 0 ]
