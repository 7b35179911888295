#!/usr/bin/env bash
# Prepares the Wine prefix that every test run copies, once. A stamp records the Wine
# version it was made with, so a new Wine makes a new template. KESTROVE_WINEARCH=win64 makes
# the 64-bit one instead (build/wine-template-win64), with the same settings.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
template=$KESTROVE_WINE_TEMPLATE
stamp="$template/.kestrove-template"
want="$(wine --version) v2"
[ "$WINEARCH" = win64 ] && want="$want win64"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi
# Scenarios started side by side (ctest -j) may all find it missing: the first makes it while
# holding a lock, and the others, once they have the lock, find it made. The lock is not
# handed down to Wine's processes (-o), so none that lingers can keep holding it.
if [ -z "${KESTROVE_TEMPLATE_LOCKED:-}" ]; then
  mkdir -p "$(dirname "$template")"
  KESTROVE_TEMPLATE_LOCKED=1 exec flock -o "$template.lock" bash "$0"
fi

ensure_display
trap '[ -z "${KESTROVE_XVFB_PID:-}" ] || kill "$KESTROVE_XVFB_PID" 2>/dev/null' EXIT
rm -rf "$template" "$template.tmp"
export WINEPREFIX="$template.tmp"
wineboot -i >/dev/null 2>&1 </dev/null
# Let the first boot finish completely, then boot once more; otherwise stray services stay
# behind and later GUI starts stall on RpcSs.
wineserver -w
wineboot >/dev/null 2>&1 </dev/null
wineserver -w
# Without a window manager Wine draws its own captions, which is also far faster.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Chinese dialog fonts map to a font Debian ships, or captions show boxes.
for face in SimSun NSimSun "Microsoft YaHei" PMingLiU MingLiU; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f \
    >/dev/null 2>&1
done
# Wine's own TrueType fonts (Marlett draws the caption buttons) are not found by this
# Wine build unless they sit in the prefix's Fonts folder.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
wineserver -w
echo "$want" > "$WINEPREFIX/.kestrove-template"
mv "$WINEPREFIX" "$template"
[ -n "${KESTROVE_XVFB_PID:-}" ] && kill "$KESTROVE_XVFB_PID" 2>/dev/null || true
echo "wine template ready: $template"
