#!/usr/bin/env bash
# The whole test run: installs what is missing, builds the native, sanitizer, fuzzing and
# Windows trees, and runs every test: native unit tests (plain and sanitized), a short fuzzing
# run, the check that lang/ is what tools/lang makes of its sources, Win32 tests and
# seeded-prefix scenarios under Wine, the GUI end-to-end scenarios under Wine in Xvfb, and two
# builds of HEAD's shipped files that must be byte for byte the same.
# Exits non-zero when anything fails. The last line adds up what really ran, step by step.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh || exit 1

status=0
passed=0
failed=0
summary=()       # one "label count (details)" per counted step
broken_steps=()  # steps that failed without a count of their own (builds, set-up)
junit=$(mktemp --suffix=.xml)
fuzz_report=$(mktemp)
reproducible_report=$(mktemp)
trap 'rm -f "$junit" "$fuzz_report" "$reproducible_report"' EXIT

# count LABEL PASSED FAILED [DETAILS]: adds one step's measured counts to the totals.
count() {
  local label=$1 ok=$2 bad=$3 details=${4:-}
  passed=$((passed + ok))
  failed=$((failed + bad))
  [ "$bad" = 0 ] || { status=1; details="${details:+$details, }$bad failed"; }
  summary+=("$label $ok${details:+ ($details)}")
}
run() {
  echo "== $*"
  "$@" || { status=1; broken_steps+=("$*"); }
}
# run_ctest LABEL ARGS...: runs ctest and counts what its JUnit file records, skipped tests
# apart (scripts/ctest-counts.py says which are which).
run_ctest() {
  local label=$1
  shift
  echo "== ctest $*"
  rm -f "$junit"
  ctest "$@" --output-junit "$junit" || status=1
  local counts ok bad skipped
  if counts=$(python3 scripts/ctest-counts.py "$junit"); then
    read -r ok bad skipped <<<"$counts"
    count "$label" "$ok" "$bad" "$([ "$skipped" = 0 ] || echo "$skipped skipped")"
  else
    status=1
    broken_steps+=("ctest $label (no result)")
  fi
}

run bash scripts/build.sh native
run_ctest native --test-dir build/native --output-on-failure -j2

# lang/ ships; tools/lang holds what translators edit. A text changed in a source but never
# regenerated would ship the old text, so the files are made afresh elsewhere and compared.
echo "== lang/ against tools/lang/make_lang.sh"
fresh=$(mktemp -d)
if bash tools/lang/make_lang.sh "$fresh"; then
  wrong=0
  for made in "$fresh"/*.lng; do
    if ! cmp -s "$made" "lang/${made##*/}"; then
      echo "lang: lang/${made##*/} differs from what tools/lang/make_lang.sh makes of its" \
        "source; run bash tools/lang/make_lang.sh and commit lang/"
      wrong=1
    fi
  done
  for shipped in lang/*.lng; do
    if [ ! -f "$fresh/${shipped##*/}" ]; then
      echo "lang: $shipped ships but tools/lang/make_lang.sh does not make it"
      wrong=1
    fi
  done
  files=$(find "$fresh" -name '*.lng' | wc -l)
  if [ $wrong = 0 ]; then count lang/ 1 0 "$files files as generated"; else count lang/ 0 1; fi
else
  echo "lang: tools/lang/make_lang.sh failed (its messages are above)"
  count lang/ 0 1
fi
rm -rf "$fresh"

run bash scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest asan --test-dir build/asan --output-on-failure -j2

# The language-file reader under libFuzzer for a short, bounded time
# (KESTROVE_FUZZ_SECONDS, default 20). It reports what ran in a file of its own.
echo "== bash scripts/fuzz.sh"
KESTROVE_FUZZ_REPORT=$fuzz_report bash scripts/fuzz.sh
fuzz_status=$?
# report KEY: the value of KEY in the fuzzing report.
report() { sed -n "s/^$1=//p" "$fuzz_report"; }
fuzz_result=$(report result)
if [ "$fuzz_result" = passed ] || [ "$fuzz_result" = failed ]; then
  fuzz_ran="$(report seconds) s, $(report inputs) inputs"
  [ -n "$(report inputs)" ] || fuzz_ran="$(report seconds) s, an unknown number of inputs"
  if [ "$fuzz_status" = 0 ] && [ "$fuzz_result" = passed ]; then
    count fuzz 1 0 "$fuzz_ran"
  else
    count fuzz 0 1 "$fuzz_ran"
  fi
else
  status=1
  broken_steps+=("bash scripts/fuzz.sh (did not run)")
fi

run bash scripts/build.sh win32
run bash scripts/wine-template.sh
# The win64.* scenarios copy a 64-bit prefix; made here once, not inside the first of them.
run env KESTROVE_WINEARCH=win64 bash scripts/wine-template.sh
# Each Windows test gets an X server of its own (wine-run.sh starts one when there is no
# display). On one shared server, a window that another prefix's test activates takes the X
# focus, Wine deactivates ours in answer, and a test that waits for a control's focus never
# sees it.
unset DISPLAY
run_ctest win32 --test-dir build/win32 --output-on-failure -j2

# The shipped files of HEAD built twice, in two clones under different time zones, locales and
# umasks, and compared byte by byte (exit 1: a file differs; 2: a build failed).
echo "== bash scripts/check-reproducible.sh"
reproducible_started=$(date +%s)
bash scripts/check-reproducible.sh | tee "$reproducible_report"
reproducible_status=${PIPESTATUS[0]}
reproducible_ran="$(sed -n 's/^check-reproducible: \([0-9]*\) files identical.*/\1 files identical/p' \
  "$reproducible_report"), $(($(date +%s) - reproducible_started)) s"
case $reproducible_status in
  0) count reproducible 1 0 "$reproducible_ran" ;;
  1) count reproducible 0 1 ;;
  *) status=1; broken_steps+=("bash scripts/check-reproducible.sh (a build failed)") ;;
esac

[ $status = 0 ] || echo "== FAILURES above"
line=$(printf '%s, ' "${summary[@]}")
line="${line%, } — $passed passed, $failed failed"
if [ ${#broken_steps[@]} -gt 0 ]; then
  line+=$(printf '; failed: %s' "${broken_steps[@]}")
fi
echo "$line"
exit $status
