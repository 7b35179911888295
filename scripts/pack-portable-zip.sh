#!/usr/bin/env bash
# Packs a staged folder (scripts/stage-release-files.sh) into a zip that is the same bytes on
# every build: names in one fixed order, no folder entries, no extra Unix fields (owner, the
# times beyond the DOS one), and the DOS time, which zip writes in local time, read in UTC.
# Usage: pack-portable-zip.sh ZIP FOLDER
set -euo pipefail
zip=${1:?usage: pack-portable-zip.sh ZIP FOLDER}
folder=${2:?usage: pack-portable-zip.sh ZIP FOLDER}
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
rm -f "$zip"
cd "$folder"
find . -type f -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -X -D -q "$zip" -@
