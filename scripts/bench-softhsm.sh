#!/usr/bin/env bash
# One ExtInitToken on SoftHSM2 through the extension adapter, against C_InitToken alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" native token_bench p11adapter
"$root/build/native/token_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
