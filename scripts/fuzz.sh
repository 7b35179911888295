#!/usr/bin/env bash
# Fuzzes the language-file reader (libFuzzer with ASan and UBSan, clang, tree build/fuzz) for
# KESTROVE_FUZZ_SECONDS seconds (default 20), starting from a copy of tests/fuzz/corpus so the
# committed seeds stay as they are. A crash or a broken oracle fails the run and leaves the
# input in build/fuzz/artifacts/. The last line says what ran: the seconds it took, measured,
# and the inputs executed, as libFuzzer counts them. With KESTROVE_FUZZ_REPORT naming a file,
# the same goes there for scripts/test.sh, one key=value a line: result (passed, failed or
# not-run), seconds and inputs (the last two only when it ran; inputs empty when libFuzzer
# gave no count).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
seconds=${KESTROVE_FUZZ_SECONDS:-20}
report=${KESTROVE_FUZZ_REPORT:-}
[ -z "$report" ] || rm -f "$report"

# finish STATUS WHAT [RESULT TOOK EXECUTED]: prints the closing line, writes the report when
# one was asked for (RESULT not-run when not given) and exits with STATUS.
finish() {
  echo "fuzz: $2"
  if [ -n "$report" ]; then
    if [ $# -ge 3 ]; then
      printf 'result=%s\nseconds=%s\ninputs=%s\n' "$3" "$4" "$5" >"$report"
    else
      printf 'result=not-run\n' >"$report"
    fi
  fi
  exit "$1"
}

# libFuzzer reads a bad number as 0, and 0 means no limit at all.
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "fuzz: KESTROVE_FUZZ_SECONDS must be a whole number of seconds above 0" >&2
  finish 2 "not run"
fi

bash "$root/scripts/install-deps.sh" || finish 1 "not run"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G "Unix Makefiles" -DKESTROVE_FUZZ=ON \
    >/dev/null || finish 1 "not run"
fi
cmake --build "$dir" -j"$(nproc)" --target language_fuzz || finish 1 "not run"

# The target rewrites a scratch file for some inputs; in memory that is ten times faster than
# on disk, so the working folder (corpus copy and scratch file) goes to /dev/shm if it can.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
corpus="$work/corpus"
mkdir "$corpus"
cp "$root"/tests/fuzz/corpus/* "$corpus"/
mkdir -p "$dir/artifacts"
log="$work/fuzz.log"
start=$(date +%s)
# -timeout: an input that takes seconds is a bug here (every pass is meant to be linear).
"$dir/language_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$dir/artifacts/" "$corpus" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
took=$(($(date +%s) - start))
executed=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
ran="1 run of $took s, ${executed:-an unknown number of} inputs executed"
if [ $status != 0 ]; then
  echo "fuzz: failed (exit $status); the input is in $dir/artifacts/" >&2
  finish $status "$ran, failed" failed "$took" "$executed"
fi
finish 0 "$ran, passed" passed "$took" "$executed"
