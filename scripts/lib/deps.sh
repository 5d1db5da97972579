# Installs what the build and the tests need when it is missing (Debian, as root).
# Sourced by the scripts in scripts/.

pelmora_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

pelmora_packages=(
  cmake make g++ clang libgtest-dev libgmock-dev googletest
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 mingw-w64-tools
  wine wine64 fonts-wine xvfb xauth locales fonts-ipafont-gothic imagemagick x11-utils
  unzip
  # The release: its zips and the programs' checksums (scripts/lib/*.py), the signing,
  # and the package manifests' validation against the published JSON schemas.
  # osslsigncode comes from backports (pelmora_ensure_osslsigncode).
  python3 openssl python3-jsonschema python3-yaml
)

# Installs the named packages that are missing.
pelmora_ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: these packages are missing and only root can install them: ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# osslsigncode of Debian 12's backports (2.9; Debian 12 itself has 2.5, and no Debian
# release has 2.13 yet): what signs and verifies the release's programs. Adds the
# backports suite to apt's sources when it is not there.
pelmora_osslsigncode_suite=bookworm-backports
pelmora_ensure_osslsigncode() {
  [[ $(dpkg-query -W -f='${Status} ${Version}' osslsigncode 2>/dev/null) == "install ok installed "*"~bpo"* ]] &&
    return 0
  echo "Installing: osslsigncode from $pelmora_osslsigncode_suite"
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: osslsigncode of $pelmora_osslsigncode_suite is missing and only root can install it" >&2
    return 1
  fi
  local sources=/etc/apt/sources.list.d/$pelmora_osslsigncode_suite.list
  grep -rqs "$pelmora_osslsigncode_suite" /etc/apt/sources.list /etc/apt/sources.list.d/ ||
    echo "deb http://deb.debian.org/debian $pelmora_osslsigncode_suite main" >"$sources"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends -t "$pelmora_osslsigncode_suite" osslsigncode >/dev/null
}

pelmora_ensure_deps() {
  pelmora_ensure_packages "${pelmora_packages[@]}" || return 1
  pelmora_ensure_osslsigncode || return 1
  # Wine takes code page 932 from the Japanese locale, 1252 from the American one (the
  # Windows tests run under both).
  local language
  for language in ja_JP en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^$language\.utf-\?8$"; then
      localedef -i "$language" -f UTF-8 "$language.UTF-8"
    fi
  done
}

# The newest clang that Debian offers this machine (its security suite carries it), for
# the build that shows a newer compiler's warnings (cmake/clang-mingw-w64-x86_64.cmake).
pelmora_newest_clang=22
pelmora_ensure_newest_clang() {
  pelmora_ensure_packages "clang-$pelmora_newest_clang"
}
