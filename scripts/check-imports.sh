#!/usr/bin/env bash
# Checks that a Windows executable starts on the oldest Windows claimed for its build:
# the 32-bit build on Windows XP (NT 5.1), the 64-bit one on Windows XP x64 Edition
# (NT 5.2). Reads the import table and the PE header with objdump and fails when an
# imported function is newer than the claim by scripts/windows-imports.tsv, when the
# table does not know an imported function, or when the header asks for a newer
# subsystem version than the claim (the loader of an older Windows refuses such a file).
# It also holds the DLLs imported to Windows 10's known DLLs (the Session Manager's
# KnownDLLs, which the loader takes from the system folder whatever lies beside the
# program) and the common controls, which the program's manifest takes from the
# side-by-side store: any other imported DLL is an exposure, since Windows looks for it in
# the program's folder first wherever the image's dependent-load flags are not honoured
# (before Windows 10 1607).
#
#   scripts/check-imports.sh build/win32/pelmora.exe
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
table="${PELMORA_IMPORT_TABLE:-$here/windows-imports.tsv}"
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 EXECUTABLE" >&2
  exit 2
fi
exe=$1

# objdump's own words in English, whatever the caller's locale.
dump=$(LC_ALL=C "$objdump" -p "$exe")
case $(sed -n 's/.*file format //p' <<<"$dump" | head -n 1) in
  pei-i386) build=win32 oldest=5.1 oldest_name="Windows XP" ;;
  pei-x86-64) build=win64 oldest=5.2 oldest_name="Windows XP x64 Edition" ;;
  *) echo "error: $exe is not a Windows executable that this check knows" >&2; exit 2 ;;
esac

# True when version $1 is newer than version $2 (numbers with dots, "5.1.2" > "5.1").
newer() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]; }

problems=()
subsystem=$(awk '$1=="MajorSubsystemVersion"{major=$2} $1=="MinorSubsystemVersion"{minor=$2}
                 END{print major "." minor}' <<<"$dump")
newer "$subsystem" "$oldest" && problems+=("header: subsystem version $subsystem is newer than $oldest")

# "dll function" for every import by name; "dll #ordinal" for one by ordinal.
imports=$(awk '
  /DLL Name:/ { dll = tolower($3); next }
  dll != "" && /^\t[0-9a-f]+\t/ {
    if ($NF ~ /^[0-9]+$/) print dll, "#" $NF; else print dll, $NF
    next
  }
  /^$/ { dll = "" }' <<<"$dump" | sort -u)
[ -n "$imports" ] || problems+=("no imports found: objdump's output was not understood")

count=0
while read -r dll function; do
  [ -n "$dll" ] || continue
  count=$((count + 1))
  version=$(awk -F'\t' -v d="$dll" -v f="$function" '!/^#/ && tolower($1)==d && $2==f {print $3; exit}' "$table")
  if [ -z "$version" ]; then
    problems+=("$dll $function: not in $(basename "$table"); add it with its documented minimum")
  elif newer "$version" "$oldest"; then
    problems+=("$dll $function: needs Windows $version, newer than $oldest_name ($oldest); look it up at run time")
  fi
done <<<"$imports"

dlls=$(awk '{print $1}' <<<"$imports" | sort -u | tr '\n' ' ')

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs on Windows 10, and
# ntdll.dll, which every process has from the start.
known_dlls=" advapi32.dll clbcatq.dll combase.dll comdlg32.dll coml2.dll difxapi.dll gdi32.dll gdiplus.dll
  imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ntdll.dll ole32.dll oleaut32.dll
  psapi.dll rpcrt4.dll sechost.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll wldap32.dll
  wow64.dll wow64win.dll ws2_32.dll "
known=()
for dll in $dlls; do
  if [[ " ${known_dlls//$'\n'/ } " == *" $dll "* ]]; then
    known+=("${dll%.dll}")
  elif [ "$dll" = comctl32.dll ] &&
       LC_ALL=C grep -aq 'name="Microsoft.Windows.Common-Controls"' "$exe" &&
       LC_ALL=C grep -aq 'version="6.0.0.0"' "$exe"; then
    manifest="; comctl32 through the manifest's common controls 6.0 (side-by-side)"
  else
    problems+=("$dll: an exposure: not a known DLL of Windows 10, so looked for beside the program first")
  fi
done
if ((${#problems[@]})); then
  echo "FAIL $build $exe: does not start on $oldest_name ($oldest):"
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
echo "ok $build $exe: $count imports from ${dlls% }, none newer than $oldest_name ($oldest); subsystem $subsystem"
echo "ok $build $exe: known DLLs of Windows 10: ${known[*]}${manifest:-}; no other DLL imported"
