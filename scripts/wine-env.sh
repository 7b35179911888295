# Shared Wine settings, sourced by the scripts that run Windows programs.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engines: their installers would try to download and stall every boot.
export WINEDLLOVERRIDES="mscoree,mshtml="
KESTROVE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KESTROVE_WINE_TEMPLATE=${KESTROVE_WINE_TEMPLATE:-$KESTROVE_ROOT/build/wine-template}

# Starts a private Xvfb when there is no display; sets DISPLAY and KESTROVE_XVFB_PID.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      KESTROVE_XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.05; done
      echo "Xvfb did not start on :$n" >&2
      return 1
    fi
  done
  echo "no free X display number" >&2
  return 1
}
