#!/usr/bin/env bash
# Signing as the release signs (scripts/lib/signing.sh), with a throw-away certificate made
# here (openssl: a self-signed code-signing certificate, its PFX with a password): a copy of
# the build's pelmora.exe, finished as the release finishes it (scripts/lib/pe-finish.py),
# is signed; osslsigncode verify must accept the signature against that certificate and
# reject it against another; the signed program, unpacked beside a readme and licence into a
# folder whose name holds a space and ソ, must start under Wine and save (unpacked_zip_test);
# and removing the signature must give back the finished program byte for byte. No time
# stamp: that needs a time-stamp server on the network.
#
#   tests/scripts/signed-program.sh [PRESET]    (win64 by default; its build comes first)
#
# Ends with "N skipped" and "N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tests/scripts/windows-prelude.sh
source scripts/lib/signing.sh
work=build/signed-program/$preset

signed_program() {
  local code
  for needed in "build/$preset/pelmora.exe" "build/$preset/tests/package/unpacked_zip_test.exe"; do
    [ -f "$needed" ] || { pelmora_fail "$needed is missing: build the $preset preset first"; return; }
  done
  rm -rf "$work" && mkdir -p "$work/keys" "$work/other"
  # A certificate for code signing, valid for a day, and another one that signed nothing.
  for keys in "$work/keys" "$work/other"; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Pelmora throw-away test signer" \
      -addext extendedKeyUsage=codeSigning -keyout "$keys/key.pem" -out "$keys/cert.pem" >/dev/null 2>&1 ||
      { pelmora_fail "openssl could not make a certificate"; return; }
  done
  printf '%s' "throw-away $RANDOM$RANDOM" >"$work/keys/password"
  openssl pkcs12 -export -inkey "$work/keys/key.pem" -in "$work/keys/cert.pem" -out "$work/keys/cert.pfx" \
    -passout "file:$work/keys/password" || { pelmora_fail "openssl could not make the PFX"; return; }

  cp "build/$preset/pelmora.exe" "$work/finished.exe"
  /usr/bin/python3 scripts/lib/pe-finish.py "$work/finished.exe" || { pelmora_fail "pe-finish.py"; return; }
  cp "$work/finished.exe" "$work/pelmora.exe"
  if ! pelmora_sign "$work/pelmora.exe" "$work/keys/cert.pfx" "$work/keys/password"; then
    pelmora_fail "signing with the PFX"; return
  fi
  if cmp -s "$work/finished.exe" "$work/pelmora.exe"; then
    pelmora_fail "signing left the program as it was"; return
  fi
  pelmora_pass "signed with a throw-away certificate ($(stat -c %s "$work/finished.exe") -> $(stat -c %s "$work/pelmora.exe") bytes)"

  if osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/pelmora.exe" >"$work/verify.log" 2>&1 &&
     grep -q "Signature verification: ok" "$work/verify.log"; then
    pelmora_pass "osslsigncode verify: $(grep -m1 'Subject:' "$work/verify.log" | sed 's/^[[:space:]]*//')"
  else
    cat "$work/verify.log"; pelmora_fail "osslsigncode verify against the signing certificate"
  fi
  if osslsigncode verify -CAfile "$work/other/cert.pem" -in "$work/pelmora.exe" >"$work/verify-other.log" 2>&1; then
    pelmora_fail "osslsigncode verify accepted the signature against a certificate that did not sign it"
  else
    pelmora_pass "osslsigncode verify rejects it against another certificate"
  fi

  # The signed program as a user unpacks it, started under Wine, saving through its window.
  local folder="$work/ソフト 置き場"
  mkdir -p "$folder"
  cp "$work/pelmora.exe" "$folder/"
  "$runner" "build/$preset/tests/package/unpacked_zip_test.exe" "$PWD/$folder" >"$work/run.log" 2>&1
  code=$?
  pelmora_judge_gtest "the signed program starts under Wine and saves (unpacked_zip_test)" "$work/run.log" $code

  if osslsigncode remove-signature -in "$work/pelmora.exe" -out "$work/unsigned.exe" >"$work/remove.log" 2>&1 &&
     cmp "$work/finished.exe" "$work/unsigned.exe"; then
    pelmora_pass "the signature removed, the program is the finished one byte for byte"
  else
    cat "$work/remove.log"; pelmora_fail "removing the signature does not give back the finished program"
  fi
}

pelmora_wine_prepare >/dev/null 2>&1 || pelmora_fail "the Wine prefix"
signed_program
pelmora_counts_summary
