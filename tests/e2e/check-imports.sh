#!/usr/bin/env bash
# The program must be a PE32 i386 GUI program that imports only Windows system DLLs:
# nothing from MinGW (libstdc++, libgcc, winpthread) may need to travel with it.
set -euo pipefail
exe=$1
dump=$(i686-w64-mingw32-objdump -p "$exe")
fail=0
grep -q 'file format pei-i386' <<<"$(i686-w64-mingw32-objdump -f "$exe")" || { echo "not PE32 i386"; fail=1; }
grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$dump" || { echo "not a GUI subsystem program"; fail=1; }
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|msvcrt|version|uxtheme)\.dll$'
while read -r dll; do
  if ! grep -Eqi "$allowed" <<<"$dll"; then echo "imports non-system DLL: $dll"; fail=1; fi
  echo "imports $dll"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
if [ $fail = 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail
