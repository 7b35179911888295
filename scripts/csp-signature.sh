#!/usr/bin/env bash
# Prints the CSP signature the program expects, as hex, read from the one place that defines
# it (runtime/CspSignature.cpp), for the scripts that seed or check a registry.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
grep -o '0x[0-9A-Fa-f][0-9A-Fa-f]' "$root/runtime/CspSignature.cpp" | sed 's/^0x//' | tr -d '\n' |
  tr 'A-F' 'a-f'
