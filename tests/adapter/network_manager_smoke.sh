#!/usr/bin/env bash
# The harness of network_manager.sh against the real daemons: the manager holds the card
# through the supplicant, answers nothing while paused, gives the card up and takes it back
# on request, survives a restart, and leaves the machine's files and mounts as they were.
#
#     tests/adapter/in_netns.sh tests/adapter/network_manager_smoke.sh
#
# The "timing:" lines are for reports; nothing here depends on them.
set -u
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    nm_logs
    exit 1
}
# For the library's steps, which print the logs themselves.
failed() {
    echo "FAIL: $*" >&2
    exit 1
}

for need in NetworkManager:network-manager nmcli:network-manager hostapd:hostapd \
    dbus-daemon:dbus-daemon dbus-send:dbus-bin setpriv:util-linux; do
    command -v "${need%%:*}" >/dev/null || skip "${need%%:*} is not installed (Debian: ${need#*:})"
done
# shellcheck source=tests/adapter/network_manager.sh
source "$here/network_manager.sh"
# in_netns.sh falls back to a user namespace without root, where neither the bus nor the
# manager can run as they do on a machine.
read -r inside outside count </proc/self/uid_map
[ "$inside $outside $count" = "0 0 4294967295" ] ||
    skip "needs root: the system bus and the manager cannot run in a user namespace"
nm_private_namespace || fail "not in a private namespace: run it through tests/adapter/in_netns.sh"

socket=$nm_ctrl_dir/$nm_interface
has_socket() { test -S "$socket"; }
no_socket() { ! has_socket; }
pong() { [ "$(nm_wpa_cli ping 2>/dev/null)" = PONG ]; }
# The supplicant's interface as its bus API knows it, apart from the control socket.
bus_interface() {
    timeout 3 dbus-send --system --print-reply --dest=fi.w1.wpa_supplicant1 /fi/w1/wpa_supplicant1 \
        fi.w1.wpa_supplicant1.GetInterface "string:$nm_interface" >/dev/null 2>&1
}
# One network in the supplicant, the manager's, in use: nothing left over from before.
one_current_network() {
    local list
    list=$(nm_networks | tail -n +2)
    [ "$(printf '%s\n' "$list" | grep -c .)" = 1 ] && [[ $list == *"[CURRENT]"* ]]
}
manager_answers() { timeout 2 nmcli -t -f DEVICE device >/dev/null 2>&1; }
since() { echo $(($(nm_now_ms) - $1)); }

# Nothing under the machine's own directories may change.
marker=$(mktemp)
trap 'nm_stop; rm -f "$marker"' EXIT

t=$(nm_now_ms)
nm_start || failed "nm_start"
echo "timing: nm_start (bus, supplicant, authenticator, manager, activation) $(since "$t") ms"

[ "$(nm_device_state)" = connected ] || fail "the manager does not hold $nm_interface: $(nm_device_state)"
pong || fail "the control socket does not answer"
status=$(nm_wpa_cli status)
grep -q '^suppPortStatus=Authorized$' <<<"$status" && grep -q '^EAP state=SUCCESS$' <<<"$status" ||
    fail "the manager's interface is not authenticated: $status"
one_current_network || fail "the supplicant holds other networks than the manager's: $(nm_networks)"
# As Debian's service leaves them, which corvane's ownership checks accept.
[ "$(stat -c '%U:%G %a' "$nm_ctrl_dir")" = "root:netdev 750" ] &&
    [ "$(stat -c '%U:%G %a' "$socket")" = "root:netdev 770" ] ||
    fail "unexpected owners or modes: $(stat -c '%n %U:%G %a' "$nm_ctrl_dir" "$socket")"

nm_pause
manager_answers && fail "the paused manager still answers"
pong || fail "the supplicant stopped answering while the manager is paused"
nm_resume
nm_wait 5 manager_answers || fail "the manager does not answer after nm_resume"

t=$(nm_now_ms)
nm_unmanage || fail "nmcli could not unmanage $nm_interface"
returned=$(since "$t")
if has_socket; then
    nm_wait 10 no_socket || fail "the control socket stayed after the card was unmanaged"
    echo "timing: unmanage: nmcli returned after $returned ms, the socket went after $(since "$t") ms"
else
    echo "timing: unmanage: nmcli returned after $returned ms, the socket was gone by then"
fi
bus_interface && fail "the supplicant still has the interface on its bus"
[ "$(nm_device_state)" = unmanaged ] || fail "the device is $(nm_device_state), not unmanaged"

t=$(nm_now_ms)
nm_manage || fail "nmcli could not manage $nm_interface again"
nm_wait_activated 30 || fail "the card was not activated again: $(nm_device_state)"
echo "timing: manage: activated again after $(since "$t") ms"
pong || fail "the new control socket does not answer"
one_current_network || fail "networks after managing again: $(nm_networks)"

t=$(nm_now_ms)
nm_restart || failed "nm_restart"
echo "timing: restart: activated again after $(since "$t") ms"
pong || fail "the control socket does not answer after the restart"

pids=("$nm_pid" "$nm_wpa_pid" "$nm_hostapd_pid" "$nm_bus_pid")
nm_stop
for pid in "${pids[@]}"; do
    kill -0 "$pid" 2>/dev/null && fail "process $pid outlived nm_stop: $(ps -o args= -p "$pid")"
done
[ "$(findmnt -n -o SOURCE /run)" != corvane-nm-run ] || fail "the private /run is still mounted"
touched=$(find /etc/NetworkManager /var/lib/NetworkManager -newer "$marker" 2>/dev/null)
[ -z "$touched" ] || fail "the machine's own files were written: $touched"
echo "ok: network manager harness"
