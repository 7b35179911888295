#!/usr/bin/env bash
# The simulator DLLs as Windows sees them: PE32 i386, importing only system DLLs (nothing
# from MinGW may need to travel with them), and exporting exactly the lists each variant
# promises, under their plain names.
#   check-dll.sh tarnp11v211.dll tarnp11v211_noaux.dll tarnp11v211_nolist.dll
set -uo pipefail
fail=0
allowed='^(kernel32|user32|msvcrt)\.dll$'
for dll in "$@"; do
  name=$(basename "$dll")
  case $name in
    tarnp11v211.dll) want=$'C_GetFunctionList\nE_GetAuxFunctionList' ;;
    tarnp11v211_noaux.dll) want='C_GetFunctionList' ;;
    tarnp11v211_nolist.dll) want='E_GetAuxFunctionList' ;;
    *) echo "$name: not a simulator DLL"; fail=1; continue ;;
  esac
  grep -q 'file format pei-i386' <<<"$(i686-w64-mingw32-objdump -f "$dll")" ||
    { echo "$name: not PE32 i386"; fail=1; }
  dump=$(i686-w64-mingw32-objdump -p "$dll")
  while read -r import; do
    grep -Eqi "$allowed" <<<"$import" || { echo "$name: imports non-system DLL $import"; fail=1; }
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
  # The export table's name list: lines like "	[   0] C_GetFunctionList".
  got=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
  if [ "$got" != "$want" ]; then
    echo "$name: exports [${got//$'\n'/, }], want [${want//$'\n'/, }]"; fail=1
  else
    echo "$name: exports ${got//$'\n'/, }"
  fi
done
exit $fail
