#!/usr/bin/env bash
# Signing as a company shipping zem signs it: a throw-away certificate and key
# (the key behind a passphrase file), given to the install step through the
# environment as docs/RELEASING.md says, sign the installed zem.dll and zemtool.exe;
# osslsigncode verifies both against that certificate, reports a copy with one
# byte changed, and the signed zemtool.exe and zem.dll still load and answer
# under Wine. Without the variables nothing is signed, and the install says so.
#   signing_test.sh BUILD EXAMPLE.json EMULATOR...
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
build=$1 example=$2
shift 2
run=("$@")

make_scratch
cd "$scratch" || exit 1
for tool in openssl osslsigncode; do
  command -v $tool > /dev/null || { echo "FAILED: no $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
echo "a passphrase of the test's own" > passphrase
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=zem signing test" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -passout file:passphrase -keyout key.pem -out certificate.pem > openssl.log 2>&1 ||
  { cat openssl.log; echo "FAILED: openssl made no certificate" >&2; exit 1; }

ZEM_SIGNING_CERTIFICATE=$scratch/certificate.pem ZEM_SIGNING_KEY=$scratch/key.pem \
  ZEM_SIGNING_PASSWORD_FILE=$scratch/passphrase \
  cmake --install "$build" --prefix "$scratch/signed" --component zem > signed.log 2>&1 ||
  { cat signed.log; fail "the signed install failed"; }
for binary in bin/zem.dll bin/zemtool.exe; do
  grep -q "Signed: $binary" signed.log || fail "the install did not say it signed $binary"
  osslsigncode verify -CAfile certificate.pem -in "signed/$binary" > verify.log 2>&1 ||
    { cat verify.log; fail "$binary does not verify"; continue; }
  grep -q "Signature verification: ok" verify.log || fail "$binary verified without saying so: $(tail -n 3 verify.log)"
  # One byte of its code changed.
  cp "signed/$binary" changed
  offset=$((0x400 + 16))
  byte=$(od -An -tu1 -j $offset -N 1 changed | tr -d ' ')
  printf "\\$(printf %03o $((byte ^ 1)))" | dd of=changed bs=1 seek=$offset conv=notrunc 2> /dev/null
  if osslsigncode verify -CAfile certificate.pem -in changed > changed.log 2>&1; then
    fail "$binary with one byte changed still verifies"
  fi
  echo "$binary: signed and verified; with one byte changed: $(grep -m1 -iE 'mismatch|failed' changed.log)"
done

# The signed binaries at work under Wine.
"${run[@]}" signed/bin/zemtool.exe build "$example" -o sampad.zem 2> err || fail "signed zemtool.exe build: $(cat err)"
"${run[@]}" signed/bin/zemtool.exe show sampad.zem > out 2> err || fail "signed zemtool.exe show: $(cat err)"
grep -q "^entries at level 2: 3" out || fail "the signed zem.dll answered: $(head -c 300 out)"

# Unsigned, without the variables.
env -u ZEM_SIGNING_CERTIFICATE -u ZEM_SIGNING_KEY \
  cmake --install "$build" --prefix "$scratch/unsigned" --component zem > unsigned.log 2>&1 ||
  { cat unsigned.log; fail "the unsigned install failed"; }
grep -q "Not signed" unsigned.log || fail "the unsigned install did not say it signed nothing"
if osslsigncode verify -CAfile certificate.pem -in unsigned/bin/zem.dll > /dev/null 2>&1; then
  fail "the unsigned install's zem.dll verifies"
fi

finish
