#!/usr/bin/env bash
# Re-makes the pictures in docs/pictures: every window of the tool, each cropped to itself,
# in English and in Simplified Chinese. The headless demo takes them (the main window after
# the check and after Repair, the confirmation, the PIN dialog, the wait window, the result,
# About, Token information and Change PIN); this runs it once per language and keeps what it
# saved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# folder:locale
for pair in en:en_US.UTF-8 zh_CN:zh_CN.UTF-8; do
  out="docs/pictures/${pair%%:*}"
  locale=${pair#*:}
  # Headless on purpose: the demo then drives the windows and saves each one.
  env -u DISPLAY LANG="$locale" LC_ALL="$locale" bash scripts/demo.sh >/dev/null
  mkdir -p "$out"
  rm -f "$out"/*.png
  for picture in main repaired confirm pin wait result about token-info change-pin; do
    file="build/demo/kestrove-$picture.png"
    [ -s "$file" ] || { echo "make-pictures: no $file" >&2; exit 1; }
    # Small files for the README: the pixels only, no metadata.
    /usr/bin/convert "$file" -strip "$out/$picture.png"
  done
  echo "make-pictures: $out"
done
