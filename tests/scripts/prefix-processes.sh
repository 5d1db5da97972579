# The processes of a Wine prefix, for the tests that check what a script left running.
# Sourced.
#
#   pelmora_prefix_processes PREFIX: one line per process whose environment names PREFIX
#     as its WINEPREFIX (the Wine server, Wine's services, the programs and an Xvfb started
#     for it all do), its command line and its pid.
pelmora_prefix_processes() {
  local prefix=$1 environ pid
  for environ in /proc/[0-9]*/environ; do
    if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qx "WINEPREFIX=$prefix"; then
      pid=${environ#/proc/}
      pid=${pid%/environ}
      echo "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")(pid $pid)"
    fi
  done
}
