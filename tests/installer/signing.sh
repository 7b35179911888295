#!/usr/bin/env bash
# scripts/sign.sh with a throw-away CA and code-signing certificate made here: it prints the
# five signed files, each of which `osslsigncode verify` accepts against that CA and refuses
# against another CA, and refuses once one byte of its signed content is changed; the unsigned
# build is left as it was. Then the same with the key on a PKCS#11 token (SoftHSM2).
# The signed files of the first run stay in OUT for the Wine scenarios (cmake/Signing.cmake),
# with the CA as OUT/ca.pem.
#   signing.sh <build folder with Kestrove.exe, kestrove-check.exe, kestrove-lng.exe> <OUT>
set -uo pipefail
build=$1 out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scenario-checks.sh"
shipped="Kestrove.exe kestrove-check.exe kestrove-lng.exe Kestrove-setup.exe Kestrove.msi"

# A CA, and a code-signing certificate it issued; another CA that issued nothing of ours.
cat >"$work/extensions.cnf" <<'EOF'
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
make_ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.pem" -days 2 \
    -subj "/CN=$1" -config "$work/extensions.cnf" -extensions ca 2>/dev/null
}
make_ca "Throw-away CA" && make_ca "Other CA" || fail "making the CAs"
openssl req -newkey rsa:2048 -nodes -keyout "$work/signer.key" -out "$work/signer.csr" \
  -subj "/CN=Ostermere release" 2>/dev/null &&
  openssl x509 -req -in "$work/signer.csr" -CA "$work/Throw-away CA.pem" \
    -CAkey "$work/Throw-away CA.key" -CAcreateserial -days 2 -out "$work/signer.pem" \
    -extfile "$work/extensions.cnf" -extensions signer 2>/dev/null || fail "making the certificate"
printf 'not-a-real-secret\n' >"$work/password"
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
  -passout "file:$work/password" || fail "making the PKCS#12 file"
ca="$work/Throw-away CA.pem"

# The offset of a byte inside what the signature covers: halfway to the signature in a
# program (its certificate table, found from the PE header), and inside the summary
# information of a package (a stream the package's signature covers; scripts/msi-summary.py
# finds it in the compound file).
covered_byte() {
  PYTHONDONTWRITEBYTECODE=1 python3 - "$1" "$root/scripts/msi-summary.py" <<'EOF'
import importlib.util, struct, sys
path, helper = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
if data[:2] == b"MZ":
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    directories = optional + (96 if struct.unpack_from("<H", data, optional)[0] == 0x10B else 112)
    table, size = struct.unpack_from("<II", data, directories + 4 * 8)
    assert table > 0 and size > 0, "no signature"
    print(table // 2)
else:
    found = importlib.util.spec_from_file_location("msi_summary", helper)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    offsets = module.CompoundFile(data).stream_offsets(module.SUMMARY_NAME)
    print(offsets[len(offsets) // 2])
EOF
}
# checks LABEL FOLDER: every shipped file in FOLDER verifies, and fails once changed.
checks() {
  local file offset
  for file in $shipped; do
    osslsigncode verify -CAfile "$ca" -in "$2/$file" >"$work/verify" 2>&1 &&
      grep -q 'Signature verification: ok' "$work/verify" &&
      ok "$1: $file verifies against the CA" ||
      fail "$1: $file does not verify: $(grep -i -e error -e fail "$work/verify" | head -3)"
    offset=$(covered_byte "$2/$file") || { fail "$1: $file: no signed byte found"; continue; }
    cp "$2/$file" "$work/changed"
    printf "\\x$(printf %02x $(( $(od -An -tu1 -j "$offset" -N1 "$work/changed") ^ 1 )))" |
      dd of="$work/changed" bs=1 seek="$offset" conv=notrunc status=none
    cmp -s "$2/$file" "$work/changed" && { fail "$1: $file: the byte did not change"; continue; }
    osslsigncode verify -CAfile "$ca" -in "$work/changed" >/dev/null 2>&1 &&
      fail "$1: $file verifies with byte $offset changed" ||
      ok "$1: $file with byte $offset changed is refused"
  done
}

before=$(cd "$build" && sha256sum Kestrove.exe kestrove-check.exe kestrove-lng.exe)
rm -rf "$out"
bash "$root/scripts/sign.sh" --pkcs12 "$work/signer.p12" --password-file "$work/password" \
  --build-dir "$build" --out "$out/signed" >"$work/printed" 2>"$work/log"
expect "sign.sh --pkcs12: exit status" $? 0
expect "sign.sh prints each signed file" "$(cat "$work/printed")" \
  "$(for file in $shipped; do echo "$out/signed/$file"; done)"
checks "PKCS#12" "$out/signed"
osslsigncode verify -CAfile "$work/Other CA.pem" -in "$out/signed/Kestrove.exe" >/dev/null 2>&1 &&
  fail "Kestrove.exe verifies against a CA that never issued its certificate" ||
  ok "Kestrove.exe is refused against another CA"
expect "the unsigned build is left as it was" \
  "$(cd "$build" && sha256sum Kestrove.exe kestrove-check.exe kestrove-lng.exe)" "$before"
cp "$ca" "$out/ca.pem"

# The same key on a PKCS#11 token.
export SOFTHSM2_CONF="$work/softhsm2.conf"
mkdir "$work/tokens"
echo "directories.tokendir = $work/tokens" >"$SOFTHSM2_CONF"
printf '24680\n' >"$work/pin"
module=/usr/lib/softhsm/libsofthsm2.so
openssl pkcs8 -topk8 -nocrypt -in "$work/signer.key" -out "$work/signer.p8" &&
  softhsm2-util --init-token --free --label release --pin 24680 --so-pin 13579 >/dev/null &&
  softhsm2-util --import "$work/signer.p8" --token release --label signing --id 01 \
    --pin 24680 >/dev/null || fail "putting the key on a SoftHSM2 token"
bash "$root/scripts/sign.sh" --pkcs11-module "$module" \
  --key-id 'pkcs11:token=release;object=signing;type=private' --certificate "$work/signer.pem" \
  --password-file "$work/pin" --build-dir "$build" --out "$work/token" >/dev/null 2>"$work/log"
expect "sign.sh --pkcs11-module: exit status" $? 0
checks "PKCS#11" "$work/token"
printf '11111\n' >"$work/wrong-pin"
bash "$root/scripts/sign.sh" --pkcs11-module "$module" \
  --key-id 'pkcs11:token=release;object=signing;type=private' --certificate "$work/signer.pem" \
  --password-file "$work/wrong-pin" --build-dir "$build" --out "$work/refused" >"$work/printed" 2>&1
status=$?
[ $status != 0 ] && ok "a wrong PIN: sign.sh fails (exit status $status)" ||
  fail "sign.sh succeeded with a wrong PIN"

echo "signing: $failures failed"
[ $failures = 0 ]
