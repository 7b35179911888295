#!/usr/bin/env bash
# Prints the time every shipped file is stamped with, in seconds since 1970: SOURCE_DATE_EPOCH
# when it is set, else the last commit's time, else (a tree exported by git archive, which has
# no .git) the newest time among the tree's own files, which git archive sets to the commit's.
# Usage: source-date-epoch.sh [SOURCE_TREE]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  echo "$epoch"
else
  newest=$(find "$root" -path "$root/build" -prune -o -type f -printf '%T@\n' |
    sort -n | tail -n 1)
  [ -n "$newest" ] || { echo "source-date-epoch: no file under $root" >&2; exit 1; }
  echo "${newest%.*}"
fi
