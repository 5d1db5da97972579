#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's settings (see lib/wine-env.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine-env.sh"
pelmora_wine_prepare
exec "$pelmora_wine" "$@"
