# What the release's test scripts under Wine set up first: the packages, Wine with its
# display and server (ended with the script), the counts, and the build to test: PRESET,
# the script's first argument (win64 by default), with runner, the script that runs its
# programs. Sourced from the repository's root.
source scripts/lib/deps.sh
pelmora_ensure_deps || exit 1
source scripts/lib/wine-env.sh
source tests/scripts/counts.sh
pelmora_stop_started_at_exit
preset=${1:-win64}
runner=scripts/wine-run.sh
[ "$preset" = win32 ] && runner=scripts/wine32-run.sh
