# Shared Wine settings, sourced by the scripts that run Windows programs.
# The prefix is a 32-bit Windows unless KESTROVE_WINEARCH=win64 asks for a 64-bit one, where
# our 32-bit programs run as they do on most users' machines: redirected by WOW64 to
# SysWOW64, the WOW6432Node view of HKLM\SOFTWARE and "Program Files (x86)".
export KESTROVE_WINEARCH=${KESTROVE_WINEARCH:-win32}
case $KESTROVE_WINEARCH in
  win32 | win64) ;;
  *) echo "KESTROVE_WINEARCH must be win32 or win64, not '$KESTROVE_WINEARCH'" >&2; return 2 ;;
esac
export WINEARCH=$KESTROVE_WINEARCH
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engines: their installers would try to download and stall every boot.
export WINEDLLOVERRIDES="mscoree,mshtml="
KESTROVE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# One template per architecture; a 64-bit one is over twice the size, made only when asked for.
if [ "$WINEARCH" = win64 ]; then
  KESTROVE_WINE_TEMPLATE=${KESTROVE_WINE_TEMPLATE_WIN64:-$KESTROVE_ROOT/build/wine-template-win64}
else
  KESTROVE_WINE_TEMPLATE=${KESTROVE_WINE_TEMPLATE_WIN32:-$KESTROVE_ROOT/build/wine-template}
fi

# Starts a private Xvfb when there is no display; sets DISPLAY and KESTROVE_XVFB_PID.
# Xvfb picks a free display number itself (-displayfd) and reports it once it is ready, so
# runs started side by side (ctest -j) never share, or kill, each other's server.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local report number=""
  report=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$report" 2>/dev/null &
  KESTROVE_XVFB_PID=$!
  for _ in $(seq 200); do
    number=$(tr -dc '0-9' <"$report")
    [ -n "$number" ] && break
    sleep 0.05
  done
  rm -f "$report"
  if [ -z "$number" ]; then echo "Xvfb did not start" >&2; return 1; fi
  export DISPLAY=":$number"
}
