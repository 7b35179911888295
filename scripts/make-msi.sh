#!/usr/bin/env bash
# Makes Kestrove.msi (installer/Kestrove.wxs) with wixl, the same bytes from the same inputs:
#   make-msi.sh VERSION Kestrove.exe kestrove-check.exe LANG_FOLDER OUT.msi
# The files are staged under their shipped names with one time, the source's
# (scripts/source-date-epoch.sh), since the cabinet keeps each file's time. The product
# code is a name-based UUID of the version under the upgrade code, and the summary
# information's times and package code, which wixl takes from the clock and at random, are
# rewritten afterwards: the package code from what the package holds.
#   make-msi.sh --epoch  prints that time (the build remakes the package when it changes)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The one rule every shipped file's time follows.
epoch=$(bash "$root/scripts/source-date-epoch.sh" "$root")
if [ "${1:-}" = --epoch ]; then echo "$epoch"; exit 0; fi

[ $# = 5 ] || { echo "usage: make-msi.sh VERSION Kestrove.exe kestrove-check.exe LANG_FOLDER OUT.msi" >&2; exit 2; }
version=$1 program=$2 check=$3 lang=$4 out=$5
wxs=$root/installer/Kestrove.wxs

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/lang"
cp "$program" "$stage/Kestrove.exe"
cp "$check" "$stage/kestrove-check.exe"
cp "$root/res/app.ico" "$stage/Kestrove.ico"
for id in 1033 2052 1028; do cp "$lang/Kestrove_$id.lng" "$stage/lang/"; done
chmod 644 "$stage"/*.* "$stage"/lang/*
find "$stage" -exec touch -d "@$epoch" {} +

upgrade_code=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$wxs")
[ -n "$upgrade_code" ] || { echo "make-msi: no UpgradeCode in $wxs" >&2; exit 1; }
# uuid5 NAMESPACE NAME: the name-based (SHA-1) UUID, upper case in braces as MSI writes it.
uuid5() {
  python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$1" "$2"
}
product_code=$(uuid5 "$upgrade_code" "Kestrove $version")

# wixl takes its sources relative to where it runs. The cabinet stores local times: UTC here.
(cd "$stage" && TZ=UTC wixl -a x86 -D Version="$version" -D ProductCode="$product_code" \
  -o "$stage/Kestrove.msi" "$wxs")

# A different package must never share a package code: it names everything that went in.
contents=$(cd "$stage" && { echo "$version"; sha256sum "$wxs" | cut -d' ' -f1;
  sha256sum Kestrove.exe kestrove-check.exe Kestrove.ico lang/*; } | sha256sum | cut -d' ' -f1)
package_code=$(uuid5 "$product_code" "$contents")
python3 "$root/scripts/msi-summary.py" "$stage/Kestrove.msi" "$epoch" "$package_code"
mv "$stage/Kestrove.msi" "$out"
