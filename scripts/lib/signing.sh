# Authenticode signing of the release's programs with osslsigncode, and the checks of a
# signed program. Sourced by scripts/sign-release.sh and the signing test.
#
# The key, one of (docs/releasing.md says what each route needs):
#   PELMORA_SIGN_PKCS11_MODULE  a PKCS#11 module (the token's or the remote signer's
#                               library), with PELMORA_SIGN_PKCS11_KEY (the key's PKCS#11
#                               URI), PELMORA_SIGN_CERTS (the certificate and its chain, PEM;
#                               else PELMORA_SIGN_PKCS11_CERT, the certificate's URI on the
#                               token) and, where the token asks, PELMORA_SIGN_PASSWORD_FILE
#                               (its PIN);
#   PELMORA_SIGN_PFX            a PFX file (a private or test certificate: public CAs issue
#                               no PFX any more), with PELMORA_SIGN_PASSWORD_FILE;
#   PELMORA_SIGNING_PFX_BASE64  the same PFX as text, with PELMORA_SIGNING_PASSWORD: what a
#                               tag's signing job takes from its protected environment.
#                               pelmora_signing_key writes it into a folder of its own that
#                               the caller removes on every exit.
# The time stamp: RFC 3161 servers, tried in order (-ts once each), PELMORA_TIMESTAMP_URLS
# (by default $pelmora_timestamp_urls); or, for a test without a network, the time-stamp
# authority's certificate and key PELMORA_TSA_CERTS and PELMORA_TSA_KEY (osslsigncode's
# own time stamp). PELMORA_TIMESTAMP_URLS set empty and no TSA: no time stamp, said so.
#
#   pelmora_signing_route: prints pkcs11, pfx, pfx-base64 or none; fails on a half-given key.
#   pelmora_signing_key FOLDER: makes a key that the environment holds as text into files
#     of FOLDER (mode 700); nothing for the other routes.
#   pelmora_sign PROGRAM FOLDER: signs PROGRAM in place (SHA-256, the program's name and
#     project page in the signature), with the time stamp. The program must have been
#     finished by scripts/lib/pe-finish.py: removing the signature then gives back its bytes.
#   pelmora_verify_signed PROGRAM LOG: osslsigncode verify against PELMORA_SIGN_CAFILE and
#     PELMORA_SIGN_TSA_CAFILE (the system's CA bundle by default): the signature must verify,
#     and the time stamp too unless there is none by choice (see above). The output in LOG.
#   pelmora_unsigned_is PROGRAM TESTED: whether PROGRAM, its signature removed, is TESTED
#     byte for byte.
source "$(dirname "${BASH_SOURCE[0]}")/repository.sh"

# Two RFC 3161 services of public CAs; the second stands in when the first does not answer.
pelmora_timestamp_urls="http://timestamp.digicert.com http://timestamp.sectigo.com"

pelmora_signing_route() {
  if [ -n "${PELMORA_SIGN_PKCS11_MODULE:-}" ]; then
    [ -n "${PELMORA_SIGN_PKCS11_KEY:-}" ] && [ -n "${PELMORA_SIGN_CERTS:-}${PELMORA_SIGN_PKCS11_CERT:-}" ] ||
      { echo "error: PELMORA_SIGN_PKCS11_MODULE needs PELMORA_SIGN_PKCS11_KEY and PELMORA_SIGN_CERTS (or PELMORA_SIGN_PKCS11_CERT)" >&2; return 1; }
    echo pkcs11
  elif [ -n "${PELMORA_SIGN_PFX:-}" ]; then
    [ -f "${PELMORA_SIGN_PASSWORD_FILE:-}" ] ||
      { echo "error: PELMORA_SIGN_PFX needs PELMORA_SIGN_PASSWORD_FILE, a file holding its password" >&2; return 1; }
    echo pfx
  elif [ -n "${PELMORA_SIGNING_PFX_BASE64:-}${PELMORA_SIGNING_PASSWORD:-}" ]; then
    [ -n "${PELMORA_SIGNING_PFX_BASE64:-}" ] && [ -n "${PELMORA_SIGNING_PASSWORD:-}" ] ||
      { echo "error: a code-signing PFX needs both PELMORA_SIGNING_PFX_BASE64 and PELMORA_SIGNING_PASSWORD" >&2; return 1; }
    echo pfx-base64
  else
    echo none
  fi
}

pelmora_signing_key() {
  local folder=$1
  [ "$(pelmora_signing_route)" = pfx-base64 ] || return 0
  mkdir -p "$folder" && chmod 700 "$folder" || return 1
  if ! base64 -d <<<"$PELMORA_SIGNING_PFX_BASE64" >"$folder/cert.pfx" 2>/dev/null; then
    echo "error: PELMORA_SIGNING_PFX_BASE64 is not base64" >&2
    return 1
  fi
  printf '%s' "$PELMORA_SIGNING_PASSWORD" >"$folder/password"
}

pelmora_sign() {
  local program=$1 folder=$2 signed key=() stamp=() url
  case $(pelmora_signing_route) in
    pkcs11)
      key=(-pkcs11module "$PELMORA_SIGN_PKCS11_MODULE" -key "$PELMORA_SIGN_PKCS11_KEY")
      if [ -n "${PELMORA_SIGN_CERTS:-}" ]; then key+=(-certs "$PELMORA_SIGN_CERTS"); else key+=(-pkcs11cert "$PELMORA_SIGN_PKCS11_CERT"); fi
      [ -z "${PELMORA_SIGN_PASSWORD_FILE:-}" ] || key+=(-readpass "$PELMORA_SIGN_PASSWORD_FILE") ;;
    pfx) key=(-pkcs12 "$PELMORA_SIGN_PFX" -readpass "$PELMORA_SIGN_PASSWORD_FILE") ;;
    pfx-base64) key=(-pkcs12 "$folder/cert.pfx" -readpass "$folder/password") ;;
    *) echo "error: no code-signing key (scripts/lib/signing.sh names the routes)" >&2; return 1 ;;
  esac
  if [ -n "${PELMORA_TSA_CERTS:-}" ]; then
    stamp=(-TSA-certs "$PELMORA_TSA_CERTS" -TSA-key "$PELMORA_TSA_KEY")
  else
    for url in ${PELMORA_TIMESTAMP_URLS-$pelmora_timestamp_urls}; do stamp+=(-ts "$url"); done
  fi
  # osslsigncode writes a file of its own: a name that no file has yet.
  signed="$program.signing-$$"
  rm -f "$signed"
  if ! osslsigncode sign "${key[@]}" -h sha256 -n Pelmora -i "https://github.com/$(pelmora_repository)" \
         "${stamp[@]}" -in "$program" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log"; rm -f "$signed" "$signed.log"
    echo "error: osslsigncode could not sign $program" >&2
    return 1
  fi
  rm -f "$signed.log"
  cat "$signed" >"$program" && rm -f "$signed"
}

# Whether the signing gives no time stamp by choice.
pelmora_no_timestamp() {
  [ -z "${PELMORA_TSA_CERTS:-}" ] && [ -n "${PELMORA_TIMESTAMP_URLS+set}" ] && [ -z "$PELMORA_TIMESTAMP_URLS" ]
}

pelmora_verify_signed() {
  local program=$1 log=$2 bundle=/etc/ssl/certs/ca-certificates.crt
  osslsigncode verify -in "$program" -CAfile "${PELMORA_SIGN_CAFILE:-$bundle}" \
    -TSA-CAfile "${PELMORA_SIGN_TSA_CAFILE:-$bundle}" >"$log" 2>&1
  local code=$?
  if [ "$code" != 0 ] || ! grep -q '^Signature verification: ok' "$log"; then
    echo "the signature of $program does not verify (osslsigncode verify, $log)"; return 1
  fi
  if grep -q '^Timestamp Server Signature verification: ok' "$log"; then
    echo "verified, signature and time stamp: $program"
  elif pelmora_no_timestamp; then
    echo "verified, signature (no time stamp: PELMORA_TIMESTAMP_URLS is empty): $program"
  else
    echo "the time stamp of $program is missing or does not verify (osslsigncode verify, $log)"; return 1
  fi
}

pelmora_unsigned_is() {
  local program=$1 tested=$2 unsigned="$1.unsigned-$$" code=0
  rm -f "$unsigned"
  osslsigncode remove-signature -in "$program" -out "$unsigned" >/dev/null 2>&1 && cmp -s "$unsigned" "$tested" || code=1
  rm -f "$unsigned"
  return $code
}
