#!/usr/bin/env bash
# Shows that a commit's shipped files do not depend on where, when or by whom they are built:
# clones HEAD twice, into two folders of different names, builds the shipped files in each
# (`scripts/build.sh win32 shipped`) under a different time zone, locale and umask, the second
# build after the first, and compares the two sets byte by byte. Prints the SHA-256 of each
# shipped file (the hashes a release publishes) and exits non-zero when any file differs,
# naming the ones that do. Only committed work is checked: the clones are of HEAD.
# KESTROVE_KEEP_BUILDS=1 keeps the two clones for a closer look (diffoscope, cmp -l).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# What a release ships, in build/win32. The MSI is shipped once the tree builds it.
shipped=(Kestrove.exe kestrove-check.exe kestrove-lng.exe Kestrove-setup.exe
  Kestrove-portable.zip Kestrove.msi)
optional=Kestrove.msi

commit=$(git -C "$root" rev-parse HEAD) || { echo "check-reproducible: $root is no git tree" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-reproducible.XXXXXX")
if [ "${KESTROVE_KEEP_BUILDS:-}" = 1 ]; then
  echo "check-reproducible: the builds stay in $work"
else
  trap 'rm -rf "$work"' EXIT
fi

# A locale the machine has, for the second build (scripts/install-deps.sh makes zh_CN).
second_locale=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then second_locale=zh_CN.UTF-8; fi

# build NAME TZ LOCALE UMASK: clones HEAD into $work/NAME and builds the shipped files there.
build() {
  local name=$1 tz=$2 locale=$3 mask=$4 dir="$work/$1" started
  started=$(date +%s)
  echo "== $name: TZ=$tz LC_ALL=$locale umask $mask"
  if ! (umask "$mask" &&
    git clone -q "$root" "$dir" &&
    git -C "$dir" checkout -q --detach "$commit" &&
    cd "$dir" &&
    env -u SOURCE_DATE_EPOCH TZ="$tz" LC_ALL="$locale" LANG="$locale" \
      bash scripts/build.sh win32 shipped) >"$work/$name.log" 2>&1; then
    tail -n 30 "$work/$name.log"
    echo "check-reproducible: the build in $dir failed (its output is above)" >&2
    exit 2
  fi
  echo "   built in $(($(date +%s) - started)) s"
}

build first-clone UTC0 C.UTF-8 0022
build the-second-clone-elsewhere CST-8 "$second_locale" 0077

one="$work/first-clone/build/win32"
two="$work/the-second-clone-elsewhere/build/win32"
differ=()
same=0
for file in "${shipped[@]}"; do
  if [ ! -e "$one/$file" ] && [ ! -e "$two/$file" ]; then
    if [ "$file" = "$optional" ]; then
      echo "(not built by this tree yet)  $file"
    else
      echo "(missing from both builds)  $file"
      differ+=("$file")
    fi
  elif [ ! -e "$one/$file" ] || [ ! -e "$two/$file" ]; then
    echo "(made by one build only)  $file"
    differ+=("$file")
  elif cmp -s "$one/$file" "$two/$file"; then
    (cd "$one" && sha256sum "$file")
    same=$((same + 1))
  else
    echo "$(cd "$one" && sha256sum "$file")  (first build)"
    echo "$(cd "$two" && sha256sum "$file")  (second build)"
    differ+=("$file")
  fi
done

if [ ${#differ[@]} -gt 0 ]; then
  echo "check-reproducible: differ between the two builds of $commit: ${differ[*]}"
  exit 1
fi
echo "check-reproducible: $same files identical in two builds of $commit"
