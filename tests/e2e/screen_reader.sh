#!/usr/bin/env bash
# corvane through a screen reader's eyes and the keyboard alone: on a virtual display with a
# session bus and the accessibility bus, an AT-SPI client reads the Status page, then keys
# alone turn to the Configuration page, type a new SSID and apply it.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
# Debian's python3-pyatspi serves the system's interpreter, whatever python3 comes first.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"

start_display
# A session bus of our own: the accessibility bus is started on demand through it.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/bus" || skip "no session bus could be started here"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0

prepare_settings 1
start_corvane --journal
app=$last_pid
wait_for 10 icon_shown || fail "no tray icon"
wait_for 10 adapter_started || fail "the adapter did not start"
"$post" "$title" 1179 || fail "corvane-post found no window"
wait_for 8 dialog_visible || fail "1179 did not open the window"

window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
timeout 45 "$py" "$here/screen_reader.py" "$window" "$title" ||
    fail "the walk through AT-SPI failed (status $?)"

# What the keys applied reached the adapter and the settings.
wait_for 5 grep -q '^API_SetSSID("KeyboardNet")' journal.txt ||
    fail "the SSID typed did not reach the adapter"
grep -q '^SSID=KeyboardNet' OEM.tmp || fail "the settings file does not hold the SSID typed"
running "$app" || fail "corvane ended"
"$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end on 1177"
