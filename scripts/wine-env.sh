# Shared Wine settings, sourced by the scripts that run Windows programs.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engines: their installers would try to download and stall every boot.
export WINEDLLOVERRIDES="mscoree,mshtml="
KESTROVE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KESTROVE_WINE_TEMPLATE=${KESTROVE_WINE_TEMPLATE:-$KESTROVE_ROOT/build/wine-template}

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
