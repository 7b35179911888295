#!/usr/bin/env bash
# The status check and the repair in-process on the fakes (Google Benchmark).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" native runtime_bench
"$root/build/native/runtime_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
