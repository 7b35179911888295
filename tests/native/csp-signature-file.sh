#!/usr/bin/env bash
# The CSP signature file's reader (cmake/CspSignature.cmake, through scripts/csp-signature.sh;
# the build calls the same function). A well-formed file reads back byte for byte whatever its
# comments and blanks; every malformed one is refused, since a byte read wrongly here would be
# written into every user's registry by Repair.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The bytes 00 01 .. 7F, sixteen to a line.
bytes() {
  local from=${1:-0} to=${2:-127} i
  for ((i = from; i <= to; i++)); do
    printf '%02X' "$i"
    if ((i % 16 == 15)); then printf '\n'; else printf ' '; fi
  done
}
counting=$(for ((i = 0; i < 128; i++)); do printf '%02x' "$i"; done)

# accepts NAME CONTENT: the file reads back as the bytes 00..7F.
accepts() {
  printf '%s' "$2" >"$work/$1.hex"
  local got
  if ! got=$(bash "$root/scripts/csp-signature.sh" "$work/$1.hex" 2>"$work/$1.err"); then
    echo "FAIL $1: refused: $(cat "$work/$1.err")"
    failures=$((failures + 1))
  elif [ "$got" != "$counting" ]; then
    echo "FAIL $1: read $got"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

# refuses NAME CONTENT WHY: the reader fails and says WHY (a fragment of its message).
refuses() {
  printf '%s' "$2" >"$work/$1.hex"
  local got
  if got=$(bash "$root/scripts/csp-signature.sh" "$work/$1.hex" 2>"$work/$1.err"); then
    echo "FAIL $1: accepted, read $got"
    failures=$((failures + 1))
  elif ! tr -s ' \n' ' ' <"$work/$1.err" | grep -qF -- "$3"; then
    echo "FAIL $1: refused without saying '$3':"
    cat "$work/$1.err"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

accepts plain "$(bytes)"
accepts comments-with-hex-numbers "# 0xFF 0xDE 0xAD: hex in a comment is no byte
$(bytes 0 63)
    # an indented comment, 12 34
$(bytes 64 127)
#"
accepts crlf-tabs-lower-case "$(bytes | tr 'A-F ' 'a-f\t' | sed 's/$/\r/')"
accepts one-line "$(bytes | tr '\n' ' ')"

refuses missing-byte "$(bytes 0 126)" "holds 127 bytes"
refuses extra-byte "$(bytes) 80" "holds 129 bytes"
refuses empty "" "holds 0 bytes"
refuses c-prefix "0x$(bytes)" "'x' is neither"
refuses comment-after-bytes "$(bytes 0 63) # the rest
$(bytes 64 127)" "'#' is neither"
refuses list-separator "$(bytes 0 63 | sed '1s/ /;/')
$(bytes 64 127)" "';' is neither"
refuses non-hex-letter "$(bytes | sed '8s/^../G0/')" ":8: 'G' is neither"
refuses odd-digit "$(bytes | sed '1s/^00 //') 0" "'0' is not one byte"
refuses bytes-run-together "$(bytes | sed '1s/^00 01/0001/')" "'0001' is not one byte"
refuses comma-separated "$(bytes | tr ' ' ',')" "',' is neither"
if bash "$root/scripts/csp-signature.sh" "$work/absent.hex" 2>"$work/absent.err" ||
  ! tr -s ' \n' ' ' <"$work/absent.err" | grep -qF "does not exist"; then
  echo "FAIL absent file: not refused as missing"
  failures=$((failures + 1))
else
  echo "ok   absent file"
fi

# The shipped file itself must read: the program's build reads it the same way.
if ! shipped=$(bash "$root/scripts/csp-signature.sh" 2>&1) || [ ${#shipped} != 256 ]; then
  echo "FAIL shipped runtime/CspSignature.hex: $shipped"
  failures=$((failures + 1))
else
  echo "ok   shipped runtime/CspSignature.hex"
fi

[ $failures = 0 ]
