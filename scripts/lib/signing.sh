# Authenticode signing of the release's programs with osslsigncode. Sourced by
# scripts/release.sh and the signing test.
#
#   pelmora_sign PROGRAM PFX PASSWORD-FILE [TIME-STAMP-URL]: signs PROGRAM in place with
#   the certificate and key of PFX (SHA-256, the program's name and project page in the
#   signature) and, with TIME-STAMP-URL, an RFC 3161 time stamp from that server, so that
#   the signature stays valid after the certificate expires. The program must have been
#   finished by scripts/lib/pe-finish.py first: removing the signature then gives back its
#   bytes exactly.
#
#   pelmora_sign_release PROGRAM...: signs them when the environment holds a certificate,
#   PELMORA_SIGNING_PFX_BASE64 (the PFX file, base64) and PELMORA_SIGNING_PASSWORD (the
#   workflow takes both from the repository's secrets), with the time stamp of
#   PELMORA_TIMESTAMP_URL (http://timestamp.digicert.com unless set); without them it says
#   that the programs stay unsigned. Fails when only one of the two is set.
source "$(dirname "${BASH_SOURCE[0]}")/repository.sh"

pelmora_sign() {
  local program=$1 pfx=$2 password=$3 url=${4:-} signed
  # osslsigncode writes a file of its own: a name that no file has yet.
  signed="$program.signing-$$"
  rm -f "$signed"
  local stamp=()
  [ -z "$url" ] || stamp=(-ts "$url")
  if ! osslsigncode sign -pkcs12 "$pfx" -readpass "$password" -h sha256 -n Pelmora \
         -i "https://github.com/$(pelmora_repository)" "${stamp[@]}" -in "$program" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log"; rm -f "$signed" "$signed.log"
    echo "error: osslsigncode could not sign $program" >&2
    return 1
  fi
  rm -f "$signed.log"
  cat "$signed" >"$program" && rm -f "$signed"
}

pelmora_sign_release() {
  local pfx=${PELMORA_SIGNING_PFX_BASE64:-} password=${PELMORA_SIGNING_PASSWORD:-}
  if [ -z "$pfx" ] && [ -z "$password" ]; then
    echo "unsigned: no code-signing certificate (PELMORA_SIGNING_PFX_BASE64, PELMORA_SIGNING_PASSWORD)"
    return 0
  fi
  if [ -z "$pfx" ] || [ -z "$password" ]; then
    echo "error: a code-signing certificate needs both PELMORA_SIGNING_PFX_BASE64 and PELMORA_SIGNING_PASSWORD" >&2
    return 1
  fi
  local keys program code=0
  keys=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-keys.XXXXXX") || return 1
  chmod 700 "$keys"
  if base64 -d <<<"$pfx" >"$keys/cert.pfx" 2>/dev/null; then
    printf '%s' "$password" >"$keys/password"
    for program in "$@"; do
      pelmora_sign "$program" "$keys/cert.pfx" "$keys/password" "${PELMORA_TIMESTAMP_URL:-http://timestamp.digicert.com}" ||
        { code=1; break; }
      echo "signed, with a time stamp: $program"
    done
  else
    echo "error: PELMORA_SIGNING_PFX_BASE64 is not base64" >&2
    code=1
  fi
  rm -rf "$keys"
  return $code
}
