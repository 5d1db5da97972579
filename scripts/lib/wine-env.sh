# Wine settings for running the Windows programs here: Japanese locale (system code
# page 932), a private prefix inside the build folder, a virtual desktop of 1024 x 768
# on an X display (Xvfb when there is none). Sourced by the scripts in scripts/.
#
# PELMORA_CODE_PAGE=1252 runs them as a Western European Windows does instead (the
# locale en_US.UTF-8, system code page 1252), in a prefix of its own, build/wineprefix-1252:
# a prefix keeps the locale it was made with in its registry.

pelmora_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

case "${PELMORA_CODE_PAGE:=932}" in
  932) pelmora_locale=ja_JP.UTF-8 pelmora_prefix_name=wineprefix ;;
  1252) pelmora_locale=en_US.UTF-8 pelmora_prefix_name=wineprefix-1252 ;;
  *) echo "error: PELMORA_CODE_PAGE is 932 or 1252, not $PELMORA_CODE_PAGE" >&2; return 1 ;;
esac
export PELMORA_CODE_PAGE
export LANG=$pelmora_locale
export LC_ALL=$pelmora_locale
export WINEPREFIX="${WINEPREFIX:-$pelmora_root/build/$pelmora_prefix_name}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64

# Every Wine program runs through lib/wine-fixed-layout.sh, which runs the loader named
# here with the address space laid out without randomization (why: see there).
export PELMORA_WINE_LOADER
PELMORA_WINE_LOADER=$(command -v wine64 || echo /usr/lib/wine/wine64)
pelmora_wine=$pelmora_root/scripts/lib/wine-fixed-layout.sh
pelmora_wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# What this shell started itself, and so stops again (pelmora_stop_started): the pid of
# its Xvfb, and whether it started the Wine server of its prefix.
pelmora_started_xvfb=""
pelmora_started_wineserver=false

# Prints the pid of the Wine server of $WINEPREFIX, when one runs. The server works in a
# folder named after the prefix's device and inode numbers, server-DEV-INODE in hex.
pelmora_wineserver_pid() {
  [ -d "$WINEPREFIX" ] || return 1
  local folder pid
  folder=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep wineserver); do
    if [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$folder" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Stops what this shell started itself, and nothing else: first the Wine server of its
# prefix, which takes Wine's services and every program of the prefix with it, then its
# Xvfb. The scripts run it when they exit, however they exit.
pelmora_stop_started() {
  local pid _
  if $pelmora_started_wineserver; then
    "$pelmora_wineserver" -k >/dev/null 2>&1 </dev/null || true
    for _ in $(seq 100); do pelmora_wineserver_pid >/dev/null || break; sleep 0.1; done
    if pid=$(pelmora_wineserver_pid); then kill -9 "$pid" 2>/dev/null || true; fi
    pelmora_started_wineserver=false
  fi
  if [ -n "$pelmora_started_xvfb" ]; then
    kill "$pelmora_started_xvfb" 2>/dev/null || true
    # It is this shell's child: wait collects it once it has gone.
    wait "$pelmora_started_xvfb" 2>/dev/null || true
    rm -f "$WINEPREFIX.display"
    pelmora_started_xvfb=""
  fi
}

# Runs pelmora_stop_started when the script exits, also on Ctrl-C or a kill.
pelmora_stop_started_at_exit() {
  trap pelmora_stop_started EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Starts Xvfb on a free display for this prefix unless DISPLAY is set, and keeps it
# for later calls with the same prefix until the shell that started it stops it. Xvfb picks
# the display itself and says which once it takes connections (-displayfd).
pelmora_ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local state="$WINEPREFIX.display" n="" pid said="$WINEPREFIX.displayfd"
  if [ -f "$state" ]; then
    read -r n pid <"$state"
    if kill -0 "$pid" 2>/dev/null; then export DISPLAY=":$n"; return 0; fi
  fi
  : >"$said"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$said" >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 100); do
    # The number and a line end, written at once when the display is up.
    if [ "$(wc -l <"$said")" -ge 1 ]; then n=$(tr -dc 0-9 <"$said"); break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$said"
  if [ -n "$n" ] && kill -0 "$pid" 2>/dev/null; then
    echo "$n $pid" >"$state"
    export DISPLAY=":$n"
    pelmora_started_xvfb=$pid
    return 0
  fi
  kill "$pid" 2>/dev/null
  echo "error: could not start Xvfb" >&2
  return 1
}

# The title bars' buttons are glyphs of the symbol font Marlett; a prefix without it
# draws them as the letters "0 1 r". Wine's own Marlett (package fonts-wine) goes into
# the prefix's font folder, where every Wine process finds it.
pelmora_wine_symbol_font() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" marlett=/usr/share/wine/fonts/marlett.ttf
  [ -f "$fonts/marlett.ttf" ] && return 0
  if [ ! -f "$marlett" ]; then
    echo "warning: $marlett is missing (package fonts-wine): title bar buttons show as letters" >&2
    return 0
  fi
  mkdir -p "$fonts" && cp "$marlett" "$fonts/marlett.ttf"
}

# The stand-in desktop's folder view, reachable as the shell's (tools/standin-desktop,
# tools/shell-proxy), in this prefix only:
# - CLSID_ShellWindows is treated as the stand-in's own class, so that CoCreateInstance
#   reaches the stand-in rather than Wine's explorer, which registers that class itself
#   and wins whatever the order. Wine 8 reads HKCR from the machine's keys only. The
#   stand-in's class has no key of its own: COM finds it registered by the running
#   stand-in, and with no server to start (no LocalServer32) it fails at once when none
#   runs.
# - IFolderView, IShellFolder and IEnumIDList get the proxies and stubs of
#   tools/shell-proxy, which send item ID lists whole; Wine's own send the first three
#   bytes of each.
# Imported again only when it changed: each import starts a Wine process. Each registry
# view gets the proxy DLL of its bitness (pelmora_shell_proxies: "VIEW DLL" per view).
pelmora_shell_proxies=("64 $pelmora_root/build/win64/tools/shell-proxy/shell-proxy.dll")
pelmora_folder_view_classes() {
  local entry view dll
  for entry in "${pelmora_shell_proxies[@]}"; do
    view=${entry%% *}
    dll=${entry#* }
    pelmora_folder_view_classes_in "$view" "$dll"
  done
}

pelmora_folder_view_classes_in() {
  local view=$1 dll=$2
  local standin='{D8A723BE-CB29-44A7-8020-A9AB712C3B42}'
  local proxy='{B439523E-257A-40A4-92DA-4295E22B4935}'
  local wanted="$WINEPREFIX/.pelmora-folder-view-$view.reg" done="$WINEPREFIX/.pelmora-folder-view-$view.imported"
  local windows_dll="Z:${dll//\//\\\\}"
  local iid
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\\TreatAs]\n@="%s"\n\n' "$standin"
    printf '[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\%s\\InprocServer32]\n@="%s"\n"ThreadingModel"="Both"\n\n' \
      "$proxy" "$windows_dll"
    for iid in '{CDE725B0-CCC9-4519-917E-325D72FAB4CE}' '{000214E6-0000-0000-C000-000000000046}' \
               '{000214F2-0000-0000-C000-000000000046}'; do
      printf '[HKEY_LOCAL_MACHINE\\Software\\Classes\\Interface\\%s\\ProxyStubClsid32]\n@="%s"\n\n' "$iid" "$proxy"
    done
  } | iconv -f UTF-8 -t UTF-16 >"$wanted"  # UTF-16 with a byte-order mark: any folder name reads right
  cmp -s "$wanted" "$done" && return 0
  if "$pelmora_wine" reg import "$(echo "Z:$wanted" | tr / '\\')" "/reg:$view" >>"$WINEPREFIX.boot.log" 2>&1 </dev/null 9>&-; then
    cp "$wanted" "$done"
  else
    echo "warning: the folder view's classes could not be registered in $WINEPREFIX" >&2
  fi
}

# Makes the prefix once (under a lock, as tests may start in parallel) and keeps a
# wineserver running, so that no Wine process holds a caller's pipes. A shell that finds
# no server of its prefix running notes that it started it.
pelmora_wine_prepare() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  pelmora_ensure_display || return 1
  pelmora_wineserver_pid >/dev/null || pelmora_started_wineserver=true
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.pelmora-ready" ]; then
      # 9>&-: the wineserver that these start outlives them and must not hold the lock.
      "$pelmora_wine" wineboot -i >"$WINEPREFIX.boot.log" 2>&1 </dev/null 9>&-
      "$pelmora_wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$WINEPREFIX.boot.log" 2>&1 </dev/null 9>&-
      "$pelmora_wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >>"$WINEPREFIX.boot.log" 2>&1 </dev/null 9>&-
      "$pelmora_wineserver" -w 9>&-
      touch "$WINEPREFIX/.pelmora-ready"
    fi
    pelmora_wine_symbol_font
    pelmora_folder_view_classes
    "$pelmora_wineserver" -p >/dev/null 2>&1 </dev/null 9>&- || true
    # Start Wine's own services now, with their output in the log: started by a test
    # program they would inherit its caller's pipes and outlive it.
    "$pelmora_wine" cmd /c exit >>"$WINEPREFIX.boot.log" 2>&1 </dev/null 9>&- || true
  ) 9>"$WINEPREFIX.lock"
}

# Ends the prefix's Wine server, and every program of the prefix with it, then prepares the
# prefix again: what earlier steps left in the server goes too, such as the folder view's
# class of a stand-in desktop that was killed, which Wine would hand out dead.
pelmora_fresh_wineserver() {
  local _
  "$pelmora_wineserver" -k >/dev/null 2>&1 </dev/null || true
  for _ in $(seq 100); do pelmora_wineserver_pid >/dev/null || break; sleep 0.1; done
  pelmora_wine_prepare
}

# Sets the Windows version that Wine reports to one executable (win98, win31, win10, ...).
pelmora_wine_version() {
  local exe=$1 version=$2
  "$pelmora_wine" reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe" /v Version /d "$version" /f >/dev/null 2>&1 </dev/null
}
