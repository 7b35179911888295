#!/usr/bin/env bash
# Start-up under Wine: time from process start to the visible main dialog, as a ratio to an
# empty dialog program built the same way, both measured in the same run and prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh win32 Kestrove empty_dialog startup_timer
to_windows() { echo "Z:$1" | tr / '\\'; }
bash scripts/wine-run.sh build/win32/startup_timer.exe \
  "$(to_windows "$root/build/win32/Kestrove.exe")" \
  "$(to_windows "$root/build/win32/empty_dialog.exe")" "${1:-15}"
