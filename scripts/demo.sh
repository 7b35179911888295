#!/usr/bin/env bash
# The demo: installs what is missing, builds Kestrove.exe and opens its main dialog under
# Wine. With a display the window opens there; without one the program runs inside Xvfb and
# a PNG of the main window is saved under build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh win32 Kestrove certd_tarn click_button
bash scripts/wine-template.sh
source scripts/wine-env.sh

# The demo machine: a prefix of its own, made once from the template and kept.
export WINEPREFIX="$root/build/demo-prefix"
if [ ! -f "$WINEPREFIX/.kestrove-template" ]; then
  rm -rf "$WINEPREFIX"
  cp -a "$KESTROVE_WINE_TEMPLATE" "$WINEPREFIX"
fi
install_dir="$WINEPREFIX/drive_c/Program Files/Kestrove"
mkdir -p "$install_dir"
cp build/win32/Kestrove.exe "$install_dir/"
# The language files go beside it; the tool speaks the language of the locale it runs in
# (e.g. LANG=zh_CN.UTF-8 bash scripts/demo.sh).
rm -rf "$install_dir/lang"
cp -r build/win32/lang "$install_dir/lang"
exe='C:\Program Files\Kestrove\Kestrove.exe'

# A token runtime with a wrong CSP signature and no daemon, reset on every run, so the check
# has something to report and Repair something to fix. Seeded once the display is settled:
# the first Wine process may start the prefix's desktop, and that must be on our display.
seed_runtime() { bash scripts/demo-runtime.sh build/win32/certd_tarn.exe; }

if [ -n "${DISPLAY:-}" ]; then
  seed_runtime
  echo "Starting Kestrove on $DISPLAY (close it to end the demo)"
  status=0
  wine "$exe" || status=$?
  # The daemon that Repair started would otherwise outlive the demo.
  wineserver -k >/dev/null 2>&1 || true
  exit "$status"
fi

ensure_display
trap 'wineserver -k >/dev/null 2>&1; kill "$KESTROVE_XVFB_PID" 2>/dev/null || true' EXIT
seed_runtime
wine "$exe" >/dev/null 2>&1 &
window=""
for _ in $(seq 200); do
  # The caption is "Kestrove", or its translation, which names the product Ostermere.
  window=$(xwininfo -root -tree 2>/dev/null |
    awk '/"(Kestrove|Ostermere)[^"]*": \(/ {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then echo "the main dialog did not appear" >&2; exit 1; fi
sleep 1.5  # let the status check that runs half a second after opening finish
mkdir -p build/demo
shot() { xwd -id "$window" -silent | /usr/bin/convert xwd:- "build/demo/$1"; }
shot kestrove-main.png
# Then what a person would do next: press Repair (control 1004) and look again.
if wine build/win32/click_button.exe 1004 </dev/null >/dev/null 2>&1; then
  sleep 1.5
  shot kestrove-repaired.png
  echo "Kestrove ran under Xvfb: the check is in $root/build/demo/kestrove-main.png and the"
  echo "repair in $root/build/demo/kestrove-repaired.png"
else
  echo "Kestrove ran under Xvfb; its main window is in $root/build/demo/kestrove-main.png"
fi
