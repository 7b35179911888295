#!/usr/bin/env bash
# Language-file load: our reader against libinih and a read-and-find-line-ends floor, plus the
# peak memory of our load. Extra arguments go to the program (e.g. --runs=9).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# An existing tree only knows a target it has not seen yet after it is configured again.
if [ -f "$root/build/native/CMakeCache.txt" ]; then cmake "$root/build/native" >/dev/null; fi
bash "$root/scripts/build.sh" native language_bench
"$root/build/native/language_bench" "$@"
