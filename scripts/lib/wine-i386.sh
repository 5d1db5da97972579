# The 32-bit Windows programs under Wine on a machine whose kernel runs no 32-bit
# binaries: Debian's i386 Wine loader runs under qemu's user-mode emulator, everything
# else is the system's own 64-bit Wine. Sourced after wine-env.sh.
#
# What it needs lives in build/i386, and nothing of it is installed on the system:
# - apt/: an apt state of its own (the system's Debian suites, bookworm-backports, the
#   i386 architecture), so that the system's apt sources, architectures and package
#   lists stay as they are;
# - root/: the wine32:i386 closure, unpacked with dpkg -x, with its own ld.so cache;
#   qemu's -L sends the emulated program's opens there first;
# - bin/qemu-i386: the emulator, from the qemu-user package of bookworm-backports. Older
#   ones (Debian 12's own 7.2) ignore MAP_FIXED_NOREPLACE, and Wine's reservation of its
#   address space then takes a minute of CPU per process instead of half a second;
# - lib/wine/: a copy of the system's 64-bit loader (wine64), and in place of the i386
#   loader (wine) a script that runs the real one (wine.i386) under the emulator. A 64-bit
#   Wine process starts a 32-bit program by running "wine" beside its own loader, and an
#   emulated one starts its children through its argv[0], which -0 sets to the script.
#   The loaders find their libraries and data relative to themselves, hence the links
#   lib/x86_64-linux-gnu, lib/i386-linux-gnu and share/wine.
# Without binfmt_misc nothing starts an i386 program by itself: WINELOADERNOEXEC makes
# Wine start its programs through its loader rather than exec them.

pelmora_i386=$pelmora_root/build/i386
# The emulator of this suite of bookworm-backports; the loader must match the system's
# 64-bit Wine to the version.
pelmora_i386_qemu_suite=bookworm-backports
pelmora_i386_apt_options=(
  -o "Dir::State=$pelmora_i386/apt/state" -o "Dir::State::status=$pelmora_i386/apt/state/status"
  -o "Dir::Cache=$pelmora_i386/apt/cache" -o "Dir::Etc::SourceList=$pelmora_i386/apt/sources.list"
  -o "Dir::Etc::SourceParts=$pelmora_i386/apt/sources.list.d" -o "Dir::Etc::Preferences=/dev/null"
  -o "Dir::Etc::PreferencesParts=$pelmora_i386/apt/preferences.d"
  -o APT::Architecture=amd64 -o APT::Architectures::=amd64 -o APT::Architectures::=i386
  -o Debug::NoLocking=1
)

pelmora_i386_apt() { apt-get "${pelmora_i386_apt_options[@]}" "$@"; }
pelmora_i386_apt_cache() { apt-cache "${pelmora_i386_apt_options[@]}" "$@"; }

# The Debian suites that the system's sources name for its Wine, plus backports, in the
# private apt state.
pelmora_i386_sources() {
  local suite mirror=http://deb.debian.org/debian codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  for suite in "$codename" "$codename-updates" "$pelmora_i386_qemu_suite"; do
    echo "deb $mirror $suite main"
  done
  echo "deb http://deb.debian.org/debian-security $codename-security main"
}

# Downloads and unpacks what the 32-bit programs need into build/i386, once per version
# of the system's Wine. Says what it does; the downloads are about 255 MiB.
pelmora_i386_install() {
  local wine_version ready="$pelmora_i386/.ready" packages debs="$pelmora_i386/debs"
  wine_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) || {
    echo "error: the system's 64-bit Wine (package wine64) is missing" >&2; return 1
  }
  [ "$(cat "$ready" 2>/dev/null)" = "$wine_version" ] && return 0
  echo "Setting up the i386 Wine $wine_version under qemu in $pelmora_i386"
  rm -rf "$pelmora_i386"
  mkdir -p "$pelmora_i386/apt/state/lists/partial" "$pelmora_i386/apt/cache/archives/partial" \
    "$pelmora_i386/apt/sources.list.d" "$pelmora_i386/apt/preferences.d" "$debs" || return 1
  : >"$pelmora_i386/apt/state/status"
  pelmora_i386_sources >"$pelmora_i386/apt/sources.list"
  pelmora_i386_apt update -qq >"$pelmora_i386/apt.log" 2>&1 || {
    tail -n 20 "$pelmora_i386/apt.log"; echo "error: apt-get update of the i386 state failed" >&2; return 1
  }
  # wine32:i386 and every i386 package it needs; packages for all architectures
  # (fonts, data) are the system's.
  packages=$(pelmora_i386_apt_cache depends --recurse --no-recommends --no-suggests --no-conflicts \
               --no-breaks --no-replaces --no-enhances "wine32:i386=$wine_version" |
             grep -E '^[a-z0-9][^ ]*:i386$' | sort -u)
  # The emulator: the newest qemu-user of the suite, whose qemu-i386 is a static program.
  local qemu_version
  qemu_version=$(pelmora_i386_apt_cache madison qemu-user |
                 awk -v s="$pelmora_i386_qemu_suite/" 'index($0, s) {print $3; exit}')
  if [ -z "$packages" ] || [ -z "$qemu_version" ]; then
    echo "error: no wine32:i386 $wine_version or no qemu-user in $pelmora_i386_qemu_suite" >&2; return 1
  fi
  # apt's sandbox user may not write into the build folder.
  (cd "$debs" && pelmora_i386_apt download -qq -o APT::Sandbox::User=root "wine32:i386=$wine_version" \
     $(grep -v '^wine32:i386$' <<<"$packages") "qemu-user=$qemu_version") >>"$pelmora_i386/apt.log" 2>&1 || {
    tail -n 20 "$pelmora_i386/apt.log"; echo "error: the i386 packages could not be downloaded" >&2; return 1
  }
  local deb
  for deb in "$debs"/*_i386.deb; do dpkg-deb -x "$deb" "$pelmora_i386/root" || return 1; done
  mkdir -p "$pelmora_i386/bin"
  dpkg-deb --fsys-tarfile "$debs"/qemu-user_*.deb | tar -xO ./usr/bin/qemu-i386 >"$pelmora_i386/bin/qemu-i386" &&
    chmod +x "$pelmora_i386/bin/qemu-i386" || return 1
  # The emulated loader's library search reads the root's own cache.
  echo 'include /etc/ld.so.conf.d/*.conf' >"$pelmora_i386/root/etc/ld.so.conf"
  ldconfig -r "$pelmora_i386/root" || return 1
  # What libwine's install script does: zlib1.dll from MinGW's zlib as a builtin DLL. The
  # system's 64-bit libwine made the same file for its own tree.
  cp /usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll "$pelmora_i386/root/usr/lib/i386-linux-gnu/wine/i386-windows/" ||
    return 1
  mkdir -p "$pelmora_i386/lib/wine" "$pelmora_i386/share"
  ln -sfn /usr/lib/x86_64-linux-gnu "$pelmora_i386/lib/x86_64-linux-gnu"
  ln -sfn "$pelmora_i386/root/usr/lib/i386-linux-gnu" "$pelmora_i386/lib/i386-linux-gnu"
  ln -sfn /usr/share/wine "$pelmora_i386/share/wine"
  ln -sfn /usr/lib/wine/wineserver64 "$pelmora_i386/lib/wine/wineserver"
  cp /usr/lib/wine/wine64 "$pelmora_i386/lib/wine/wine64"
  cp "$pelmora_i386/root/usr/lib/wine/wine" "$pelmora_i386/lib/wine/wine.i386"
  {
    echo '#!/bin/sh'
    printf 'exec "%s" -L "%s" -0 "%s" "%s" "$@"\n' "$pelmora_i386/bin/qemu-i386" "$pelmora_i386/root" \
      "$pelmora_i386/lib/wine/wine" "$pelmora_i386/lib/wine/wine.i386"
  } >"$pelmora_i386/lib/wine/wine"
  chmod +x "$pelmora_i386/lib/wine/wine"
  # The packages are unpacked; the root keeps what runs.
  rm -rf "$debs" "$pelmora_i386/apt/cache"
  echo "$wine_version" >"$ready"
}

# Switches the Wine settings of wine-env.sh to one of the two Windows that the 32-bit
# programs are run on, each in a prefix of its own:
# - 64: 64-bit Windows, a 64-bit prefix with its 32-bit side (syswow64); 64-bit programs
#   run on the system's Wine, 32-bit ones under the emulator;
# - 32: 32-bit Windows, a 32-bit prefix where every program runs under the emulator.
pelmora_i386_windows() {
  local bits=$1
  export WINELOADERNOEXEC=1
  if [ "$bits" = 64 ]; then
    export WINEPREFIX="$pelmora_root/build/wineprefix-wow64" WINEARCH=win64
    export WINEDLLPATH="$pelmora_i386/root/usr/lib/i386-linux-gnu/wine"
    PELMORA_WINE_LOADER="$pelmora_i386/lib/wine/wine64"
    pelmora_shell_proxies=("64 $pelmora_root/build/win64/tools/shell-proxy/shell-proxy.dll"
                           "32 $pelmora_root/build/win32/tools/shell-proxy/shell-proxy.dll")
  else
    export WINEPREFIX="$pelmora_root/build/wineprefix-win32" WINEARCH=win32
    unset WINEDLLPATH
    PELMORA_WINE_LOADER="$pelmora_i386/lib/wine/wine"
    pelmora_shell_proxies=("32 $pelmora_root/build/win32/tools/shell-proxy/shell-proxy.dll")
  fi
}
