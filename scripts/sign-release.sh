#!/usr/bin/env bash
# Signs a release that scripts/release.sh made, in the order that keeps the tested bytes:
# the programs were finished and tested unsigned; here each is signed (or taken signed
# from a signing service), its signature and time stamp are verified, it is shown to be,
# its signature removed, the tested program byte for byte; then the zips are packed again
# with the signed programs in place of the unsigned ones (each zip holding exactly the
# files it held, only the program signed), and SHA256SUMS is written anew over the signed
# files and BUILDINFO, which says how they were signed.
#
#   scripts/sign-release.sh [--signed FOLDER] [RELEASE-FOLDER]
#
# RELEASE-FOLDER is build/release by default; its SHA256SUMS must hold (the tested files).
# Without --signed, osslsigncode signs with the key that the environment names
# (scripts/lib/signing.sh: a PKCS#11 token or remote signer, or a PFX); with --signed, the
# programs of the same names in FOLDER are the signed ones (SignPath's, in the workflow).
# The signature is verified against the system's CA bundle (PELMORA_SIGN_CAFILE in its
# place; PELMORA_SIGNING_CA_PEM, a private CA's certificate as text, added to it). The
# unsigned release is kept in RELEASE-FOLDER.unsigned. A key written to disk lives in a
# folder of its own, removed however the script ends.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/deps.sh
source scripts/lib/signing.sh
source scripts/lib/pack.sh
pelmora_ensure_packages python3 unzip openssl ca-certificates
pelmora_ensure_osslsigncode
signed_from=""
if [ "${1:-}" = --signed ]; then
  signed_from=$(realpath "$2"); shift 2
fi
release=$(realpath "${1:-build/release}")
unsigned=$release.unsigned
python=/usr/bin/python3

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# A private certificate's CA (PELMORA_SIGNING_CA_PEM, text), trusted beside the system's.
if [ -n "${PELMORA_SIGNING_CA_PEM:-}" ] && [ -z "${PELMORA_SIGN_CAFILE:-}" ]; then
  { cat /etc/ssl/certs/ca-certificates.crt; printf '%s\n' "$PELMORA_SIGNING_CA_PEM"; } >"$work/ca.pem"
  export PELMORA_SIGN_CAFILE=$work/ca.pem
fi
(cd "$release" && sha256sum --quiet -c SHA256SUMS) ||
  { echo "error: $release/SHA256SUMS does not hold: not the release that was tested" >&2; exit 1; }
grep -q '^signed: ' "$release/BUILDINFO" && { echo "error: $release is signed already" >&2; exit 1; }
version=$(sed -n 's/^Pelmora //p' "$release/BUILDINFO")
epoch=$(date -u -d "$(sed -n 's/^commit time: //p' "$release/BUILDINFO")" +%s)
if [ -z "$signed_from" ]; then
  route=$(pelmora_signing_route)
  [ "$route" != none ] || { echo "error: no code-signing key (scripts/lib/signing.sh names the routes)" >&2; exit 1; }
  pelmora_signing_key "$work/key"
  how="osslsigncode $(dpkg-query -W -f='${Version}' osslsigncode 2>/dev/null || osslsigncode --version | head -n 1), $route"
else
  how="a signing service (the programs of $(basename "$signed_from"))"
fi

rm -rf "$unsigned" "$work/out"
cp -a "$release" "$unsigned"
mkdir -p "$work/out"
for kind in win64:pelmora.exe win32:pelmora.exe check-win64:pelmora-check.exe check-win32:pelmora-check.exe; do
  IFS=: read -r name exe <<<"$kind"
  zip=Pelmora-$version-$name.zip
  program=Pelmora-$version-$name-$exe
  # The tested program: the one beside the zip, which is also the zip's own.
  cmp -s "$unsigned/$program" <(unzip -p "$unsigned/$zip" "$exe") ||
    { echo "error: $zip does not hold $program" >&2; exit 1; }
  cp "$unsigned/$program" "$work/out/$program"
  if [ -z "$signed_from" ]; then
    pelmora_sign "$work/out/$program" "$work/key"
  else
    [ -f "$signed_from/$program" ] || { echo "error: $signed_from holds no signed $program" >&2; exit 1; }
    cp "$signed_from/$program" "$work/out/$program"
  fi
  pelmora_verify_signed "$work/out/$program" "$work/verify-$program.log" ||
    { cat "$work/verify-$program.log"; exit 1; }
  pelmora_unsigned_is "$work/out/$program" "$unsigned/$program" ||
    { echo "error: $program, its signature removed, is not the tested program" >&2; exit 1; }
  echo "its signature removed, the tested program byte for byte: $program"
  cp "$work/out/$program" "$work/$exe"
  pelmora_repack "$unsigned/$zip" "$work/$exe" "$work/out/$zip" "$epoch"
  rm -f "$work/$exe"
  # Exactly the files the tested zip held, only the program signed.
  "$python" - "$unsigned/$zip" "$work/out/$zip" "$exe" "$work/out/$program" <<'PY' || exit 1
import sys, zipfile
tested, signed, exe, program = sys.argv[1:]
a, b = zipfile.ZipFile(tested), zipfile.ZipFile(signed)
if a.namelist() != b.namelist():
    sys.exit(f"error: {signed} holds {b.namelist()}, the tested zip {a.namelist()}")
for name in a.namelist():
    want = open(program, "rb").read() if name == exe else a.read(name)
    if b.read(name) != want:
        sys.exit(f"error: {signed}: {name} is not the {'signed program' if name == exe else 'tested file'}")
PY
  echo "holds the tested files, the program signed: $zip"
done

rm -f "$release"/*.zip "$release"/*.exe
cp "$work/out"/* "$release/"
echo "signed: $how" >>"$release/BUILDINFO"
(cd "$release" && LC_ALL=C ls -- *.zip *.exe BUILDINFO | LC_ALL=C sort | xargs sha256sum -- >SHA256SUMS)
echo
echo "Signed release in $release (the unsigned one in $unsigned):"
sed 's/^/  /' "$release/SHA256SUMS"
