#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's settings (see lib/wine-env.sh).
# What it had to start for that (Xvfb, the Wine server) it stops when the program ends;
# under scripts/test.sh both are already there and stay.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine-env.sh"
pelmora_stop_started_at_exit
pelmora_wine_prepare
"$pelmora_wine" "$@"
