#!/usr/bin/env bash
# corvane next to wpa_gui, the supplicant daemon's own tray program, in the same minutes:
# corvane on the simulated adapter, corvane on a daemon of its own and wpa_gui on an identical
# daemon run side by side, each on a virtual display of its own, first hidden in the tray and
# then with the window open (corvane on its Status page). For each: CPU time a minute, wakeups
# (context switches of all threads) a second, the CPU time a minute its daemon and its
# display's X server spent meanwhile, each also as a multiple of wpa_gui's. Beside them, in
# the same minutes, two floors: a Qt tray program with an empty 500 ms timer (floor_tray) and a
# bare loop sleeping 500 ms (floor_loop).
# Then how long corvane's window takes from message 1179 to being on screen: on the
# simulation, on a daemon that behaves, and on a daemon that turns 1.2 s late or answers
# nothing but ATTACH half a second before the message (the median of several openings).
#
#   tests/benchmarks/side_by_side.sh [build dir] [seconds a phase]   (build/default, 30)
#
# Needs root (network namespace, veth pairs), wpa_supplicant, Xvfb, trayer, xdotool, wpa_gui
# (Debian: wpagui, installed here when missing) and the build's corvane, corvane-post and
# tests/benchmarks/misbehaving_supplicant. OPENINGS=n sets the openings per case (5).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
seconds=${2:-30}
openings=${OPENINGS:-5}
fake="$build/tests/benchmarks/misbehaving_supplicant"
floor_tray="$build/tests/benchmarks/floor_tray" floor_loop="$build/tests/benchmarks/floor_loop"
export CORVANE="$build/lib/corvane/corvane" CORVANE_POST="$build/platform/corvane-post" BUILD_DIR="$build"

need() { command -v "$1" >/dev/null || { echo "side_by_side: $1 is missing ($2)" >&2; exit 1; }; }
[ "$(id -u)" -eq 0 ] || { echo "side_by_side: run as root (network namespace)" >&2; exit 1; }
if ! command -v wpa_gui >/dev/null; then
    echo "installing wpagui" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wpagui >/dev/null ||
        { echo "side_by_side: install wpa_gui: apt-get install wpagui" >&2; exit 1; }
fi
need wpa_supplicant "apt-get install wpasupplicant"
need ip "apt-get install iproute2"
need nsenter "apt-get install util-linux"
for f in "$CORVANE" "$CORVANE_POST" "$fake" "$floor_tray" "$floor_loop"; do
    [ -x "$f" ] || { echo "side_by_side: build $(basename "$f") in $build first" >&2; exit 1; }
done
unset QT_QPA_PLATFORM
source "$root/tests/e2e/lib.sh"

# --- Displays, one per program, so the corvane instances never meet.
new_display() {
    rm -f "$work/display"
    start_display
}
new_display && d_sim=$DISPLAY x_sim=$xserver
new_display && d_wpa=$DISPLAY x_wpa=$xserver
new_display && d_gui=$DISPLAY x_gui=$xserver
new_display && d_floor=$DISPLAY

# --- A network namespace with two veth pairs, one daemon on each (wired driver, one network).
unshare --net --mount sleep infinity &
holder=$!
pids+=("$holder")
own_namespace() { [ "$(readlink "/proc/$holder/ns/net")" != "$(readlink /proc/$$/ns/net)" ]; }
wait_for 5 own_namespace || fail "no network namespace"
inns=(nsenter -t "$holder" -n -m --)
"${inns[@]}" mount -t sysfs sysfs /sys
"${inns[@]}" ip link set lo up
for pair in cvb cvg; do
    "${inns[@]}" ip link add ${pair}0 type veth peer name ${pair}1 || fail "no veth pair"
    "${inns[@]}" ip link set ${pair}0 up && "${inns[@]}" ip link set ${pair}1 up
done

start_daemon() {  # interface, control directory; sets $daemon
    mkdir -m 0700 "$2"
    printf 'ctrl_interface=%s\nnetwork={\n\tssid="BenchNet"\n\tkey_mgmt=NONE\n}\n' "$2" > "$1.conf"
    "${inns[@]}" wpa_supplicant -D wired -i "$1" -c "$work/$1.conf" >>"daemon-$1.log" 2>&1 &
    daemon=$!
    pids+=("$daemon")
    wait_for 5 test -S "$2/$1" || fail "the daemon on $1 did not start: $(tail -n 3 "daemon-$1.log")"
    wait_for 10 sh -c "wpa_cli -p '$2' -i '$1' status | grep -q '^wpa_state=COMPLETED'" ||
        echo "note: the daemon on $1 did not associate" >&2
}
start_daemon cvb0 "$work/ctrl-c" && daemon_c=$daemon
start_daemon cvg0 "$work/ctrl-g" && daemon_g=$daemon

# --- The programs. Each corvane works in a directory of its own (settings, log).
start_in() {  # directory display [command prefix]: starts corvane there, sets $last_pid
    local dir=$1 display=$2
    shift 2
    mkdir -p "$work/$dir"
    (
        cd "$work/$dir" && prepare_settings 1
        # As a user runs it: without the journal of adapter calls, which costs a write a call.
        export DISPLAY=$display WLANSIM_CONFIG="$work/$dir/wlansim.ini"
        exec "$@" "$corvane" >>corvane.log 2>&1
    ) &
    last_pid=$!
    pids+=("$last_pid")
}
corvane_ready() {  # display pid what directory
    DISPLAY=$1 wait_for 45 icon_shown ||
        fail "$3: no tray icon: $(tail -n 3 "$work/$4/corvane.log")"
    running "$2" || fail "$3 ended"
}
start_in sim "$d_sim"
p_sim=$last_pid
start_in wpa "$d_wpa" env CORVANE_WLAN_INTERFACE=cvb0 CORVANE_WPA_CTRL_DIR="$work/ctrl-c" "${inns[@]}"
p_wpa=$last_pid
start_gui() {  # [-t]
    DISPLAY=$d_gui "${inns[@]}" wpa_gui "$@" -i cvg0 -p "$work/ctrl-g" >>wpa_gui.log 2>&1 &
    p_gui=$!
    pids+=("$p_gui")
}
gui_window() { DISPLAY=$d_gui xdotool search --onlyvisible --name '^wpa_gui$' >/dev/null 2>&1; }
start_gui -t
DISPLAY=$d_floor "$floor_tray" >>floor_tray.log 2>&1 &
p_tray=$!
"$floor_loop" &
p_loop=$!
pids+=("$p_tray" "$p_loop")
corvane_ready "$d_sim" "$p_sim" "corvane on the simulation" sim
corvane_ready "$d_wpa" "$p_wpa" "corvane on the daemon" wpa
running "$p_gui" || fail "wpa_gui ended: $(tail -n 3 wpa_gui.log)"
! gui_window || echo "note: wpa_gui shows its window although started in the tray" >&2
sleep 10  # the adapters settle: a survey, the apply sequence, the first refreshes

# --- CPU and wakeups of all three at once.
# CPU time from the scheduler's count in nanoseconds (/proc/<pid>/stat's ticks are 10 ms, too
# coarse for a quiet program), summed over the threads. A thread's counts go with it when it
# ends (Qt's pooled threads end after a quiet half minute), so the threads are read every
# second and each counts up to its last reading; a thread that began within the phase counts
# from 0.
sample() {  # index, then pids: a line "index pid tid cpu_ns switches" per thread
    local i=$1 p files=()
    shift
    for p in "$@"; do files+=(/proc/"$p"/task/*/schedstat /proc/"$p"/task/*/status); done
    grep -H '' "${files[@]}" 2>/dev/null | awk -F: -v i="$i" '
        { split($1, f, "/"); key = f[3] " " f[5] }
        $1 ~ /schedstat$/ { split($2, v, " "); cpu[key] = v[1] }
        $2 ~ /ctxt_switches/ { sw[key] += $3 }
        END { for (k in cpu) print i, k, cpu[k], sw[k] }'
}
measure() {  # what: prints one table
    local p i out="" t0 elapsed
    local all=("$p_sim" "$p_wpa" "$p_gui" "$daemon_c" "$daemon_g" "$x_sim" "$x_wpa" "$x_gui"
        "$p_tray" "$p_loop")
    t0=$(date +%s%N)
    sample 0 "${all[@]}" > "$work/samples"
    for i in $(seq "$seconds"); do
        sleep 1
        sample "$i" "${all[@]}" >> "$work/samples"
    done
    elapsed=$(( ($(date +%s%N) - t0) / 1000000 ))  # ms: the readings take a little time too
    for p in "${all[@]}"; do
        running "$p" || fail "process $p ended during \"$1\""
        out+="$(awk -v p="$p" '$2 == p {
                key = $3
                if (!(key in last)) base[key] = $1 == 0 ? $4 " " $5 : "0 0"
                last[key] = $4 " " $5
            }
            END {
                for (k in last) {
                    split(base[k], b, " "); split(last[k], l, " ")
                    cpu += l[1] - b[1]; sw += l[2] - b[2]
                }
                printf "%d %d", cpu / 1e3, sw
            }' "$work/samples") "
    done
    # shellcheck disable=SC2086
    set -- "$1" $out
    awk -v what="$1" -v s="$(awk -v ms="$elapsed" 'BEGIN {print ms / 1000}')" \
        -v cs="$2" -v ws="$3" -v cw="$4" -v ww="$5" -v cg="$6" -v wg="$7" \
        -v dc="$8" -v dg="${10}" -v xs="${12}" -v xw="${14}" -v xg="${16}" \
        -v ct="${18}" -v wt="${19}" -v cl="${20}" -v wl="${21}" 'BEGIN {
        ms = 60 / s / 1000  # microseconds in the phase to ms a minute
        printf "%s, %.0f s (CPU ms a minute, wakeups a second; in brackets: x wpa_gui)\n", what, s
        printf "  %-30s %18s %18s %22s %22s\n", "", "program CPU ms/min", "wakeups/s",
               "its daemon CPU ms/min", "its X server CPU ms/min"
        row("corvane, simulation", cs * ms, ws / s, "", xs * ms, cg * ms, wg / s, dg * ms, xg * ms)
        row("corvane, daemon", cw * ms, ww / s, dc * ms, xw * ms, cg * ms, wg / s, dg * ms, xg * ms)
        row("wpa_gui, daemon", cg * ms, wg / s, dg * ms, xg * ms, cg * ms, wg / s, dg * ms, xg * ms)
        row("Qt tray + empty 500 ms timer", ct * ms, wt / s, "", "", cg * ms, wg / s, dg * ms, xg * ms)
        row("bare 500 ms loop", cl * ms, wl / s, "", "", cg * ms, wg / s, dg * ms, xg * ms)
    }
    function ratio(a, b) { return b > 0 ? sprintf("(x%.2f)", a / b) : "(x -)" }
    function cell(v, g) { return v == "" ? sprintf("%13s %8s", "-", "") : sprintf("%13.1f %8s", v, ratio(v, g)) }
    function row(name, c, w, d, x, gc, gw, gd, gx) {
        printf "  %-30s %9.1f %8s %9.2f %8s %s %s\n", name, c, ratio(c, gc), w, ratio(w, gw),
               cell(d, gd), cell(x, gx)
    }'
}
# A hidden program's wakeups cost more the more pages it has mapped, here.
resident() {  # phase
    printf 'resident memory at the end of "%s": corvane %.1f MB (simulation), %.1f MB (daemon); wpa_gui %.1f MB\n' \
        "$1" "$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$p_sim/status")" \
        "$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$p_wpa/status")" \
        "$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$p_gui/status")"
}
measure "hidden in the tray"
resident "hidden"

# Each window's first opening, timed as the openings below.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
first_opening() {  # display
    local t0
    export DISPLAY=$1
    t0=$(now_ms)
    "$post" "$title" 1179 >/dev/null
    until dialog_visible; do
        [ $(($(now_ms) - t0)) -lt 10000 ] || fail "corvane on $1 did not open its window"
        sleep 0.01
    done
    echo $(($(now_ms) - t0))
}
first_sim=$(first_opening "$d_sim")
first_wpa=$(first_opening "$d_wpa")
kill "$p_gui"
wait_for 5 ended "$p_gui" || kill -9 "$p_gui" 2>/dev/null || true
start_gui
wait_for 10 gui_window || fail "wpa_gui did not show its window: $(tail -n 3 wpa_gui.log)"
sleep 3
measure "open (corvane on Status)"
resident "open"
kill "$p_gui"

# --- From 1179 to the window on screen.
limit_ms=10000
# open_once display: prints the milliseconds, or past the limit "none", or "lost" when the tray
# icon is gone too (the adapter counted as unplugged, when 1179 is not taken); closes it again.
open_once() {
    local t0 t w
    export DISPLAY=$1
    t0=$(now_ms)
    "$post" "$title" 1179 >/dev/null 2>&1 || true
    until dialog_visible; do
        t=$(now_ms)
        if [ $((t - t0)) -ge $limit_ms ]; then
            if icon_shown; then echo none; else echo lost; fi
            return
        fi
        sleep 0.01
    done
    echo $(($(now_ms) - t0))
    close_window "$1"
}
# Escape as typed (the open window has the focus): a key sent to the window from outside
# (xdotool key --window) leaves it closing itself again the next few times it opens.
close_window() {  # display
    export DISPLAY=$1
    local w try
    for try in 1 2; do
        dialog_visible || return 0
        if [ $try = 2 ]; then
            w=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
            xdotool windowfocus "$w" 2>/dev/null || true
        fi
        xdotool key Escape
        wait_for 3 sh -c '! xdotool search --onlyvisible --name "$0" >/dev/null 2>&1' "^$title\$" &&
            return 0
    done
    echo "note: the window on $1 did not close on Escape" >&2
}
report() {  # name, then the times
    local name=$1
    shift
    printf '%s\n' "$@" | sed 's/^none$/999998/; s/^lost$/999999/' | sort -n | awk -v name="$name" -v limit="$limit_ms" '
        { v[n++] = $1 }
        END {
            med = v[int(n / 2)]  # of an even count the upper of the middle two
            all = ""
            for (i = 0; i < n; i++) all = all " " shown(v[i])
            printf "  %-36s median %s ms  (%s)\n", name, shown(med), substr(all, 2)
        }
        function shown(t) {
            return t == 999998 ? ">" limit : t == 999999 ? ">" limit "/lost" : t
        }'
}
echo "from message 1179 to the window on screen, $openings openings each (lost: no tray icon either):"
printf '  %-36s %s ms\n' "first opening, simulation" "$first_sim" "first opening, daemon" "$first_wpa"
for d in "$d_sim" "$d_wpa"; do (close_window "$d"); done
times=()
for _ in $(seq "$openings"); do sleep 1; times+=("$(open_once "$d_sim")"); done
report "(a) simulation" "${times[@]}"
times=()
for _ in $(seq "$openings"); do sleep 1; times+=("$(open_once "$d_wpa")"); done
report "(b) daemon" "${times[@]}"
DISPLAY=$d_sim "$post" "$title" 1177 >/dev/null || true
DISPLAY=$d_wpa "$post" "$title" 1177 >/dev/null || true

# A fake daemon on the namespace's loopback interface that misbehaves on a signal.
mkdir -m 0700 "$work/ctrl-f"
"${inns[@]}" "$fake" "$work/ctrl-f" lo >fake.log 2>&1 &
p_fake=$!
pids+=("$p_fake")
wait_for 5 test -S "$work/ctrl-f/lo" || fail "the fake daemon did not start: $(cat fake.log)"
start_in fake "$d_gui" env CORVANE_WLAN_INTERFACE=lo CORVANE_WPA_CTRL_DIR="$work/ctrl-f" "${inns[@]}"
p_fc=$last_pid
corvane_ready "$d_gui" "$p_fc" "corvane on the fake daemon" fake
sleep 2
# The first opening of a window builds and lays out its pages: not counted below.
printf '  %-36s %s ms\n' "first opening, fake daemon behaving" "$(open_once "$d_gui")"
misbehaving() {  # signal
    local t
    for _ in $(seq "$openings"); do
        kill -HUP "$p_fake"
        DISPLAY=$d_gui wait_for 30 icon_shown || echo "note: the adapter was not found again" >&2
        sleep 2
        kill -"$1" "$p_fake"
        sleep 0.5
        t=$(open_once "$d_gui")
        echo "$t"
        # Opened too late for the count, perhaps: closed before the next round.
        [ "$t" != none ] && [ "$t" != lost ] || (sleep 3 && close_window "$d_gui")
    done
}
mapfile -t times < <(misbehaving USR1)
report "(c) daemon late by 1.2 s" "${times[@]}"
mapfile -t times < <(misbehaving USR2)
report "(d) daemon answering only ATTACH" "${times[@]}"
kill -HUP "$p_fake"
DISPLAY=$d_gui "$post" "$title" 1177 >/dev/null || true
for p in "$p_sim" "$p_wpa" "$p_fc"; do wait_for 5 ended "$p" || true; done
