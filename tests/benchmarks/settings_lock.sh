#!/usr/bin/env bash
# corvane while another program holds the lock saves take turns by (flock on OEM.tmp.lock, as
# `flock OEM.tmp.lock sleep 600` takes it): the time from the start to the tray icon, how long
# an Apply takes to be refused, and the time from SIGTERM, and from 1177, sent while an Apply
# waits for the lock, to the end of the program.
#
#   tests/benchmarks/settings_lock.sh [build dir]   (default: build/default)
#
# On a virtual X display with an XEmbed tray.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
export CORVANE="$build/lib/corvane/corvane" CORVANE_POST="$build/platform/corvane-post" BUILD_DIR="$build"
source "$root/tests/e2e/lib.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The main window and a message box share the title but for its letter case, which xdotool's
# search ignores.
windows_titled() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }
box_open() { [ "$(windows_titled)" -ge 2 ]; }
box_gone() { [ "$(windows_titled)" -le 1 ]; }
# Milliseconds from $1 (now_ms) until the program ends, looked at every 10 ms; 5 s at most.
ms_to_end() {
    local limit=$(($1 + 5000))
    while running "$app"; do
        [ "$(now_ms)" -lt "$limit" ] || fail "corvane did not end within 5 s"
        sleep 0.01
    done
    echo $(($(now_ms) - $1))
}
lock_free() { flock -n OEM.tmp.lock true; }
lock_held() { ! lock_free; }

start_display
prepare_settings 1
# One process that holds the lock until it is killed, as `flock OEM.tmp.lock sleep 600` does.
python3 -c '
import fcntl, os, time
fcntl.flock(os.open("OEM.tmp.lock", os.O_RDONLY | os.O_CREAT, 0o600), fcntl.LOCK_EX)
time.sleep(600)
' </dev/null >/dev/null 2>&1 &
pids+=($!)
wait_for 5 lock_held || fail "the lock was not taken"

# Starts corvane while the lock is held, then opens its window on the Configuration page.
start_and_open() {
    local start
    start=$(now_ms)
    start_corvane --journal
    app=$last_pid
    wait_for 15 icon_shown || fail "no tray icon while the lock is held: $(tail -n 3 corvane.log)"
    printf 'start to tray icon, lock held: %d ms\n' $(($(now_ms) - start))
    wait_for 10 adapter_started || fail "the adapter did not start"
    "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 dialog_visible || fail "the window did not open"
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.3
}
# A WEP key made from a passphrase (positions as in the type-passphrases scenario).
change() {
    click 95 23   # the Configuration tab
    click 42 163  # Enable Encryption
    click 42 190  # Create with Passphrase
    click 270 190 # the passphrase field
    xdotool type --delay 20 "$1"
    sleep 0.3
}
apply() { xdotool mousemove --window "$window" 345 352 click 1; }

start_and_open
before=$(md5sum OEM.tmp)
change corvane
applied=$(now_ms)
apply
wait_for 10 box_open || fail "the refused Apply said nothing"
printf 'Apply with the lock held: refused after %d ms\n' $(($(now_ms) - applied))
xdotool key Return
wait_for 5 box_gone || fail "the message stayed"
[ "$(md5sum OEM.tmp)" = "$before" ] || fail "the settings file changed"
! grep -q '"2C57451BEA"' journal.txt || fail "the refused settings were applied"

# A second Apply, ended while it waits.
apply
sleep 0.5
ended_at=$(now_ms)
kill -TERM "$app"
printf 'SIGTERM to the end, while Apply waits for the lock: %d ms\n' "$(ms_to_end "$ended_at")"
wait "$app" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "corvane ended with $status"

start_and_open
change sesame
apply
sleep 0.5
ended_at=$(now_ms)
"$post" "$title" 1177 || fail "corvane-post found no window"
printf '1177 to the end, while Apply waits for the lock: %d ms\n' "$(ms_to_end "$ended_at")"
[ "$(md5sum OEM.tmp)" = "$before" ] || fail "the settings file changed"

# For comparison: the same end with nothing under way.
start_and_open
ended_at=$(now_ms)
kill -TERM "$app"
printf 'SIGTERM to the end, the window open and idle: %d ms\n' "$(ms_to_end "$ended_at")"
