#!/usr/bin/env bash
# scripts/make-msi.sh makes the same bytes twice from the same inputs, whatever the inputs'
# own times and the clock say: two builds in a row, the inputs touched to another time in
# between, are identical; the summary information carries SOURCE_DATE_EPOCH (or, without it,
# the last commit's time) instead of the clock; another version or other content gets another
# product or package code. msi-summary.py refuses a file that is no compound file and leaves it.
#   msi-reproducible.sh <Kestrove.exe> <kestrove-check.exe> <lang folder> <version>
set -uo pipefail
program=$1 check=$2 lang=$3 version=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scenario-checks.sh"

mkdir -p "$work/in/lang"
cp "$program" "$work/in/Kestrove.exe"
cp "$check" "$work/in/kestrove-check.exe"
cp "$lang"/Kestrove_*.lng "$work/in/lang/"
# make NAME VERSION [env...]: builds $work/NAME.msi from $work/in.
make() {
  local name=$1 v=$2
  shift 2
  env "$@" bash "$root/scripts/make-msi.sh" "$v" "$work/in/Kestrove.exe" \
    "$work/in/kestrove-check.exe" "$work/in/lang" "$work/$name.msi" || fail "making $name.msi"
}
summary() { TZ=UTC msiinfo suminfo "$1" | sed -n "s/^$2: //p"; }
property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"; }
asctime() { TZ=UTC date -d "@$1" '+%a %b %e %H:%M:%S %Y'; }

epoch=1700000000
make first "$version" SOURCE_DATE_EPOCH=$epoch
touch -d '2001-02-03 04:05:06' "$work/in/Kestrove.exe" "$work/in/lang"/*
make second "$version" SOURCE_DATE_EPOCH=$epoch
cmp "$work/first.msi" "$work/second.msi" && ok "two builds in a row are byte-identical" ||
  fail "two builds of the same inputs differ"
expect "created: SOURCE_DATE_EPOCH" "$(summary "$work/first.msi" Created)" "$(asctime $epoch)"
expect "last saved: SOURCE_DATE_EPOCH" "$(summary "$work/first.msi" 'Last saved')" "$(asctime $epoch)"

# Without SOURCE_DATE_EPOCH: the last commit's time, when the sources are a git checkout.
if commit_time=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  make unset "$version" -u SOURCE_DATE_EPOCH
  expect "created, without SOURCE_DATE_EPOCH: the last commit's time" \
    "$(summary "$work/unset.msi" Created)" "$(asctime "$commit_time")"
fi

# Codes: the product code follows the version alone, the package code everything packed.
make other-version "$version.1" SOURCE_DATE_EPOCH=$epoch
cp "$work/in/lang/Kestrove_1033.lng" "$work/saved.lng"
printf '\r\n' >>"$work/in/lang/Kestrove_1033.lng"
make other-content "$version" SOURCE_DATE_EPOCH=$epoch
first_product=$(property "$work/first.msi" ProductCode)
first_package=$(summary "$work/first.msi" 'Revision number (UUID)')
[[ $first_product =~ ^\{[0-9A-F-]{36}\}$ ]] && ok "product code $first_product" ||
  fail "no product code: '$first_product'"
[ "$(property "$work/other-version.msi" ProductCode)" != "$first_product" ] &&
  ok "another version: another product code" || fail "another version kept the product code"
expect "other content, same version: the same product code" \
  "$(property "$work/other-content.msi" ProductCode)" "$first_product"
[ "$(summary "$work/other-content.msi" 'Revision number (UUID)')" != "$first_package" ] &&
  ok "other content: another package code" || fail "other content kept the package code"

printf 'not a package' >"$work/plain"
python3 "$root/scripts/msi-summary.py" "$work/plain" $epoch "$first_package" 2>/dev/null
expect "msi-summary.py on a plain file: exit status" $? 1
expect "msi-summary.py leaves a plain file alone" "$(cat "$work/plain")" "not a package"

echo "msi-reproducible: $failures failed"
[ $failures = 0 ]
