#!/usr/bin/env bash
# Installs the token simulator into a Wine prefix, where the tool looks for the vendor's
# module: the 32-bit system folder, C:\windows\system32\tarnp11v211.dll on a 32-bit prefix
# and C:\windows\syswow64\tarnp11v211.dll on a 64-bit one (which a 32-bit program is shown as
# system32). Its configuration and state files go beside it (p11sim.conf, p11sim.state;
# formats in tools/p11sim/README.md).
#
#   install-p11sim.sh [--dll FILE] [--state KEY=VALUE]... PREFIX [KEY=VALUE...]
#
#   --dll FILE         the DLL to install under the vendor's name (default: $KESTROVE_P11SIM_DLL,
#                      else build/win32/tarnp11v211.dll); give tarnp11v211_noaux.dll or
#                      tarnp11v211_nolist.dll to install a module lacking one export
#   --state KEY=VALUE  a line for the fresh state file, e.g. --state 'label=Nimbo Token';
#                      without any the token is blank, never initialised
#   KEY=VALUE          configuration lines, e.g. slots=1,2 tokens=2 ext_init_delay_ms=1500
#
# Every run replaces all three files, so a prefix never keeps a previous test's token.
# Needs no Wine process: the prefix's files are written directly. The module reads its
# files at run time, so a program already running picks up the next C_Initialize's config.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: install-p11sim.sh [--dll FILE] [--state KEY=VALUE]... PREFIX [KEY=VALUE...]" >&2
  exit 2
}

dll=${KESTROVE_P11SIM_DLL:-$root/build/win32/tarnp11v211.dll}
state_lines=()
while [ $# -gt 0 ]; do
  case $1 in
    --dll) [ $# -ge 2 ] || usage; dll=$2; shift 2 ;;
    --state) [ $# -ge 2 ] || usage; state_lines+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
prefix=${1:-}
[ -n "$prefix" ] || usage
shift
config_lines=("$@")

[ -f "$dll" ] || { echo "install-p11sim: no such DLL: $dll (build it: scripts/build.sh win32 p11sim)" >&2; exit 2; }
# The simulator is a 32-bit DLL: in a 64-bit prefix system32 holds the 64-bit ones.
case $(sed -n 's/^#arch=//p' "$prefix/system.reg" 2>/dev/null) in
  win32) system_dir="$prefix/drive_c/windows/system32" ;;
  win64) system_dir="$prefix/drive_c/windows/syswow64" ;;
  *) echo "install-p11sim: $prefix is not a Wine prefix" >&2; exit 2 ;;
esac
[ -d "$system_dir" ] || { echo "install-p11sim: no $system_dir" >&2; exit 2; }

# One line each, and a key before the '=': anything else would not read back as written.
for line in ${config_lines[@]+"${config_lines[@]}"} ${state_lines[@]+"${state_lines[@]}"}; do
  if [[ $line != ?*=* || $line == *$'\n'* ]]; then
    echo "install-p11sim: not a KEY=VALUE line: $line" >&2; exit 2
  fi
done

# Replaced by rename, so a module mapped by a running program is never written into.
cp -f "$dll" "$system_dir/tarnp11v211.dll.new"
mv -f "$system_dir/tarnp11v211.dll.new" "$system_dir/tarnp11v211.dll"
{
  echo "# Token simulator configuration, written by scripts/install-p11sim.sh"
  for line in ${config_lines[@]+"${config_lines[@]}"}; do echo "$line"; done
} > "$system_dir/p11sim.conf"
rm -f "$system_dir/p11sim.state.new"
: > "$system_dir/p11sim.state"
for line in ${state_lines[@]+"${state_lines[@]}"}; do echo "$line" >> "$system_dir/p11sim.state"; done
echo "token simulator installed in $system_dir"
