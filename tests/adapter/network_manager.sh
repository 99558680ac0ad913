# shellcheck shell=bash
# The system's network manager holding a card through the supplicant daemon, for tests that
# start corvane beside it. Source it inside the namespace tests/adapter/in_netns.sh makes,
# in the test's own shell.
#
# On the desktops corvane runs on, the manager creates the card's supplicant interface over
# the system bus, and corvane has to follow it and take the card from it. When the control
# socket comes and goes and what the bus carries meanwhile only the real programs show, so
# this runs Debian's own: a system bus, the supplicant started as its service starts it, and
# the manager activating an 802.1X connection on one end of a veth pair. The wired driver
# needs no radio; the authenticator on the other end (hostapd's own EAP server) lets the
# activation complete as on a real network instead of timing out.
#
# The machine's own networking must stay untouched: nm_start refuses to run outside a
# private network and mount namespace, hides the host's /run (its bus, its supplicant's
# sockets) behind a tmpfs, and gives the manager empty configuration and state directories.
# The bus starts nothing on demand, so only the daemons started here run (the manager's
# dispatcher would run the host's interface scripts). Every wait is bounded; a step that
# fails prints the end of each daemon's log and returns non-zero.

nm_interface=${NM_INTERFACE:-cvnm0}   # the manager's card, with the supplicant interface
nm_peer=${NM_PEER:-cvnm1}             # the authenticator's end
nm_connection=corvane-8021x
nm_ctrl_dir=/run/wpa_supplicant
nm_dir=""                             # configuration and logs; NM_DIR chooses it
nm_pid="" nm_wpa_pid="" nm_hostapd_pid="" nm_bus_pid=""
_nm_own_dir=0
_nm_mounts=()

# Milliseconds since the epoch, for the timings a test may report.
nm_now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    echo $((t / 1000))
}

# nm_wait <seconds> <command...>: until the command succeeds, at most that long.
nm_wait() {
    local end=$(($(nm_now_ms) + ${1%.*} * 1000))
    shift
    until "$@"; do
        [ "$(nm_now_ms)" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# The end of each daemon's log, on standard error.
nm_logs() {
    local log
    for log in "$nm_dir"/*.log; do
        [ -f "$log" ] || continue
        echo "--- last lines of $(basename "$log")" >&2
        tail -n 15 "$log" >&2
    done
}

_nm_fail() {
    echo "network_manager.sh: $*" >&2
    nm_logs
    return 1
}

# True only in a network and mount namespace other than the machine's: init's where it can
# be read, else those of the farthest ancestor that can (a container may hide init's).
_nm_ns_pair() {
    local net mnt
    net=$(readlink "/proc/$1/ns/net" 2>/dev/null) && mnt=$(readlink "/proc/$1/ns/mnt" 2>/dev/null) &&
        [ -n "$net" ] && [ -n "$mnt" ] && echo "$net $mnt"
}
nm_private_namespace() {
    local own outer="" pid=$BASHPID pair
    own=$(_nm_ns_pair self) || return 1
    if ! outer=$(_nm_ns_pair 1); then
        while [ "$pid" -gt 1 ]; do
            pid=$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
            [ -n "$pid" ] || break
            pair=$(_nm_ns_pair "$pid") && outer=$pair
        done
    fi
    [ -n "$outer" ] || return 1
    [ "${own% *}" != "${outer% *}" ] && [ "${own#* }" != "${outer#* }" ]
}

# The daemons die with the shell that started them, so a test killed on its timeout leaves
# none running in the orphaned namespace.
_nm_daemon=(setpriv --pdeathsig KILL --)

_nm_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
_nm_gone() { ! _nm_alive "$1"; }

# _nm_end <pid>: TERM, then KILL after 5 s.
_nm_end() {
    _nm_alive "$1" || return 0
    kill -CONT "$1" 2>/dev/null || true
    kill "$1" 2>/dev/null || true
    nm_wait 5 _nm_gone "$1" || { kill -9 "$1" 2>/dev/null; nm_wait 2 _nm_gone "$1"; } || true
}

_nm_bus_has() {
    timeout 3 dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

_nm_mount() {
    mount "$@" && _nm_mounts+=("${!#}")
}

# The manager waits for udev to announce each device wherever /sys is writable, and udev may
# not run here (it would handle the host's devices too): a read-only /sys makes it go
# without, as in a container.
_nm_private_dirs() {
    _nm_mount --bind /sys /sys && mount -o remount,bind,ro /sys || return 1
    _nm_mount -t tmpfs -o mode=0755,nosuid,nodev corvane-nm-run /run || return 1
    mkdir -p /run/dbus /run/corvane-nm/etc/conf.d /run/corvane-nm/lib
    install -d -m 0700 /run/corvane-nm/etc/system-connections
    _nm_mount --bind /run/corvane-nm/etc /etc/NetworkManager &&
        _nm_mount --bind /run/corvane-nm/lib /var/lib/NetworkManager
}

# The distribution's bus configuration, policy files included, less activation, and run as
# root: a change of user would cancel its death with the test's shell.
_nm_start_bus() {
    sed -e '/<standard_system_servicedirs\/>/d' -e '/<servicehelper>/d' -e '/<user>/d' \
        -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
        /usr/share/dbus-1/system.conf >"$nm_dir/system-bus.conf"
    "${_nm_daemon[@]}" dbus-daemon --config-file="$nm_dir/system-bus.conf" --nofork --nopidfile --nosyslog \
        >>"$nm_dir/dbus-daemon.log" 2>&1 &
    nm_bus_pid=$!
    nm_wait 5 _nm_bus_has org.freedesktop.DBus || _nm_fail "the system bus did not start"
}

# As wpa_supplicant.service starts it, with its log in a file instead of syslog.
_nm_start_supplicant() {
    local group=netdev debug=()
    getent group netdev >/dev/null || group=root
    install -d -m 0750 -g "$group" "$nm_ctrl_dir"
    [ -z "${NM_DEBUG:-}" ] || debug=(-dd)
    "${_nm_daemon[@]}" wpa_supplicant -u -t "${debug[@]}" -O "DIR=$nm_ctrl_dir GROUP=$group" \
        >>"$nm_dir/wpa_supplicant.log" 2>&1 &
    nm_wpa_pid=$!
    nm_wait 5 _nm_bus_has fi.w1.wpa_supplicant1 || _nm_fail "the supplicant did not take its bus name"
}

nm_eap_identity=corvane
nm_eap_password=corvane-md5

_nm_start_authenticator() {
    ip link add "$nm_interface" type veth peer name "$nm_peer" &&
        ip link set "$nm_peer" up || { _nm_fail "no veth pair"; return 1; }
    printf '"%s" MD5 "%s"\n' "$nm_eap_identity" "$nm_eap_password" >"$nm_dir/eap_user"
    cat >"$nm_dir/hostapd.conf" <<EOF
interface=$nm_peer
driver=wired
ieee8021x=1
eap_server=1
eap_user_file=$nm_dir/eap_user
use_pae_group_addr=1
eap_reauth_period=0
ctrl_interface=$nm_dir/hostapd
EOF
    "${_nm_daemon[@]}" hostapd -t "$nm_dir/hostapd.conf" >>"$nm_dir/hostapd.log" 2>&1 &
    nm_hostapd_pid=$!
    nm_wait 5 test -S "$nm_dir/hostapd/$nm_peer" || _nm_fail "the authenticator did not start"
}

# The test's card and nothing else; no DNS, host name or connectivity checks, which would
# reach outside the namespace or write the host's files.
_nm_write_config() {
    cat >/etc/NetworkManager/NetworkManager.conf <<EOF
[main]
plugins=keyfile
dns=none
rc-manager=unmanaged
systemd-resolved=false
hostname-mode=none
no-auto-default=*
auth-polkit=false

[keyfile]
unmanaged-devices=except:interface-name:$nm_interface

[connectivity]
enabled=false
EOF
}

nm_nmcli() { timeout 10 nmcli "$@"; }

# The device's state as nmcli's terse listing gives it: connected, unmanaged, ...
nm_device_state() {
    nm_nmcli -t -f DEVICE,STATE device 2>/dev/null | sed -n "s/^$nm_interface://p"
}

_nm_running() { [ "$(nm_nmcli -t -f RUNNING general 2>/dev/null)" = running ]; }
_nm_device_known() { case "$(nm_device_state)" in "" | unmanaged) return 1 ;; esac; }
_nm_activated() { [ "$(nm_device_state)" = connected ] && test -S "$nm_ctrl_dir/$nm_interface"; }

_nm_start_manager() {
    _nm_alive "$nm_pid" && return 0
    local level=INFO
    [ -z "${NM_DEBUG:-}" ] || level=DEBUG
    "${_nm_daemon[@]}" NetworkManager --debug --log-level="$level" >>"$nm_dir/NetworkManager.log" 2>&1 &
    nm_pid=$!
    nm_wait 15 _nm_running || { _nm_fail "NetworkManager did not start"; return 1; }
    nm_wait 10 _nm_device_known || _nm_fail "NetworkManager does not manage $nm_interface"
}

# Activated once by hand, then left to autoconnect: a card given back to the manager
# (nm_manage, nm_restart) is taken up again as on a desktop. A failed authentication shows
# after 10 s instead of the default 25.
_nm_activate() {
    nm_nmcli connection add type ethernet con-name "$nm_connection" ifname "$nm_interface" \
        connection.autoconnect no 802-1x.eap md5 802-1x.identity "$nm_eap_identity" \
        802-1x.password "$nm_eap_password" 802-1x.auth-timeout 10 \
        ipv4.method disabled ipv6.method disabled \
        >>"$nm_dir/nmcli.log" 2>&1 || { _nm_fail "nmcli could not add the connection"; return 1; }
    timeout 40 nmcli --wait 30 connection up "$nm_connection" >>"$nm_dir/nmcli.log" 2>&1 ||
        { _nm_fail "the connection was not activated"; return 1; }
    nm_nmcli connection modify "$nm_connection" connection.autoconnect yes \
        >>"$nm_dir/nmcli.log" 2>&1 || { _nm_fail "autoconnect could not be set"; return 1; }
    nm_wait 10 _nm_activated || _nm_fail "no control socket for $nm_interface"
}

nm_start() {
    nm_private_namespace ||
        { echo "network_manager.sh: not in a private network and mount namespace" >&2; return 1; }
    local tool
    for tool in NetworkManager nmcli hostapd wpa_supplicant wpa_cli dbus-daemon dbus-send ip setpriv; do
        command -v "$tool" >/dev/null || { echo "network_manager.sh: no $tool" >&2; return 1; }
    done
    if [ -n "${NM_DIR:-}" ]; then
        nm_dir=$NM_DIR
        mkdir -p "$nm_dir"
    else
        nm_dir=$(mktemp -d "${TMPDIR:-/tmp}/corvane-nm.XXXXXX") && _nm_own_dir=1 || return 1
    fi
    _nm_private_dirs || { _nm_fail "no private /run or configuration directories"; return 1; }
    _nm_write_config
    _nm_start_bus && _nm_start_supplicant && _nm_start_authenticator &&
        _nm_start_manager && _nm_activate
}

nm_stop() {
    local pid
    for pid in "$nm_pid" "$nm_wpa_pid" "$nm_hostapd_pid" "$nm_bus_pid"; do _nm_end "$pid"; done
    nm_pid="" nm_wpa_pid="" nm_hostapd_pid="" nm_bus_pid=""
    ip link del "$nm_interface" 2>/dev/null || true
    local i
    for ((i = ${#_nm_mounts[@]} - 1; i >= 0; i--)); do umount "${_nm_mounts[i]}" 2>/dev/null || true; done
    _nm_mounts=()
    [ "$_nm_own_dir" = 0 ] || rm -rf "$nm_dir"
    _nm_own_dir=0
    return 0
}

# Ends the manager alone, as a package upgrade does, and starts it again; it is back when
# the card is activated again. It leaves the supplicant's interface behind when it ends and
# assumes the running connection when it comes back, without taking that interface over:
# until the card is activated anew, unmanaging it leaves the interface, its socket and its
# network in place.
nm_restart() {
    _nm_end "$nm_pid"
    nm_pid=""
    _nm_start_manager && { nm_wait 30 _nm_activated || _nm_fail "not activated again"; }
}

nm_unmanage() { nm_nmcli device set "$nm_interface" managed no; }
nm_manage() { nm_nmcli device set "$nm_interface" managed yes; }
nm_wait_activated() { nm_wait "${1:-30}" _nm_activated; }
nm_pause() { kill -STOP "$nm_pid"; }
nm_resume() { kill -CONT "$nm_pid"; }

nm_wpa_cli() { timeout 5 wpa_cli -p "$nm_ctrl_dir" -i "$nm_interface" "$@"; }
nm_networks() { nm_wpa_cli list_networks; }
