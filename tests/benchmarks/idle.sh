#!/usr/bin/env bash
# What corvane costs while it waits in the tray: the time from start to its tray icon,
# then CPU time and resident memory over a minute of idling with the dialog hidden and the
# simulated adapter present.
#
#   tests/benchmarks/idle.sh [build dir] [seconds]     (defaults: build/default, 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
seconds=${2:-60}
export CORVANE="$build/app/corvane" CORVANE_POST="$build/platform/corvane-post"
source "$root/tests/e2e/lib.sh"

start_display
prepare_settings 1
start=$(date +%s%N)
start_corvane
app=$last_pid
wait_for 10 icon_shown || fail "no tray icon"
icon_ms=$((($(date +%s%N) - start) / 1000000))

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$app/status")

awk -v icon="$icon_ms" -v used=$((after - before)) -v ticks="$ticks" -v s="$seconds" \
    -v rss="$rss_kb" 'BEGIN {
    printf "start to tray icon: %d ms\n", icon
    printf "CPU while idle: %.2f s in %d s (%.3f %% of one core)\n", used / ticks, s,
           100 * used / ticks / s
    printf "resident memory: %.1f MB\n", rss / 1024
}'
