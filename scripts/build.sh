#!/usr/bin/env bash
# Configures and builds one tree: native | asan | win32. Idempotent; reuses an existing tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:?usage: build.sh native|asan|win32 [targets...]}
shift
case $tree in
  native) args=() ;;
  asan) args=(-DKESTROVE_SANITIZE=ON) ;;
  win32) args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake") ;;
  *) echo "unknown tree: $tree" >&2; exit 2 ;;
esac
dir="$root/build/$tree"
# Every time the build writes into a shipped file is the source's own (the last commit's), so
# that two builds of one commit give the same bytes.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(bash "$root/scripts/source-date-epoch.sh" "$root")}
export SOURCE_DATE_EPOCH
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -G "Unix Makefiles" "${args[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
  # A target added since the tree was configured is unknown to its Makefiles until CMake has
  # run again; this reruns it, and only when a CMake file changed.
  cmake --build "$dir" --target cmake_check_build_system >/dev/null
  for target in "$@"; do cmake --build "$dir" -j"$(nproc)" --target "$target"; done
else
  cmake --build "$dir" -j"$(nproc)"
fi
# What ships is signed apart, with a key this build never holds.
if [ "$tree" = win32 ] && [ $# = 0 ]; then
  echo "build.sh: $dir holds unsigned programs, setup and MSI; bash scripts/sign.sh signs a release" >&2
fi
