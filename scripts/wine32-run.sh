#!/usr/bin/env bash
# Runs one 32-bit Windows program under Wine with the project's settings, its i386 side
# under qemu's user-mode emulator (see lib/wine-i386.sh): on 64-bit Windows, or with
# PELMORA_I386_WINDOWS=32 on 32-bit Windows, each in a prefix of its own. What it had to
# start for that (Xvfb, the Wine server) it stops when the program ends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine-i386.sh"
pelmora_i386_windows "${PELMORA_I386_WINDOWS:-64}"
pelmora_stop_started_at_exit
pelmora_i386_install >&2
pelmora_wine_prepare
"$pelmora_wine" "$@"
