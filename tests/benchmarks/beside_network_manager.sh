#!/usr/bin/env bash
# corvane beside the real network manager, which holds the card (the answer "No" stored):
#   - how long its window takes from message 1179 to being on screen, with the manager
#     answering and with the manager stopped (SIGSTOP), the median of several openings;
#   - how many bus messages corvane sends and is sent a minute, with the manager running
#     and with no manager on the bus.
#
#   tests/adapter/in_netns.sh tests/benchmarks/beside_network_manager.sh [build dir] [seconds]
#
# (build/default, 60 s a count). Needs what tests/adapter/network_manager.sh needs, Xvfb,
# trayer, xdotool and dbus-monitor. OPENINGS=n sets the openings per case (7).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
seconds=${2:-60}
openings=${OPENINGS:-7}
export CORVANE="$build/lib/corvane/corvane" CORVANE_POST="$build/platform/corvane-post"
source "$root/tests/e2e/lib.sh"
source "$root/tests/adapter/network_manager.sh"
nm_private_namespace || fail "run it through tests/adapter/in_netns.sh"
trap 'nm_stop; cleanup' EXIT
start_display
nm_start || fail "the network manager did not take the card"
export CORVANE_WLAN_INTERFACE=$nm_interface CORVANE_WPA_CTRL_DIR=$nm_ctrl_dir
printf '[Current Setting]\r\nFirstRun=No\r\nXPDialog=Disable\r\nXPZeroConfig=Enable\r\n' >OEM.tmp
start_corvane --journal
app=$last_pid
wait_for 30 adapter_started || fail "the adapter did not start"
wait_for 5 icon_shown || fail "no tray icon"

now_ms() { nm_now_ms; }
open_once() {
    local t0
    t0=$(now_ms)
    "$post" "$title" 1179 >/dev/null 2>&1 || true
    wait_for 10 dialog_visible || { echo none; return; }
    echo $(($(now_ms) - t0))
    xdotool key Escape
    wait_for 3 sh -c '! xdotool search --onlyvisible --name "$0" >/dev/null 2>&1' "^$title\$" ||
        { xdotool windowfocus "$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)";
          xdotool key Escape; }
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[n++] = $1 } END { print v[int(n / 2)] }'; }
openings_of() {  # name
    local times=() i
    open_once >/dev/null  # the first opening lays out the pages
    for i in $(seq "$openings"); do sleep 1; times+=("$(open_once)"); done
    printf '  %-32s median %s ms  (%s)\n' "$1" "$(median "${times[@]}")" "${times[*]}"
}

echo "from message 1179 to the window on screen, $openings openings each:"
openings_of "manager answering"
nm_pause
sleep 3  # polls meanwhile find it silent
openings_of "manager stopped (SIGSTOP)"
nm_resume

# corvane's own connection: its unique name is the one whose process is corvane.
corvane_name() {
    local name pid
    for name in $(dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
        pid=$(dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            awk '/uint32/ { print $2 }')
        [ "$pid" = "$app" ] && { echo "$name"; return; }
    done
}
count_messages() {  # seconds: messages from and to corvane's connection, and the signals it may get
    local name=$1
    timeout "$2" dbus-monitor --system >monitor.txt 2>/dev/null || true
    awk -v me="$name" '
        /^(method call|method return|error|signal)/ {
            if (index($0, "sender=" me " ") || index($0, "destination=" me " ")) own++
            else if ($1 == "signal" && index($0, "destination=(null destination)")) broadcast++
        }
        END { printf "%d %d\n", own, broadcast }' monitor.txt
}
name=$(corvane_name)
[ -n "$name" ] || fail "corvane's bus connection was not found"
echo "bus messages in $seconds s, corvane hidden in the tray: to or from corvane / broadcast signals on the bus"
read -r own broadcast < <(count_messages "$name" "$seconds")
printf '  %-32s %s / %s\n' "manager running" "$own" "$broadcast"
kill "$nm_pid"
sleep 3
read -r own broadcast < <(count_messages "$name" "$seconds")
printf '  %-32s %s / %s\n' "no manager on the bus" "$own" "$broadcast"
"$post" "$title" 1177 || true
