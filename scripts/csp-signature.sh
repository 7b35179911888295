#!/usr/bin/env bash
# Prints the CSP signature the program expects, as one line of lower-case hex, for the scripts
# that seed or check a registry. It reads runtime/CspSignature.hex (or the file given) with
# the same strict reader the build uses (cmake/CspSignature.cmake), so the scripts and the
# program can never disagree, and a malformed file fails here as it fails the build.
#   csp-signature.sh [signature.hex]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec cmake -D CSP_SIGNATURE_FILE="${1:-$root/runtime/CspSignature.hex}" \
  -P "$root/cmake/CspSignature.cmake"
