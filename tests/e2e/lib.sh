# Shared by the end-to-end scenarios: a virtual display with a tray host, a working
# directory of its own, and helpers to start corvane and look at the screen.
set -euo pipefail

corvane=${CORVANE:?CORVANE must name the corvane binary}
post=${CORVANE_POST:?CORVANE_POST must name corvane-post}
title="VORLANX KX4036E Wireless Configuration Utility"

# English texts and title unless a scenario chooses a language.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        wait_for 2 ended "$pid" || kill -9 "$pid" 2>/dev/null || true
    done
    # KEEP_WORK=1 leaves the scenario's files for a look afterwards.
    if [ -n "${KEEP_WORK:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
cd "$work"
# Instances find each other by user and display, and each scenario has a display of its own
# (start_display), so scenarios running side by side never meet. The runtime directory is
# Qt's, one per scenario.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A display of its own: Xvfb picks a free number itself and reports it, so scenarios
# running side by side never share one. Then a tray host, unless --no-tray.
start_display() {
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xserver=$!
    pids+=($!)
    wait_for 10 test -s "$work/display" || fail "no virtual display"
    export DISPLAY=":$(head -n 1 "$work/display")"
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    wait_for 10 xdpyinfo_quiet || fail "the virtual display does not answer"
    [ "${1:-}" = --no-tray ] || start_tray
}
# On a busy machine the tray host sometimes fails to come up, so it gets a few tries.
start_tray() {
    local try
    for try in 1 2 3; do
        trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
            >>trayer.log 2>&1 &
        pids+=($!)
        wait_for 5 tray_host_up && return 0
        kill "${pids[-1]}" 2>/dev/null || true
    done
    fail "no tray host: $(tail -n 3 trayer.log)"
}

xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }
tray_host_up() { xdotool search --name '^panel$' >/dev/null 2>&1; }

# Settings whose first run is over, so no country selector comes up; and an environment
# file for the simulated adapter that the scenario can edit.
prepare_settings() {
    printf '[Current Setting]\r\nFirstRun=No\r\n' > OEM.tmp
    adapter_present "${1:-1}"
    export WLANSIM_CONFIG="$work/wlansim.ini"
}

# No settings file: the first start asks for the country.
first_run_settings() {
    adapter_present 1
    export WLANSIM_CONFIG="$work/wlansim.ini"
}

bump=0
adapter_present() {
    printf '[Adapter]\nPresent=%s\nScanMs=200\n[Network-1]\nSSID=HomeNet\nChannel=6\nSignal=80\n' "$1" \
        > wlansim.ini
    # A new modification time each write: the simulation looks for a changed time or size.
    bump=$((bump + 2))
    touch -d "@$(($(date +%s) + bump))" wlansim.ini
}

# A card of the supplicant daemon, inside a network namespace of the test's own
# (tests/adapter/in_netns.sh): one end of a veth pair with the wired driver, and corvane told to
# use it. wired_card <interface> makes the pair; start_daemon starts (or restarts) the daemon on
# it, its process in $daemon.
wired_card() {
    card=$1
    ip link add "$card" type veth peer name "${card}p" && ip link set "$card" up &&
        ip link set "${card}p" up || fail "no veth pair"
    mkdir -m 0700 ctrl
    export CORVANE_WLAN_INTERFACE=$card CORVANE_WPA_CTRL_DIR="$work/ctrl"
}
start_daemon() {
    wpa_supplicant -D wired -i "$card" -C "$work/ctrl" >>daemon.log 2>&1 &
    daemon=$!
    pids+=("$daemon")
    wait_for 5 test -S "ctrl/$card" || fail "the daemon did not start: $(tail -n 3 daemon.log)"
}

# The adapter start ends by sending the SSID; right after it the instance counts as ready.
adapter_started() { grep -q '^API_SetSSID' journal.txt 2>/dev/null; }

# start_corvane [--journal]: with --journal the adapter calls go to journal.txt.
start_corvane() {
    if [ "${1:-}" = --journal ]; then
        WLANSIM_JOURNAL="$work/journal.txt" "$corvane" >>corvane.log 2>&1 &
    else
        "$corvane" >>corvane.log 2>&1 &
    fi
    last_pid=$!
    pids+=("$last_pid")
}

# The tray icon is a small window of corvane's, visible while it is docked.
icon_shown() {
    local w size
    for w in $(xdotool search --onlyvisible --class corvane 2>/dev/null); do
        size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ "${size:-999}" -le 48 ] && return 0
    done
    return 1
}
icon_gone() { ! icon_shown; }

wait_for() {  # seconds, then a command that must come true
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# instance_socket <title>: the socket the window with that title listens on; the name is the
# one platform/README.md gives.
instance_socket() {
    python3 -c '
import hashlib, os, pwd, socket, sys
key = f"{os.getuid()} {socket.gethostname()} {os.environ['"'"'DISPLAY'"'"']}\n{sys.argv[1]}"
print(pwd.getpwuid(os.getuid()).pw_dir + "/.cache/corvane/wnd-" +
      hashlib.sha256(key.encode()).hexdigest()[:32])
' "$1"
}

# send_raw <title>: writes its input to the socket of the window with that title as any
# program of the user could, past corvane-post's checks.
send_raw() {
    python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
try:
    s.sendall(sys.stdin.buffer.read())
except (BrokenPipeError, ConnectionResetError):
    pass  # dropped by corvane, as it should be
s.close()
' "$(instance_socket "$1")"
}

# fill_queue <title>: connects to the window's socket until its listener's queue of connections
# not yet taken in is full, as many starts against a stopped instance would leave it.
fill_queue() {
    python3 -c '
import socket, sys
held = []
while True:
    s = socket.socket(socket.AF_UNIX)
    s.setblocking(False)
    try:
        s.connect(sys.argv[1])
    except BlockingIOError:
        break
    held.append(s)
' "$(instance_socket "$1")"
}

selector_title="VORLANX KX4036E Country Selector"
# At least $1 visible windows with the selector's caption (its confirmation box has it too).
selector_windows() {
    [ "$(xdotool search --onlyvisible --name "^$selector_title\$" 2>/dev/null | wc -l)" -ge "$1" ]
}
dialog_visible() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# stored_scrambled <section> <key> <plain>: the settings file holds <plain> scrambled with the
# build's key (from the generated header named by SCRAMBLE_KEY_HEADER).
stored_scrambled() {
    python3 - "$1" "$2" "$3" "${SCRAMBLE_KEY_HEADER:?}" <<'PY'
import re, sys
section, key, plain, header = sys.argv[1:]
text = open(header, encoding="latin-1").read()
secret = re.search(r'kScrambleKey\[\] = "(.*)";', text).group(1)
secret = secret.encode("latin-1").decode("unicode_escape").encode("latin-1")
want = bytes((b + secret[i]) % 256 for i, b in enumerate(plain.encode()))
inside = False
for line in open("OEM.tmp", "rb").read().split(b"\r\n"):
    if line.startswith(b"["):
        inside = line.strip() == b"[" + section.encode() + b"]"
    elif inside and line.split(b"=", 1)[0].strip() == key.encode():
        sys.exit(0 if line.split(b"=", 1)[1].strip() == want else 1)
sys.exit(1)
PY
}
