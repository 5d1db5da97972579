#!/usr/bin/env bash
# The signing of a release, in its order (scripts/sign-release.sh), with throw-away keys
# made here (openssl): a code-signing certificate and its PFX with a password, a time-stamp
# authority's certificate (osslsigncode's own time stamp with it stands in for the RFC 3161
# servers, which need a network), and another certificate that signed nothing. From a
# release folder packed from the builds as scripts/release.sh lays one out:
#   - the signature and its time stamp verify against the throw-away certificates, and not
#     against the other one;
#   - each signed program, its signature removed, is the tested one byte for byte;
#   - each zip holds the files the tested zip held, its program the signed one, and
#     SHA256SUMS holds the signed files' sums (and BUILDINFO's, which says how they were
#     signed);
#   - the signed program, unpacked from its zip into a folder whose name holds a space and
#     ソ, starts under Wine and saves (unpacked_zip_test);
#   - the same release signs through a PKCS#11 token too (SoftHSM's, holding a throw-away
#     key), as a hardware token or a remote signer signs;
#   - a release whose sums do not hold, and a "signed" program that is not the tested one,
#     are refused; the PFX that the environment holds as text is written to disk and gone
#     again after the run, also after a run that fails.
#
#   tests/scripts/signed-program.sh [PRESET]    (win64 by default; both builds come first)
#
# Ends with "N skipped" and "N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tests/scripts/windows-prelude.sh
source scripts/lib/deps.sh
source scripts/lib/signing.sh
source scripts/lib/pack.sh
pelmora_ensure_osslsigncode >/dev/null || pelmora_fail "osslsigncode of backports"
# A PKCS#11 token that lives in files, and the OpenSSL engine that osslsigncode reaches it by.
pelmora_ensure_packages softhsm2 libengine-pkcs11-openssl >/dev/null || pelmora_fail "SoftHSM and OpenSSL's PKCS#11 engine"
work=$PWD/build/signed-program/$preset

# A self-signed certificate for PURPOSE (codeSigning or timeStamping) in FOLDER.
certificate() {  # certificate FOLDER PURPOSE NAME
  mkdir -p "$1"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$3" \
    -addext "extendedKeyUsage=critical,$2" -keyout "$1/key.pem" -out "$1/cert.pem" >/dev/null 2>&1
}

signed_release() {
  local release=$work/release version zip exe name program code
  for needed in build/win64/pelmora.exe build/win32/pelmora.exe "build/$preset/tests/package/unpacked_zip_test.exe"; do
    [ -f "$needed" ] || { pelmora_fail "$needed is missing: build the win64 and win32 presets first"; return; }
  done
  rm -rf "$work" && mkdir -p "$work/tmp"
  certificate "$work/keys" codeSigning "Pelmora throw-away test signer" &&
    certificate "$work/tsa" timeStamping "Pelmora throw-away time stamps" &&
    certificate "$work/other" codeSigning "Pelmora throw-away other signer" ||
    { pelmora_fail "openssl could not make the certificates"; return; }
  printf '%s' "throw-away $RANDOM$RANDOM" >"$work/keys/password"
  openssl pkcs12 -export -inkey "$work/keys/key.pem" -in "$work/keys/cert.pem" -out "$work/keys/cert.pfx" \
    -passout "file:$work/keys/password" || { pelmora_fail "openssl could not make the PFX"; return; }
  pelmora_test_release "$release" >"$work/pack.log" 2>&1 || { cat "$work/pack.log"; pelmora_fail "a release folder from the builds"; return; }
  version=$(cmake -P scripts/lib/version.cmake)
  export PELMORA_SIGN_CAFILE=$work/keys/cert.pem PELMORA_SIGN_TSA_CAFILE=$work/tsa/cert.pem
  export PELMORA_TSA_CERTS=$work/tsa/cert.pem PELMORA_TSA_KEY=$work/tsa/key.pem

  # The workflow's way: the PFX and its private CA as text in the environment.
  if PELMORA_SIGNING_PFX_BASE64=$(base64 -w0 "$work/keys/cert.pfx") PELMORA_SIGNING_PASSWORD=$(cat "$work/keys/password") \
     PELMORA_SIGN_CAFILE="" PELMORA_SIGNING_CA_PEM=$(cat "$work/keys/cert.pem") \
     TMPDIR=$work/tmp scripts/sign-release.sh "$release" >"$work/sign.log" 2>&1; then
    pelmora_pass "scripts/sign-release.sh signed the release ($(grep -c '^verified, signature and time stamp' "$work/sign.log") programs, each with a verified time stamp)"
  else
    cat "$work/sign.log"; pelmora_fail "scripts/sign-release.sh"; return
  fi
  [ -z "$(ls -A "$work/tmp")" ] && pelmora_pass "no key file is left after the run" ||
    pelmora_fail "the run left files behind: $(ls -A "$work/tmp")"

  local bad="" unsigned=$release.unsigned
  for name in win64:pelmora.exe win32:pelmora.exe check-win64:pelmora-check.exe check-win32:pelmora-check.exe; do
    IFS=: read -r kind exe <<<"$name"
    zip=Pelmora-$version-$kind.zip program=Pelmora-$version-$kind-$exe
    pelmora_verify_signed "$release/$program" "$work/verify-$program.log" >/dev/null ||
      bad+=" $program: no verified signature and time stamp;"
    PELMORA_SIGN_CAFILE=$work/other/cert.pem pelmora_verify_signed "$release/$program" "$work/other-$program.log" >/dev/null &&
      bad+=" $program: verifies against a certificate that did not sign it;"
    pelmora_unsigned_is "$release/$program" "$unsigned/$program" || bad+=" $program: unsigned, not the tested one;"
    cmp -s "$release/$program" <(unzip -p "$release/$zip" "$exe") || bad+=" $zip: not the signed $exe;"
    [ "$(unzip -Z1 "$release/$zip")" = "$(unzip -Z1 "$unsigned/$zip")" ] || bad+=" $zip: other files than the tested zip's;"
    cmp -s "$release/$program" "$unsigned/$program" && bad+=" $program: not signed;"
  done
  [ -z "$bad" ] && pelmora_pass "each program verifies with its time stamp, not against another certificate, is the tested one unsigned, and its zip holds it" ||
    pelmora_fail "the signed release:$bad"
  if (cd "$release" && sha256sum --quiet -c SHA256SUMS) && [ "$(wc -l <"$release/SHA256SUMS")" = 9 ] &&
     ! grep -qFf <(cut -d' ' -f1 "$unsigned/SHA256SUMS" | grep -v "$(sha256sum "$unsigned/BUILDINFO" | cut -d' ' -f1)") "$release/SHA256SUMS" &&
     grep -q '^signed: osslsigncode .*, pfx-base64$' "$release/BUILDINFO"; then
    pelmora_pass "SHA256SUMS holds the signed files' sums and BUILDINFO's; BUILDINFO: $(grep '^signed:' "$release/BUILDINFO")"
  else
    cat "$release/SHA256SUMS"; pelmora_fail "SHA256SUMS or BUILDINFO of the signed release"
  fi

  # The signed program as a user unpacks it, started under Wine, saving through its window.
  local folder="$work/ソフト 置き場"
  mkdir -p "$folder" && unzip -q "$release/Pelmora-$version-$preset.zip" -d "$folder"
  "$runner" "build/$preset/tests/package/unpacked_zip_test.exe" "$folder" >"$work/run.log" 2>&1
  code=$?
  pelmora_judge_gtest "the signed program from its zip starts under Wine and saves (unpacked_zip_test)" "$work/run.log" $code

  # The route of a hardware token or remote signer: a PKCS#11 module, here SoftHSM's, whose
  # token holds the key (imported from a throw-away one, which is then removed).
  local hsm=$work/hsm
  mkdir -p "$hsm/tokens" && printf 'directories.tokendir = %s\nobjectstore.backend = file\n' "$hsm/tokens" >"$hsm/softhsm2.conf"
  printf '%s' "$RANDOM$RANDOM" >"$hsm/pin"
  rm -rf "$work/token-release" && cp -a "$unsigned" "$work/token-release"
  if ! certificate "$hsm" codeSigning "Pelmora throw-away token signer" ||
     ! openssl pkcs8 -topk8 -nocrypt -in "$hsm/key.pem" -out "$hsm/key.p8" ||
     ! SOFTHSM2_CONF=$hsm/softhsm2.conf softhsm2-util --init-token --free --label pelmora --pin "$(cat "$hsm/pin")" \
         --so-pin "$RANDOM$RANDOM" >"$hsm/init.log" 2>&1 ||
     ! SOFTHSM2_CONF=$hsm/softhsm2.conf softhsm2-util --import "$hsm/key.p8" --token pelmora --label signer --id 01 \
         --pin "$(cat "$hsm/pin")" >>"$hsm/init.log" 2>&1; then
    cat "$hsm/init.log"; pelmora_fail "a SoftHSM token with a throw-away key"
  else
    rm -f "$hsm/key.pem" "$hsm/key.p8"
    if SOFTHSM2_CONF=$hsm/softhsm2.conf PELMORA_SIGN_PKCS11_MODULE=/usr/lib/softhsm/libsofthsm2.so \
       PELMORA_SIGN_PKCS11_KEY="pkcs11:token=pelmora;object=signer;type=private" PELMORA_SIGN_CERTS=$hsm/cert.pem \
       PELMORA_SIGN_PASSWORD_FILE=$hsm/pin PELMORA_SIGN_CAFILE=$hsm/cert.pem \
       scripts/sign-release.sh "$work/token-release" >"$work/token.log" 2>&1 &&
       grep -q '^signed: osslsigncode .*, pkcs11$' "$work/token-release/BUILDINFO" &&
       PELMORA_SIGN_CAFILE=$hsm/cert.pem pelmora_verify_signed "$work/token-release/Pelmora-$version-win32-pelmora.exe" "$work/token-verify.log" >/dev/null; then
      pelmora_pass "signed through a PKCS#11 token (SoftHSM), verified with its time stamp, the tested programs unsigned"
    else
      cat "$work/token.log"; pelmora_fail "scripts/sign-release.sh through a PKCS#11 token"
    fi
  fi

  # What is refused: sums that do not hold; a signed program that is not the tested one
  # (the 64-bit one, signed, handed in as the 32-bit one); and a failing run leaves no key.
  local refused=""
  cp -a "$unsigned" "$work/tampered" && printf 'x' >>"$work/tampered/Pelmora-$version-win64-pelmora.exe"
  scripts/sign-release.sh --signed "$release" "$work/tampered" >"$work/tampered.log" 2>&1 &&
    refused+=" a release whose SHA256SUMS does not hold;"
  mkdir -p "$work/swapped" && cp "$release"/*.exe "$work/swapped/" &&
    cp "$release/Pelmora-$version-win64-pelmora.exe" "$work/swapped/Pelmora-$version-win32-pelmora.exe"
  rm -rf "$work/again" && cp -a "$unsigned" "$work/again"
  scripts/sign-release.sh --signed "$work/swapped" "$work/again" >"$work/swapped.log" 2>&1 &&
    refused+=" a signed program that is not the tested one;"
  grep -q "is not the tested program" "$work/swapped.log" || refused+=" (the swap was refused for another reason: $(tail -n 1 "$work/swapped.log"));"
  rm -rf "$work/again" && cp -a "$unsigned" "$work/again"
  PELMORA_SIGNING_PFX_BASE64=$(base64 -w0 "$work/keys/cert.pfx") PELMORA_SIGNING_PASSWORD=$(cat "$work/keys/password") \
    PELMORA_TSA_KEY=$work/missing.pem TMPDIR=$work/tmp scripts/sign-release.sh "$work/again" >"$work/failing.log" 2>&1 &&
    refused+=" a signing without its time-stamp key;"
  [ -z "$(ls -A "$work/tmp")" ] || refused+=" the failing run left $(ls -A "$work/tmp");"
  [ -z "$refused" ] && pelmora_pass "refused: sums that do not hold, a signed program not the tested one; a failing run leaves no key" ||
    pelmora_fail "not refused:$refused"
}

pelmora_wine_prepare >/dev/null 2>&1 || pelmora_fail "the Wine prefix"
signed_release
pelmora_counts_summary
