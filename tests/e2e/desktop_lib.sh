# Shared by the desktop scenarios and the idle benchmark: lib.sh's helpers and a session whose
# tray is a host of StatusNotifierItems on a private session bus: headless sway with waybar
# (start_session), or the Xfce panel on a virtual X display (start_xfce_session).
# Compositors refuse to run as root: as root, the session and corvane run as the user
# corvane-e2e (made if missing), from a copy installed into the scenario's directory: that user
# may not reach the build (a clone under /root, or in a home directory, which Debian makes
# private). A machine that cannot run the session skips (77).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "no $tool here"
    done
}
qt_plugins=$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' -print -quit)")

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v runuser >/dev/null || skip "no runuser to leave root"
    id corvane-e2e >/dev/null 2>&1 || useradd -m corvane-e2e || skip "cannot add corvane-e2e"
    as_user=(runuser -u corvane-e2e --)
    cmake --install "${BUILD_DIR:?}" --prefix "$work/prefix" >install.log 2>&1 ||
        fail "install: $(tail -n 3 install.log)"
    corvane=$(find "$work/prefix" -path '*/corvane/corvane' -type f -print -quit)
    post="$work/prefix/bin/corvane-post"
    chown -R corvane-e2e: "$work"
    chmod 0755 "$work"
fi
run() { "${as_user[@]}" "$@"; }
spawn() {  # in the background, as the session's user; its process id in last_pid
    "${as_user[@]}" "$@" &
    last_pid=$!
    pids+=("$last_pid")
}

start_bus() {
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
    spawn dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
        >>dbus.log 2>&1
    wait_for 5 test -S "$work/runtime/bus" || fail "no session bus: $(tail -n 3 dbus.log)"
}

# The session: its bus, the compositor on a virtual output, and the bar with its tray.
start_session() {
    need sway swaymsg waybar dbus-daemon gdbus grim
    [ -e "$qt_plugins/libqwayland-generic.so" ] || skip "no Wayland platform plugin for Qt 6"
    unset DISPLAY
    start_bus
    cat >sway.conf <<'EOF'
output HEADLESS-1 resolution 1024x768 bg #336699 solid_color
xwayland disable
default_border none
EOF
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        spawn sway -c "$work/sway.conf" >>sway.log 2>&1
    sway_pid=$last_pid
    wait_for 10 sway_up || fail "sway did not start: $(tail -n 3 sway.log)"
    cat >waybar.json <<'EOF'
{"layer": "top", "position": "top", "height": 28, "modules-right": ["tray"],
 "tray": {"icon-size": 22, "spacing": 6}}
EOF
    printf 'window { background: #202020; }\n' >waybar.css
    spawn waybar -c "$work/waybar.json" -s "$work/waybar.css" >>waybar.log 2>&1
    wait_for 10 tray_host_registered || fail "no tray host on the bus: $(tail -n 3 waybar.log)"
}
sway_up() {
    local socket
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        [[ -S $socket ]] || continue
        export WAYLAND_DISPLAY=${socket##*/} SWAYSOCK
        SWAYSOCK=$(echo "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
        run swaymsg -t get_version >/dev/null 2>&1 && return 0
    done
    return 1
}
watcher() {  # watcher <method or property call...>
    run gdbus call --session --dest org.kde.StatusNotifierWatcher \
        --object-path /StatusNotifierWatcher "$@" 2>/dev/null
}
watcher_property() {
    watcher --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1"
}
tray_host_registered() { watcher_property IsStatusNotifierHostRegistered | grep -q true; }

# An X11 session whose tray is the Xfce panel's systray plugin: it runs the watcher itself and
# hosts StatusNotifierItems beside docked icons. The panel reads its layout through xfconfd,
# which the bus starts on demand from the configuration directory given here.
start_xfce_session() {
    need Xvfb xfce4-panel dbus-daemon gdbus xdotool import
    [ -n "$(find /usr/lib -name xfconfd -print -quit)" ] || skip "no xfconfd here"
    export XDG_CONFIG_HOME="$work/config"
    local channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$channels"
    cat >"$channels/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
    [ ${#as_user[@]} -eq 0 ] || chown -R corvane-e2e: "$work"
    spawn Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >>xvfb.log 2>&1
    wait_for 10 test -s "$work/display" || fail "no virtual display: $(tail -n 3 xvfb.log)"
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY
    wait_for 10 xdpyinfo_quiet || fail "the virtual display does not answer"
    start_bus
    spawn xfce4-panel --disable-wm-check >>panel.log 2>&1
    wait_for 15 tray_host_registered || fail "no tray host on the bus: $(tail -n 3 panel.log)"
}

# corvane's item as "<bus name><object path>", as the watcher lists it. corvane replaces its
# first icon as it starts, and a watcher can keep listing an item whose connection is gone
# (the Xfce panel's does at times): the item is the one that answers.
item_registered() {
    local listed
    for listed in $(watcher_property RegisteredStatusNotifierItems | grep -o "'[^']*'" |
        tr -d "'"); do
        item=$listed
        item_property Id >/dev/null 2>&1 && return 0
    done
    item=
    return 1
}
item_call() {  # item_call <interface.member> <args...>
    local member=$1
    shift
    run gdbus call --session --dest "${item%%/*}" --object-path "/${item#*/}" \
        --method "$member" "$@"
}
item_property() {
    item_call org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
# A digest of the item's pictures: it changes with the picture shown.
icon_digest() { item_property IconPixmap | md5sum | cut -c1-32; }
icon_other_than() { [ "$(icon_digest)" != "$1" ]; }
menu_path() { item_property Menu | grep -o "'/[^']*'" | tr -d "'"; }
menu_call() {
    local member=$1
    shift
    run gdbus call --session --dest "${item%%/*}" --object-path "$(menu_path)" \
        --method "com.canonical.dbusmenu.$member" "$@"
}

# Windows of the session by title, as the compositor knows them: window_is <visible|focused>
# <title> is true when a window of that title has that property.
window_is() {
    run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
want, field = sys.argv[2], sys.argv[1]
sys.exit(0 if any(n.get("name") == want and n.get(field) for n in walk(json.load(sys.stdin)))
         else 1)' "$1" "$2"
}
window_shown() { window_is visible "$1"; }
window_focused() { window_is focused "$1"; }  # the window with that title has the keyboard
window_rect() {  # x y width height of the contents of the window with that title
    run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for n in walk(json.load(sys.stdin)):
    if n.get("name") == sys.argv[1] and n.get("visible"):
        r, w = n["rect"], n["window_rect"]  # the window inside its frame
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
        break' "$1"
}
windows_named() {  # at least $2 visible windows titled $1
    run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
shown = [n for n in walk(json.load(sys.stdin)) if n.get("name") == sys.argv[1] and n.get("visible")]
sys.exit(0 if len(shown) >= int(sys.argv[2]) else 1)' "$1" "$2"
}
windows_gone() { ! windows_named "$1" 1; }
shot() {  # a picture of the whole screen (DESKTOP_SHOTS=dir keeps the pictures)
    if [ -n "${DISPLAY:-}" ]; then
        import -display "$DISPLAY" -window root "$work/$1.png"
    else
        run grim "$work/$1.png"
    fi && { [ -z "${DESKTOP_SHOTS:-}" ] || cp "$work/$1.png" "$DESKTOP_SHOTS/"; }
}

# corvane as a Wayland client; app is the process to wait for, app_pid corvane's own.
start_corvane_wayland() { start_corvane_on wayland; }
start_corvane_on() {  # Qt's platform: wayland or xcb
    # The files the scenario wrote are the session user's.
    [ ${#as_user[@]} -eq 0 ] || chown -R corvane-e2e: "$work"
    QT_QPA_PLATFORM=$1 WLANSIM_JOURNAL="$work/journal.txt" \
        spawn "$corvane" >>corvane.log 2>&1
    app=$last_pid
    app_pid=$app
    if [ ${#as_user[@]} -gt 0 ]; then
        wait_for 5 pgrep -P "$app" >/dev/null || fail "corvane did not start"
        app_pid=$(pgrep -P "$app" | head -n 1)
        [[ $(readlink "/proc/$app_pid/exe") == "$work"/* ]] ||
            fail "corvane runs from $(readlink "/proc/$app_pid/exe"), not the scenario's copy"
    fi
}

