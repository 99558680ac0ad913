#!/usr/bin/env bash
# What corvane costs while it runs: the time from start to its tray icon, then CPU time,
# wakeups (context switches of all its threads) and resident memory over a minute each
# hidden in the tray, open on the Status page and open on the Statistics page, with the
# simulated adapter associated and traffic flowing.
#
#   tests/benchmarks/idle.sh [--wayland] [build dir] [seconds]   (defaults: build/default, 60)
#
# On a virtual X display with an XEmbed tray; with --wayland as a Wayland client of a headless
# sway session whose bar hosts the icon as a StatusNotifierItem (there the icon counts as
# shown once its item is registered with the bar).
# With IDLE_SHOTS=dir it also leaves pictures of the screen on both pages there.
set -euo pipefail
wayland=false
if [ "${1:-}" = --wayland ]; then
    wayland=true
    shift
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
seconds=${2:-60}
export CORVANE="$build/lib/corvane/corvane" CORVANE_POST="$build/platform/corvane-post" BUILD_DIR="$build"
if $wayland; then
    source "$root/tests/e2e/desktop_lib.sh"
    start_session
    prepare_settings 1
    start=$(date +%s%N)
    start_corvane_wayland
    app=$app_pid
    wait_for 10 item_registered || fail "no tray item"
else
    source "$root/tests/e2e/lib.sh"
    start_display
    prepare_settings 1
    start=$(date +%s%N)
    start_corvane
    app=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
fi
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
if $wayland; then
    run "$post" "$title" 1179 >/dev/null
    wait_for 5 window_shown "$title" || fail "the window did not open"
    # The headless session has no pointer to change pages with: the Status page only.
    measure "open on the Status page"
    [ -z "${IDLE_SHOTS:-}" ] || run grim - >"$IDLE_SHOTS/status.png"
else
    "$post" "$title" 1179 >/dev/null
    wait_for 5 dialog_visible || fail "the window did not open"
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
    shot() { [ -z "${IDLE_SHOTS:-}" ] || import -window "$window" "$IDLE_SHOTS/$1.png"; }
    measure "open on the Status page"
    shot status
    xdotool mousemove --window "$window" 273 23 click 1  # the Statistics tab
    measure "open on the Statistics page"
    shot statistics
fi
printf 'resident memory: %.1f MB\n' "$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$app/status")"
