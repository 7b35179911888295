#!/usr/bin/env bash
# Copies shipped files into a fresh folder as the packers must see them to pack the same bytes
# on every build: NSIS and zip store each file's time and the zip its mode too, so every copy
# gets the source date (scripts/source-date-epoch.sh) and a fixed mode, whatever the umask and
# the time the build ran.
# Usage: stage-release-files.sh DEST FILE_OR_FOLDER...   (a folder is copied whole, by name)
set -euo pipefail
dest=${1:?usage: stage-release-files.sh DEST FILE_OR_FOLDER...}
shift
[ $# -gt 0 ] || { echo "stage-release-files: nothing to stage" >&2; exit 2; }
epoch=$(bash "$(dirname "$0")/source-date-epoch.sh")
rm -rf "$dest"
mkdir -p "$dest"
for item in "$@"; do
  cp -R "$item" "$dest/"
done
find "$dest" -type d -exec chmod 0755 {} +
find "$dest" -type f -exec chmod 0644 {} +
find "$dest" -exec touch -h -d "@$epoch" {} +
