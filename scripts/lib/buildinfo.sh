# The release's BUILDINFO: what a rebuild of the tag needs to find the same toolchain
# again (docs/releasing.md says how). Sourced by scripts/release.sh.
#
#   pelmora_buildinfo COMMIT VERSION: prints it. The container image comes from
#   PELMORA_BUILD_IMAGE (the workflow passes the image it pins by digest: a job inside the
#   container cannot read the digest itself); the Debian release from /etc/debian_version
#   and /etc/os-release; each package's version from dpkg-query. Nothing in it depends on
#   the day or the folder of the build, so two builds of a commit on one machine write the
#   same file.

# The packages whose versions make the programs: the compilers with their runtime and the
# Windows headers and libraries, binutils, CMake and make, Python (the finishing and the
# packing), zlib (the zips), and osslsigncode with the OpenSSL it runs on (the signing).
pelmora_buildinfo_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix-runtime
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix gcc-mingw-w64-i686-posix-runtime gcc-mingw-w64-base
  mingw-w64-common mingw-w64-x86-64-dev mingw-w64-i686-dev
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  cmake cmake-data make python3 python3.11 python3.11-minimal libpython3.11-stdlib zlib1g
  osslsigncode libssl3
)

pelmora_buildinfo() {
  local commit=$1 version=$2 package line osslsigncode
  echo "Pelmora $version"
  echo "commit: $commit"
  echo "commit time: $(TZ=UTC git log -1 --date=format-local:'%Y-%m-%dT%H:%M:%SZ' --format=%cd "$commit")"
  echo "image: ${PELMORA_BUILD_IMAGE:-none named (PELMORA_BUILD_IMAGE unset: not built in the workflow)}"
  echo "debian: $(cat /etc/debian_version 2>/dev/null || echo unknown) ($(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-unknown}"))"
  echo "architecture: $(dpkg --print-architecture 2>/dev/null || uname -m)"
  osslsigncode=$(dpkg-query -W -f='${Version}' osslsigncode 2>/dev/null || true)
  case $osslsigncode in
    *~bpo*) echo "osslsigncode: $osslsigncode, Debian's backports (${pelmora_osslsigncode_suite:-bookworm-backports})" ;;
    "") echo "osslsigncode: not installed" ;;
    *) echo "osslsigncode: $osslsigncode, Debian's own" ;;
  esac
  # The dates of the archive's indexes that apt last read: a time of Debian's snapshot
  # archive (snapshot.debian.org) that serves those versions.
  echo "apt indexes (the archive's Date):"
  for line in /var/lib/apt/lists/*_InRelease; do
    [ -f "$line" ] || continue
    echo "  $(basename "$line" _InRelease | sed 's/_dists_/ /; s/_/\//g') $(date -u -d "$(sed -n 's/^Date: //p' "$line" | head -n 1)" +%Y%m%dT%H%M%SZ 2>/dev/null || echo unknown)"
  done
  echo "packages (dpkg-query -W):"
  for package in "${pelmora_buildinfo_packages[@]}"; do
    line=$(dpkg-query -W -f='${Package} ${Version} ${Architecture}' "$package" 2>/dev/null) || line="$package not installed"
    echo "  $line"
  done
}
