#!/usr/bin/env bash
# Signs what ships (Authenticode, with osslsigncode) and prints the path of each signed file,
# one a line: Kestrove.exe, kestrove-check.exe, kestrove-lng.exe, Kestrove-setup.exe and
# Kestrove.msi. The setup and the package are made again around the signed programs, and the
# setup's uninstaller is signed before NSIS packs it. The signed files go to a folder of their
# own (build/win32/signed/ by default, emptied first); the unsigned build stays as it was.
#
#   sign.sh --pkcs12 FILE [--password-file FILE] [OPTIONS]
#   sign.sh --pkcs11-module MODULE --key-id ID --certificate FILE [--password-file FILE] [OPTIONS]
#
#   --pkcs12 FILE          the certificate and its private key in a PKCS#12 file
#   --pkcs11-module MODULE a key on a PKCS#11 token: the token's module (a .so), the key's ID
#   --key-id ID            as osslsigncode takes it (a pkcs11: URI, e.g.
#                          'pkcs11:token=NAME;object=LABEL;type=private'), and the certificate
#   --certificate FILE     (PEM or DER, with any intermediate certificates)
#   --password-file FILE   the PKCS#12 password, or the token's PIN, on its first line
#   --timestamp URL        an RFC 3161 time-stamp server (without one, a signature is only
#                          good while the certificate is)
#   --build-dir DIR        take the programs already built in DIR instead of building
#                          (scripts/build.sh win32)
#   --out DIR              where the signed files go (default: the build folder's signed/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '/^#   sign.sh --pkcs12/,/^#   --out/s/^# \{0,1\}//p' "$0" >&2; exit 2; }

# The uninstaller inside the setup: makensis runs this on it (installer/Kestrove.nsi), with
# the key's arguments in a file, one after another, each ended by a NUL.
if [ "${1:-}" = "--sign-in-place" ]; then
  mapfile -d '' key <"$2"
  osslsigncode sign "${key[@]}" -in "$3" -out "$3.signed" >&2
  mv "$3.signed" "$3"
  exit 0
fi

pkcs12='' module='' key_id='' certificate='' password='' timestamp='' build='' out=''
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --pkcs12) pkcs12=$2 ;;
    --pkcs11-module) module=$2 ;;
    --key-id) key_id=$2 ;;
    --certificate) certificate=$2 ;;
    --password-file) password=$2 ;;
    --timestamp) timestamp=$2 ;;
    --build-dir) build=$2 ;;
    --out) out=$2 ;;
    *) usage ;;
  esac
  shift 2
done
key=()
if [ -n "$pkcs12" ] && [ -z "$module$key_id$certificate" ]; then
  key=(-pkcs12 "$pkcs12")
elif [ -z "$pkcs12" ] && [ -n "$module" ] && [ -n "$key_id" ] && [ -n "$certificate" ]; then
  key=(-pkcs11module "$module" -key "$key_id" -certs "$certificate")
else
  usage
fi
[ -z "$password" ] || key+=(-readpass "$password")
key+=(-h sha256 -n Kestrove)
[ -z "$timestamp" ] || key+=(-ts "$timestamp")

if [ -z "$build" ]; then
  build=$root/build/win32
  bash "$root/scripts/build.sh" win32 Kestrove kestrove-check kestrove-lng >&2
fi
out=${out:-$build/signed}
# The version, publisher and copyright the build wrote beside what it built.
[ -f "$build/release-values.sh" ] ||
  { echo "sign.sh: $build has no release-values.sh; build it with scripts/build.sh win32" >&2; exit 1; }
source "$build/release-values.sh"
version=$KESTROVE_VERSION
epoch=$(bash "$root/scripts/make-msi.sh" --epoch)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"
sign() { osslsigncode sign "${key[@]}" -in "$1" -out "$2" >&2; }

for program in Kestrove.exe kestrove-check.exe kestrove-lng.exe; do
  sign "$build/$program" "$out/$program"
done

# The setup packs the signed programs, from copies with the one time of the release (NSIS
# keeps each file's time), and signs its uninstaller on the way.
mkdir "$work/setup" "$work/setup/lang"
cp "$out/Kestrove.exe" "$out/kestrove-check.exe" "$work/setup/"
cp "$root/lang"/Kestrove_*.lng "$work/setup/lang/"
chmod 644 "$work/setup"/*.exe "$work/setup/lang"/*
find "$work/setup" -exec touch -d "@$epoch" {} +
printf '%s\0' "${key[@]}" >"$work/key"
makensis -V2 -DVERSION="$version" -DVERSION_NUMBERS="$KESTROVE_VERSION_DOTTED" \
  -DPUBLISHER="$KESTROVE_PUBLISHER" -DCOPYRIGHT="$KESTROVE_COPYRIGHT" \
  -DPROGRAM="$work/setup/Kestrove.exe" \
  -DCHECK="$work/setup/kestrove-check.exe" -DLANGUAGES="$work/setup/lang" \
  -DOUTFILE="$work/Kestrove-setup.exe" \
  -DSIGN_UNINSTALLER="bash \"$root/scripts/sign.sh\" --sign-in-place \"$work/key\"" \
  "$root/installer/Kestrove.nsi" >&2
sign "$work/Kestrove-setup.exe" "$out/Kestrove-setup.exe"

SOURCE_DATE_EPOCH=$epoch bash "$root/scripts/make-msi.sh" "$version" "$out/Kestrove.exe" \
  "$out/kestrove-check.exe" "$root/lang" "$work/Kestrove.msi"
sign "$work/Kestrove.msi" "$out/Kestrove.msi"

for file in Kestrove.exe kestrove-check.exe kestrove-lng.exe Kestrove-setup.exe Kestrove.msi; do
  echo "$out/$file"
done
