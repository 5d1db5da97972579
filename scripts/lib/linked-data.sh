# The users' zip unpacked afresh with its Data folder a link to a folder elsewhere, as
# Scoop keeps it (a junction into scoop\persist, marked read-only with attrib +R /L), then
# the program's save and load through its window there (user_save_load_test). On Windows
# the link is such a junction; under Wine a Unix symbolic link, since Wine 8 cannot make a
# junction (the package managers' job shows the junction itself on a runner). Afterwards
# Data must still be that link and the folder it leads to must have been written: the save
# went through the link, and nothing replaced it with a folder of its own.
#
# Sourced by scripts/windows-side.sh, whose helpers it uses (fresh_unpack, run_limited,
# windows_path, on_windows, build, reports):
#
#   pelmora_linked_data_run
pelmora_linked_data_run() {
  local folder target before after kind
  folder="$(dirname "$reports")/linked Data $(basename "$reports")"
  target="$(dirname "$reports")/linked Data target $(basename "$reports")/スロット 置き場"
  fresh_unpack "$folder" || return 1
  rm -rf "$target" && mkdir -p "$target" || return 1
  if $on_windows; then
    cmd //c mklink //J "$(windows_path "$folder/Data")" "$(windows_path "$target")" || return 1
    attrib +R //L "$(windows_path "$folder/Data")" || return 1
  else
    ln -s "$(realpath "$target")" "$folder/Data" || return 1
  fi
  before=$(stat -c %y "$target")
  echo "Data links to $(windows_path "$target") (the folder's last change: $before)"
  sleep 1
  run_limited 900 "$build/tests/package/user_save_load_test.exe" "$(windows_path "$folder")" || return
  after=$(stat -c %y "$target")
  if $on_windows; then
    kind=$(powershell -NoProfile -Command "(Get-Item -LiteralPath '$(windows_path "$folder/Data")').LinkType" | tr -d '\r')
  else
    [ -L "$folder/Data" ] && kind=SymbolicLink || kind=""
  fi
  if [ -z "$kind" ]; then
    echo "FAILED: Data is no link any more"; return 1
  elif [ "$before" = "$after" ]; then
    echo "FAILED: the folder Data links to was not written (last change $after)"; return 1
  fi
  echo "Data is still a link ($kind); the folder it leads to was written (last change: $after)"
}
