#!/usr/bin/env bash
# How long a daemon that misbehaves keeps corvane's window thread from its event loop, and how
# long SIGTERM takes to end corvane meanwhile, in two cases:
#   - the daemon stopped (SIGSTOP) under the open window;
#   - an adapter start whose survey waits for a scan that never ends (the wired driver's).
# The thread's answer is probed from outside every 100 ms with message 1179 through
# corvane-post, which waits until the window takes the message (at most a second): the longest
# of those waits bounds the longest time the thread was away from its loop.
#
#   tests/adapter/in_netns.sh tests/benchmarks/window_stalls.sh [build dir] [seconds]
#
# (build/default, 30 s of probing a case). Needs wpa_supplicant, Xvfb, trayer and xdotool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
seconds=${2:-30}
export CORVANE="$build/lib/corvane/corvane" CORVANE_POST="$build/platform/corvane-post"
source "$root/tests/e2e/lib.sh"
start_display
wired_card cvst0
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
# probe <seconds>: the longest and the median time corvane-post took to hand over 1179.
probe() {
    local end=$((SECONDS + $1)) t0 times=()
    while [ $SECONDS -lt $end ]; do
        t0=$(now_ms)
        "$post" "$title" 1179 >/dev/null 2>&1 || true
        times+=($(($(now_ms) - t0)))
        sleep 0.1
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ v[n++] = $1 } END { printf "longest %d ms, median %d ms, %d probes\n", v[n - 1], v[int(n / 2)], n }'
}
sigterm_ms() {  # pid: from SIGTERM to the process's end
    local t0
    t0=$(now_ms)
    kill -TERM "$1"
    wait_for 10 ended "$1" || { echo "> 10000 ms"; return; }
    echo "$(($(now_ms) - t0)) ms"
}
start() {
    start_corvane --journal
    app=$last_pid
}
prepare_settings 1

start_daemon
start
wait_for 30 adapter_started || fail "the adapter did not start"
"$post" "$title" 1179 && wait_for 8 dialog_visible || fail "the window did not open"
echo "baseline, daemon answering, window open:      $(probe 5)"
kill -STOP "$daemon"
echo "daemon stopped under the open window:          $(probe "$seconds")"
echo "SIGTERM to exit, daemon stopped:               $(sigterm_ms "$app")"
kill -CONT "$daemon"

rm -f journal.txt
start
wait_for 5 icon_shown || fail "no tray icon"
echo "adapter start, its survey waiting for a scan:  $(probe 3)"
adapter_started && echo "note: the start ended before the probes did" >&2
echo "SIGTERM to exit during the start's survey:     $(sigterm_ms "$app")"
