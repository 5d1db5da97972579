# The published JSON schemas that the package manifests are validated against: winget's
# manifest schemas 1.12.0 and 1.28.0 (microsoft/winget-cli, schemas/JSON/manifests/) and
# Scoop's app manifest schema (ScoopInstaller/Scoop, schema.json), each at a pinned commit
# with its SHA-256, in the layout winget-1.12.0/, winget-1.28.0/, scoop/. Sourced by the
# manifests' test and the release job.
#
#   pelmora_schemas CACHE: prints the folder that holds them, from the first of:
#   PELMORA_SCHEMAS (a folder of that layout, taken as it is); ../shared/schemas beside the
#   repository, where it exists (its files must have the pinned sums); CACHE, where the
#   files are downloaded at the pinned commits once (and kept), each checked against its
#   sum. Fails saying why and what to do where none of them can be had.
#
#   pelmora_schemas_download CACHE: that download alone.
pelmora_schemas_winget=https://raw.githubusercontent.com/microsoft/winget-cli/fa3d9e511d1bd9bed2f1b72e9f0fa25323e7f3eb
pelmora_schemas_scoop=https://raw.githubusercontent.com/ScoopInstaller/Scoop/b588a06e41d920d2123ec70aee682bae14935939
# FILE (in the layout), its address, its SHA-256.
pelmora_schemas_pins=(
  "winget-1.12.0/manifest.version.1.12.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.12.0/manifest.version.1.12.0.json 0cdf9c17a0d19221a3612980c95a47d120c4ce532157177aa6af4368a8a78273"
  "winget-1.12.0/manifest.installer.1.12.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.12.0/manifest.installer.1.12.0.json 47de5aefdea4e7ccbc8ab4e32e8230671300054bd4f688cd7ca8bdebf459f006"
  "winget-1.12.0/manifest.defaultLocale.1.12.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.12.0/manifest.defaultLocale.1.12.0.json b87eaa2252daf0bc9b2d495a3f7f5547b8b36236bdcc0543cf9f7403bd56707e"
  "winget-1.12.0/manifest.locale.1.12.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.12.0/manifest.locale.1.12.0.json f049048815dc30599722f0419545c6dbfc8e51c2fb52ff4ac113a60069032ab7"
  "winget-1.12.0/manifest.singleton.1.12.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.12.0/manifest.singleton.1.12.0.json b82b7436c407dd54b7c74433a546951c61dc552981d707fc6beea78f96c312ef"
  "winget-1.12.0/LICENSE $pelmora_schemas_winget/LICENSE 27ebda9d51f0a56b7e281ccd8230a27236dcb51c05f64b07869ecf6e965d68b0"
  "winget-1.28.0/manifest.version.1.28.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.28.0/manifest.version.1.28.0.json 5c9fa37ebe70dd410114157d31e4d9e84451b2bb8890e1c4345b4c690406ee1a"
  "winget-1.28.0/manifest.installer.1.28.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.28.0/manifest.installer.1.28.0.json 2caa4cd3a630c284b5ef750522e2e5861f751f376180b89cd29873eb30504ef4"
  "winget-1.28.0/manifest.defaultLocale.1.28.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.28.0/manifest.defaultLocale.1.28.0.json 734c069c82470e3436d274fb381bfbe03e22f8fbfae2d2dd50df7dc055a3e061"
  "winget-1.28.0/manifest.locale.1.28.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.28.0/manifest.locale.1.28.0.json 7d55396c4b88ce2165692d71685eab93189ba24cb20368b3903965d6f91c267a"
  "winget-1.28.0/manifest.singleton.1.28.0.json $pelmora_schemas_winget/schemas/JSON/manifests/v1.28.0/manifest.singleton.1.28.0.json 77bafaa6a6c624b348416f10ffaa1145d22b4d0e50c283e4a8e04210d71294f5"
  "winget-1.28.0/LICENSE $pelmora_schemas_winget/LICENSE 27ebda9d51f0a56b7e281ccd8230a27236dcb51c05f64b07869ecf6e965d68b0"
  "scoop/schema.json $pelmora_schemas_scoop/schema.json 6c15a47b09dba92bcdee8b0dadbe2776339c699e3bf4db0eff0ef0a000f2496c"
  "scoop/LICENSE $pelmora_schemas_scoop/LICENSE 92c2b8f7e3b344a307889ff5f55dc3d7fa048f846845549df0e33e44e5939476"
)

# pelmora_schemas_check FOLDER: whether every pinned file is in FOLDER with its sum; names
# the first that is not.
pelmora_schemas_check() {
  local pin file url sum
  for pin in "${pelmora_schemas_pins[@]}"; do
    read -r file url sum <<<"$pin"
    [ -f "$1/$file" ] || { echo "$1/$file is missing"; return 1; }
    [ "$(sha256sum "$1/$file" | cut -d' ' -f1)" = "$sum" ] ||
      { echo "$1/$file is not the pinned one (SHA-256 $sum)"; return 1; }
  done
}

pelmora_schemas() {
  local cache=$1 shared said
  if [ -n "${PELMORA_SCHEMAS:-}" ]; then
    [ -d "$PELMORA_SCHEMAS/winget-1.28.0" ] && [ -f "$PELMORA_SCHEMAS/scoop/schema.json" ] ||
      { echo "error: PELMORA_SCHEMAS=$PELMORA_SCHEMAS holds no winget-1.28.0/ and scoop/schema.json" >&2; return 1; }
    echo "schemas: PELMORA_SCHEMAS, $PELMORA_SCHEMAS (taken as it is)" >&2
    echo "$PELMORA_SCHEMAS"
    return 0
  fi
  shared=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/shared/schemas
  if [ -d "$shared" ]; then
    said=$(pelmora_schemas_check "$shared") ||
      { echo "error: $said: the schemas beside the repository are not the pinned ones" >&2; return 1; }
    echo "schemas: $shared (beside the repository; the pinned sums)" >&2
    echo "$shared"
    return 0
  fi
  pelmora_schemas_download "$cache" || return 1
  echo "schemas: $cache (downloaded at the pinned commits, the sums checked)" >&2
  echo "$cache"
}

# pelmora_schemas_download CACHE: the pinned files into CACHE, those not there yet with
# their sums; each download is checked against its sum before it takes its place.
pelmora_schemas_download() {
  local cache=$1 pin file url sum
  if ! pelmora_schemas_check "$cache" >/dev/null 2>&1; then
    echo "schemas: downloading them at the pinned commits into $cache" >&2
    for pin in "${pelmora_schemas_pins[@]}"; do
      read -r file url sum <<<"$pin"
      mkdir -p "$(dirname "$cache/$file")" || return 1
      if ! /usr/bin/python3 -c 'import sys, urllib.request; open(sys.argv[2], "wb").write(urllib.request.urlopen(sys.argv[1], timeout=60).read())' \
             "$url" "$cache/$file.part" 2>"$cache/download.log"; then
        rm -f "$cache/$file.part"
        echo "error: cannot download $url ($(tail -n 1 "$cache/download.log")): without a network, set PELMORA_SCHEMAS to a folder holding winget-1.12.0/, winget-1.28.0/ and scoop/ (scripts/lib/schemas.sh names the files and their commits)" >&2
        return 1
      fi
      if [ "$(sha256sum "$cache/$file.part" | cut -d' ' -f1)" != "$sum" ]; then
        rm -f "$cache/$file.part"
        echo "error: $url is not the pinned file (SHA-256 $sum)" >&2
        return 1
      fi
      mv "$cache/$file.part" "$cache/$file"
    done
  fi
}
