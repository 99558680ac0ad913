#!/usr/bin/env bash
# What corvane costs while it runs: the time from start to its tray icon, then CPU time,
# wakeups (context switches of all its threads) and resident memory over a minute each
# hidden in the tray, open on the Status page and open on the Statistics page, with the
# simulated adapter associated and traffic flowing.
#
#   tests/benchmarks/idle.sh [build dir] [seconds]     (defaults: build/default, 60)
#
# With IDLE_SHOTS=dir it also leaves pictures of the screen on both pages there.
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
printf 'start to tray icon: %d ms\n' "$icon_ms"
sleep 3  # the adapter associates

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
switches() { cat /proc/"$app"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
measure() {  # what is measured
    local cpu0 sw0 cpu1 sw1
    cpu0=$(cpu) sw0=$(switches)
    sleep "$seconds"
    cpu1=$(cpu) sw1=$(switches)
    awk -v what="$1" -v used=$((cpu1 - cpu0)) -v sw=$((sw1 - sw0)) -v ticks="$ticks" \
        -v s="$seconds" 'BEGIN {
        printf "%s: CPU %.2f s in %d s (%.2f s a minute, %.3f %% of one core), %.2f wakeups a second\n",
               what, used / ticks, s, 60 * used / ticks / s, 100 * used / ticks / s, sw / s
    }'
}

measure "hidden in the tray"
"$post" "$title" 1179 >/dev/null
wait_for 5 dialog_visible || fail "the window did not open"
window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
shot() { [ -z "${IDLE_SHOTS:-}" ] || import -window "$window" "$IDLE_SHOTS/$1.png"; }
measure "open on the Status page"
shot status
xdotool mousemove --window "$window" 273 23 click 1  # the Statistics tab
measure "open on the Statistics page"
shot statistics
printf 'resident memory: %.1f MB\n' "$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$app/status")"
