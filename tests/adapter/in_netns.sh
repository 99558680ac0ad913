#!/usr/bin/env bash
# Runs a test program in a private network namespace, where it may create interfaces and
# start the supplicant daemon on them. Exits 77 (skipped) with the reason when this machine
# has no daemon or allows no namespace.
set -u

skip() {
    echo "SKIPPED: $*"
    exit 77
}

command -v wpa_supplicant >/dev/null || skip "wpa_supplicant is not installed (Debian: wpasupplicant)"
command -v ip >/dev/null || skip "ip is not installed (Debian: iproute2)"
# A mount namespace too, so /sys can show the new network namespace's interfaces, and a host
# name of its own: a virtual display started in here may take a number that one outside
# already uses (their sockets live in different network namespaces), and corvane tells its
# instances apart by user, host and display.
if unshare --net --mount --uts true 2>/dev/null; then
    namespace=(unshare --net --mount --uts)
elif unshare --user --map-root-user --net --mount --uts true 2>/dev/null; then
    namespace=(unshare --user --map-root-user --net --mount --uts)
else
    skip "network namespaces are not allowed here"
fi
"${namespace[@]}" ip link add cvcheck0 type veth peer name cvcheck1 2>/dev/null ||
    skip "veth interfaces cannot be created in a network namespace here"

exec "${namespace[@]}" -- bash -c 'mount -t sysfs sysfs /sys && ip link set lo up &&
    hostname "corvane-netns-$$" && exec "$@"' bash "$@"
