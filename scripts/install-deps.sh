#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests need.
# Idempotent: when everything is present it only runs a few dpkg queries.
set -euo pipefail

packages=(
  g++-mingw-w64-i686 wine wine32:i386 wine64 fonts-wine xvfb xauth
  build-essential cmake googletest libgtest-dev
  x11-apps x11-utils imagemagick libp11-kit-dev locales fonts-wqy-microhei
  clang libclang-rt-14-dev libbenchmark-dev libinih-dev python3 zip fonts-dejavu-core
  softhsm2 opensc
  # openssl makes the certificates the token tests put on SoftHSM2 and the simulator
  openssl
  # GnuTLS, for the native certificate decoder (token/posix/)
  libgnutls28-dev
  # makensis, for Kestrove-setup.exe
  nsis
  # wixl for Kestrove.msi; msitools' msiinfo reads packages back in the tests
  wixl msitools
  # scripts/sign.sh: Authenticode signing, a key on a PKCS#11 token through OpenSSL's engine;
  # openssl makes the tests' throw-away CA
  osslsigncode libengine-pkcs11-openssl openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run as root to install them" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine needs these locales to give Chinese code pages; without them it quietly uses 1252.
need_locale=0
for l in en_US.UTF-8 zh_CN.UTF-8 zh_TW.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}"; then need_locale=1; fi
done
if [ $need_locale = 1 ] && [ "$(id -u)" = 0 ]; then
  for l in "en_US.UTF-8 UTF-8" "zh_CN.UTF-8 UTF-8" "zh_TW.UTF-8 UTF-8"; do
    grep -qx "$l" /etc/locale.gen 2>/dev/null || echo "$l" >> /etc/locale.gen
  done
  locale-gen >/dev/null
fi
exit 0
