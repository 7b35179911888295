#!/usr/bin/env bash
# The demo: installs what is missing, builds Kestrove.exe and opens its main dialog under
# Wine, on a demo runtime with the token simulator as its PKCS#11 module, so that Repair and
# Initialize both work. With a display the window opens there; without one the program runs
# inside Xvfb, the script goes through the check, the repair, a token initialisation, the
# About dialog, Token information and Change PIN as a person would, and saves a PNG of each
# step under build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh win32 Kestrove certd_tarn demo_driver p11sim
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
# The token simulator goes in after the runtime, in place of its module file, with a blank
# token and a wipe slow enough to see the wait window (and, headless, to take its picture).
# The token holds two certificates for Token information to list: one whose name is in
# Chinese and one that has expired.
seed_runtime() {
  bash scripts/demo-runtime.sh build/win32/certd_tarn.exe
  mkdir -p "$WINEPREFIX/drive_c/demo-certificates"
  cp tests/fixtures/certs/utf8-names.der tests/fixtures/certs/expired.der \
    "$WINEPREFIX/drive_c/demo-certificates/"
  bash scripts/install-p11sim.sh --dll build/win32/tarnp11v211.dll "$WINEPREFIX" \
    ext_init_delay_ms=4000 token_manufacturer='Tarn Systems' token_model='USBKey K2' \
    token_serial=20261213A7 \
    'certificate=Signing|C:\demo-certificates\utf8-names.der' \
    'certificate=Old login|C:\demo-certificates\expired.der' >/dev/null
}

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
rm -f build/demo/kestrove-*.png
# From here on a step that fails is reported by the list at the end; the demo goes on.
set +e
shot() { xwd -id "$1" -silent | /usr/bin/convert xwd:- "build/demo/$2"; }
driver() { wine build/win32/demo_driver.exe "$@" </dev/null 2>/dev/null | tr -d '\r'; }
shot "$window" kestrove-main.png
saved=(kestrove-main.png)
# Then what a person would do next: press Repair (control 1004) and look again.
if driver click 1004 >/dev/null; then
  sleep 1.5
  shot "$window" kestrove-repaired.png
  saved+=(kestrove-repaired.png)
fi

# Initialize (1005): the confirmation (the dialog with the warning, 1010), the PIN dialog
# (1013) with a PIN typed twice, the wait window while the simulator takes its time (1014,
# in a dialog without 1013), and the result box. Each picture is of the window itself:
# without a window manager a root picture shows owned windows black.
step() {  # step <file> <driver window arguments...>: the picture of that window
  local file=$1 id
  shift
  id=$(driver window "$@") && [ -n "$id" ] && shot "$id" "$file" && saved+=("$file") ||
    echo "demo: no picture $file" >&2
}
if driver click 1005 >/dev/null; then
  sleep 0.5
  step kestrove-confirm.png 1010
  driver press 1010 1 >/dev/null
  sleep 0.5
  driver type 1013 1013 k3y9Qm >/dev/null
  driver type 1013 1014 k3y9Qm >/dev/null
  sleep 0.5
  step kestrove-pin.png 1013
  driver press 1013 1 >/dev/null
  sleep 1
  step kestrove-wait.png 1014 1013
  step kestrove-result.png box
  driver press box 1 >/dev/null
fi
# The About item of the system menu.
if driver about >/dev/null; then
  sleep 0.5
  step kestrove-about.png 1006
  driver press 1006 1 >/dev/null
fi
# Token information (system menu item 32): the token just initialised and its certificates.
if driver menu 32 >/dev/null; then
  sleep 1
  step kestrove-token-info.png 1018
  driver press 1018 1 >/dev/null
fi
# Change PIN (48): the PIN set above, a new one twice, and the result.
if driver menu 48 >/dev/null; then
  sleep 0.5
  driver type 1016 1016 k3y9Qm >/dev/null
  driver type 1016 1013 Tq7wNz4 >/dev/null
  driver type 1016 1014 Tq7wNz4 >/dev/null
  sleep 0.5
  step kestrove-change-pin.png 1016
  driver press 1016 1 >/dev/null
  sleep 1
  driver press box 1 >/dev/null
fi

echo "Kestrove ran under Xvfb; its windows are in $root/build/demo:"
for file in "${saved[@]}"; do
  case $file in
    kestrove-main.png) what="the main window after the check" ;;
    kestrove-repaired.png) what="after pressing Repair" ;;
    kestrove-confirm.png) what="the confirmation before a token initialisation" ;;
    kestrove-pin.png) what="the new PIN, typed twice" ;;
    kestrove-wait.png) what="the wait window while the token is wiped" ;;
    kestrove-result.png) what="the result" ;;
    kestrove-about.png) what="the About dialog" ;;
    kestrove-token-info.png) what="Token information: the token and its certificates" ;;
    kestrove-change-pin.png) what="Change PIN: the current PIN and a new one, typed twice" ;;
  esac
  echo "  $root/build/demo/$file  ($what)"
done
