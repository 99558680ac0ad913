#!/usr/bin/env bash
# End-to-end scenarios on a virtual display: scenarios.sh <name>
source "$(dirname "$0")/lib.sh"

scenario=${1:?which scenario}
if [ "$scenario" = no-tray ]; then
    start_display --no-tray
else
    start_display
fi

case "$scenario" in
icon-appears)
    prepare_settings 1
    start_corvane
    wait_for 10 icon_shown || fail "no tray icon"
    ;;
second-instance-yields | second-instance-without-runtime-dir)
    prepare_settings 1
    start_corvane --journal
    first=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
    wait_for 10 adapter_started || fail "the adapter did not start"
    # The first has a runtime directory; a second without one finds it all the same.
    without=()
    [ "$scenario" = second-instance-yields ] || without=(-u XDG_RUNTIME_DIR)
    timeout 20 env "${without[@]}" "$corvane" >>corvane.log 2>&1 && second=$? || second=$?
    [ "$second" -ne 124 ] || fail "the second instance did not end"
    [ "$second" -eq 0 ] || fail "the second instance ended with $second"
    running "$first" || fail "the first instance ended"
    wait_for 8 dialog_visible || fail "the first instance did not show its window"
    ;;
second-instance-takes-over)
    prepare_settings 0
    start_corvane
    first=$last_pid
    sleep 1
    adapter_present 1
    start_corvane
    second=$last_pid
    wait_for 10 ended "$first" || fail "the first instance did not leave"
    wait_for 15 icon_shown || fail "the new instance shows no icon"
    running "$second" || fail "the new instance ended"
    ;;
second-instance-stopped)
    # A stopped instance still holds its title: every start says so and leaves, none takes
    # the socket over (not even once the stopped listener's queue is full), and the first,
    # continued, is the one instance and still ends on 1177.
    prepare_settings 1
    start_corvane --journal
    first=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
    wait_for 10 adapter_started || fail "the adapter did not start"
    socket=$(instance_socket "$title")
    held=$(stat -c %i "$socket")
    kill -STOP "$first"
    for start in 1 2 3 4 5 6 7 8 9 10; do
        [ "$start" -ne 6 ] || fill_queue "$title"
        timeout 20 "$corvane" >start.log 2>&1 && status=0 || status=$?
        cat start.log >>corvane.log
        [ "$status" -ne 124 ] || fail "start $start did not end"
        [ "$status" -lt 128 ] || fail "start $start crashed ($status)"
        grep -q 'does not answer' start.log || fail "start $start did not say why it left"
        [ "$(stat -c %i "$socket" 2>/dev/null)" = "$held" ] ||
            fail "start $start took the stopped instance's socket"
    done
    kill -CONT "$first"
    "$post" "$title" 1177 || fail "the first instance cannot be reached"
    wait_for 5 ended "$first" || fail "the first instance did not end on 1177"
    [ ! -e "$socket" ] || fail "another instance holds the title"
    ;;
no-tray)
    # A desktop without a notification area: corvane says so once and opens its window when
    # the adapter is ready; a tray started later gets the icon.
    prepare_settings 1
    start_corvane --journal
    wait_for 10 adapter_started || fail "the adapter did not start"
    wait_for 8 dialog_visible || fail "no window without a tray: $(tail -n 3 corvane.log)"
    [ "$(grep -c 'no notification area' corvane.log)" -eq 1 ] ||
        fail "not said once on standard error: $(cat corvane.log)"
    start_tray
    wait_for 10 icon_shown || fail "no icon once a tray came"
    ;;
unplug-and-replug)
    prepare_settings 1
    start_corvane
    wait_for 10 icon_shown || fail "no tray icon"
    adapter_present 0
    wait_for 8 icon_gone || fail "the icon stayed after unplugging"
    adapter_present 1
    wait_for 20 icon_shown || fail "the icon did not come back"
    ;;
foreign-messages)
    # Other programs of the user reach only 1177, 1178 and 1179: nothing else they write
    # runs a handler, ends corvane or brings it down.
    prepare_settings 1
    start_corvane --journal
    app=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
    wait_for 10 adapter_started || fail "the adapter did not start"
    applied=$(grep -c '^API_Set' journal.txt)
    "$post" "$title" 78 0 0xdeadbeefdead || fail "corvane-post found no window"  # WM_NOTIFY
    # WM_COMMAND: Apply, the tray's Open, About and Exit; WM_CLOSE, WM_DESTROY; unknown.
    for message in "273 1000" "273 32771" "273 32772" "273 32773" 16 2 "1180 1 1"; do
        # shellcheck disable=SC2086
        "$post" "$title" $message || fail "corvane-post did not post $message"
    done
    printf 'hello\n\000\377 1177\n1177 0\n' | send_raw "$title" || fail "no socket"
    # Too long, with a message at its end; then far too long.
    { printf '%70s' ''; printf '1177 0 0\n'; } | send_raw "$title" || fail "no socket"
    head -c 100000 /dev/zero | tr '\0' 7 | send_raw "$title" || fail "no socket"
    sleep 1
    running "$app" || fail "corvane ended: $(tail -n 3 corvane.log)"
    ! dialog_visible || fail "the window was opened"
    [ "$(grep -c '^API_Set' journal.txt)" -eq "$applied" ] || fail "the settings were applied"
    "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 dialog_visible || fail "1179 did not open the window"
    "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end on 1177"
    ;;
exit-message)
    prepare_settings 1
    start_corvane
    app=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
    wait_for 3 "$post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 3 ended "$app" || fail "corvane did not end on 1177"
    ;;
end-on-signal)
    # A logout's hangup, kill and Ctrl-C end corvane as its Exit does. Started with the
    # signals' default actions: a shell's background job would ignore Ctrl-C.
    prepare_settings 1
    socket=$(instance_socket "$title")
    for signal in TERM HUP INT; do
        rm -f journal.txt
        WLANSIM_JOURNAL="$work/journal.txt" python3 -c '
import os, signal, sys
for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    signal.signal(s, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])
' "$corvane" >>corvane.log 2>&1 &
        app=$!
        pids+=("$app")
        wait_for 10 adapter_started || fail "the adapter did not start"
        wait_for 5 icon_shown || fail "no tray icon"
        [ -S "$socket" ] || fail "no instance socket at $socket"
        kill -"$signal" "$app"
        wait_for 5 ended "$app" || fail "corvane did not end on SIG$signal"
        wait "$app" && status=0 || status=$?
        [ "$status" -eq 0 ] || fail "corvane ended with $status on SIG$signal: $(tail -n 3 corvane.log)"
        grep -q '^API_Stop' journal.txt || fail "the adapter was not stopped on SIG$signal"
        [ ! -e "$socket" ] || fail "the instance socket stayed after SIG$signal"
        icon_gone || fail "the tray icon stayed after SIG$signal"
    done
    ;;
display-goes-away)
    # The display server ends first, as at a logout: corvane ends with it, without crashing.
    prepare_settings 1
    start_corvane --journal
    app=$last_pid
    wait_for 10 adapter_started || fail "the adapter did not start"
    wait_for 5 icon_shown || fail "no tray icon"
    kill "${pids[0]}"  # the virtual display
    wait_for 5 ended "$app" || fail "corvane did not end with its display"
    wait "$app" && status=0 || status=$?
    [ "$status" -lt 128 ] || fail "corvane crashed ($status): $(tail -n 3 corvane.log)"
    ;;
empty-title)
    # A translation that leaves the window title empty: the English title still finds it.
    prepare_settings 1
    printf '[MultiLanguageSupport]\r\n[Main Dialog]\r\nWireless Configuration Utility=\r\n' \
        > MultiLanguage.tmp
    start_corvane --journal
    first=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
    wait_for 10 adapter_started || fail "the adapter did not start"
    timeout 12 "$corvane" >>corvane.log 2>&1 && second=$? || second=$?
    [ "$second" -ne 124 ] || fail "a second instance ran beside the first"
    running "$first" || fail "the first instance ended"
    wait_for 3 "$post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 5 ended "$first" || fail "corvane did not end on 1177"
    ;;
exit-during-country-selector)
    first_run_settings
    start_corvane
    app=$last_pid
    wait_for 15 selector_windows 1 || fail "no country selector"
    wait_for 3 "$post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 5 ended "$app" || fail "corvane did not end on 1177 while the selector was open"
    grep -q '^FirstRun=Yes' OEM.tmp || fail "the first run counts as done: $(grep FirstRun OEM.tmp)"
    ;;
gtk-theme-first-start)
    # Under the GTK platform theme message boxes lay out No before Yes; the two Enters that
    # scripts/run tells a newcomer to press still accept the country.
    first_run_settings
    QT_QPA_PLATFORMTHEME=gtk3 start_corvane --journal
    wait_for 15 selector_windows 1 || fail "no country selector"
    sleep 0.5  # the selector has the focus
    xdotool key Return
    wait_for 5 selector_windows 2 || fail "Enter brought no confirmation box"
    sleep 0.5
    xdotool key Return
    selector_gone() { ! selector_windows 1; }
    wait_for 5 selector_gone || fail "Enter did not answer Yes: the selector stayed"
    wait_for 10 adapter_started || fail "the adapter did not start after the first start"
    grep -q '^FirstRun=No' OEM.tmp || fail "the first run is not done: $(grep FirstRun OEM.tmp)"
    ;;
exit-during-message-box)
    first_run_settings
    start_corvane
    app=$last_pid
    wait_for 15 selector_windows 1 || fail "no country selector"
    # OK asks for confirmation in a message box with the selector's caption.
    selector=$(xdotool search --onlyvisible --name "^$selector_title\$" | head -n 1)
    xdotool mousemove --window "$selector" 230 72 click 1
    wait_for 5 selector_windows 2 || fail "no confirmation box"
    wait_for 3 "$post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 5 ended "$app" || fail "corvane did not end on 1177 while a message box was open"
    grep -q '^FirstRun=Yes' OEM.tmp || fail "the first run counts as done: $(grep FirstRun OEM.tmp)"
    ;;
type-passphrases)
    # Dialog-unit positions of template 102 and 133, in pixels of Arial 8 (Liberation Sans).
    prepare_settings 1
    start_corvane --journal
    wait_for 10 adapter_started || fail "the adapter did not start"
    "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 dialog_visible || fail "the window did not open"
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
    click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
    show_configuration() { click 95 23; }
    show_configuration
    click 42 163   # Enable Encryption
    click 42 190   # Create with Passphrase
    click 270 190  # the passphrase field
    xdotool type --delay 50 "corvane"
    click 345 352  # Apply
    wait_for 5 grep -q 'API_SetWEPKey(0, 64, "2C57451BEA")' journal.txt ||
        fail "the generated key did not reach the adapter: $(grep WEPKey journal.txt | tail -n 4)"
    grep -q 'API_SetWEPKey(3, 64, "93EE680DD4")' journal.txt || fail "the fourth key is not sent"
    stored_scrambled Profile-0 "Passphrase Key" "corvane" || fail "the passphrase is not stored"
    stored_scrambled Profile-0 "WEP 64bit Key1" "2C57451BEA" || fail "the key is not stored"

    show_configuration
    click 42 243   # WPA-PSK
    click 280 244  # the WPA passphrase field
    xdotool type --delay 50 "long enough passphrase"
    click 345 352  # Apply
    wait_for 5 grep -q '^API_SetWPAPSKKey(2, "long enough passphrase", ' journal.txt ||
        fail "the WPA passphrase did not reach the adapter"
    stored_scrambled Profile-0 "WPA PSK" "long enough passphrase" ||
        fail "the WPA passphrase is not stored"
    ;;
installed-session)
    # Installed under a prefix that is not on the search path, started as a user types it in
    # a terminal somewhere else, in the working directory the menu and autostart entries
    # give it, and ended by the installed poster.
    prefix="$work/prefix"
    cmake --install "${BUILD_DIR:?}" --prefix "$prefix" >install.log 2>&1 ||
        fail "install: $(tail -n 3 install.log)"
    export PATH=/usr/bin:/bin XDG_DATA_HOME="$work/data"
    ! command -v corvane >/dev/null || fail "a corvane is on the search path"
    for entry in share/applications/corvane.desktop etc/xdg/autostart/corvane.desktop; do
        desktop-file-validate "$prefix/$entry" >validate.log 2>&1 ||
            fail "$entry: $(cat validate.log)"
        [ ! -s validate.log ] || fail "$entry: $(cat validate.log)"
        exec_line=$(sed -n 's/^Exec=//p' "$prefix/$entry")
        [ "$exec_line" = "$prefix/bin/corvane-session" ] || fail "$entry starts $exec_line"
    done
    [ "$(readlink "$prefix/bin/corvane-session")" = corvane ] ||
        fail "corvane-session is not the corvane command"
    mkdir -p "$XDG_DATA_HOME/corvane" typed-here
    (cd "$XDG_DATA_HOME/corvane" && prepare_settings 1)
    export WLANSIM_CONFIG="$XDG_DATA_HOME/corvane/wlansim.ini"
    (cd typed-here && exec "$prefix/bin/corvane") >>corvane.log 2>&1 &
    app=$!
    pids+=("$app")
    wait_for 10 icon_shown || fail "no tray icon: $(tail -n 3 corvane.log)"
    [ -f "$XDG_DATA_HOME/corvane/MultiLanguage.tmp" ] || fail "not started in its own directory"
    [ -z "$(ls -A typed-here)" ] || fail "files in the terminal's directory: $(ls -A typed-here)"
    wait_for 3 "$prefix/bin/corvane-post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 5 ended "$app" || fail "corvane did not end on 1177"
    ;;
german-first-start)
    # A new working directory under a German locale starts from the German file; the
    # window title and the tab captions are German.
    export LANG=de_DE.UTF-8
    unset LC_ALL LC_MESSAGES
    german="VORLANX KX4036E WLAN-Konfigurationsprogramm"
    prepare_settings 1
    start_corvane
    app=$last_pid
    wait_for 10 icon_shown || fail "no tray icon"
    grep -q '^Configuration=Konfiguration' MultiLanguage.tmp || fail "the language file is not German"
    wait_for 3 "$post" "$german" 1179 || fail "no window with the German title"
    wait_for 8 xdotool search --onlyvisible --name "^$german\$" || fail "the window did not open"
    "$post" "$german" 1177 && wait_for 5 ended "$app" || fail "corvane did not end"
    # An existing English file stays as it is, and the texts stay English.
    mkdir english && cd english
    prepare_settings 1
    printf '[MultiLanguageSupport]\r\n[Tab Ctrl Name]\r\nConfiguration=Configuration\r\n' \
        > MultiLanguage.tmp
    before=$(md5sum MultiLanguage.tmp)
    start_corvane
    wait_for 10 icon_shown || fail "no tray icon"
    wait_for 3 "$post" "$title" 1179 || fail "no window with the English title"
    [ "$(md5sum MultiLanguage.tmp)" = "$before" ] || fail "the English file was changed"
    ;;
real-daemon)
    # A card of the supplicant daemon, in the network namespace in_netns.sh made.
    wired_card cve2e0
    ask() { wpa_cli -p "$work/ctrl" -i cve2e0 "$@"; }
    start_daemon
    prepare_settings 1
    start_corvane --journal
    app=$last_pid
    wait_for 45 adapter_started || fail "the adapter did not start: $(tail -n 3 corvane.log)"
    wait_for 5 icon_shown || fail "no tray icon"
    [[ "$(ask get_network 0 id_str)" =~ ^\"corvane(:[0-9a-f]+)?\"$ ]] ||
        fail "the daemon holds no network of corvane"
    wait_for 5 sh -c "wpa_cli -p '$work/ctrl' -i cve2e0 status | grep -q '^wpa_state=COMPLETED'" ||
        fail "no link: $(ask status)"
    "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 dialog_visible || fail "the window did not open"
    sleep 2
    dialog_visible || fail "the window closed again"

    # A daemon that dies is an unplug; a new one is found again.
    kill -9 "$daemon"
    wait_for 8 icon_gone || fail "the tray icon stayed after the daemon died"
    rm -f ctrl/cve2e0
    start_daemon
    wait_for 20 icon_shown || fail "the adapter was not found again"
    # The window opens while the start's survey still waits for a scan the wired driver never
    # ends: before the start's apply sequence.
    "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 dialog_visible || fail "the window did not open during the start"
    [ "$(grep -c '^API_SetSSID' journal.txt)" -eq 1 ] ||
        fail "the window opened only after the start's survey"
    # The restart ends with the apply sequence, after a survey the wired driver never ends.
    wait_for 10 sh -c '[ "$(grep -c "^API_SetSSID" journal.txt)" -ge 2 ]' ||
        fail "the settings were not applied again"
    "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end"
    ;;
daemon-stopped)
    # A daemon stopped with SIGSTOP for half a minute while the window is open: corvane keeps
    # answering, and 1177 ends it at once. Each step says how long it took, so a slow run
    # shows where its time went.
    wired_card cve2e0
    start_daemon
    trap 'kill -CONT $daemon 2>/dev/null; cleanup' EXIT
    prepare_settings 1
    step_at=$SECONDS
    step() { echo "timing: $1 after $((SECONDS - step_at)) s"; step_at=$SECONDS; }
    start_corvane --journal
    app=$last_pid
    wait_for 45 adapter_started || fail "the adapter did not start: $(tail -n 3 corvane.log)"
    "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 dialog_visible || fail "the window did not open"
    step "started and shown"
    kill -STOP "$daemon"
    for _ in $(seq 6); do
        sleep 5
        running "$app" || fail "corvane ended"
        # It still takes messages: the instance channel is served by the window's thread,
        # which a request to the daemon holds for a second at most.
        wait_for 3 "$post" "$title" 1179 >/dev/null 2>&1 || fail "corvane no longer answers"
        step "answered"
    done
    "$post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 3 ended "$app" || fail "corvane did not end on 1177 with the daemon stopped"
    step "ended"
    kill -CONT "$daemon"
    ;;
beside-network-manager)
    # The system's network manager holds the card through the supplicant, as on most desktops
    # (network_manager.sh runs the real one, in the namespace in_netns.sh made).
    for need in NetworkManager nmcli hostapd dbus-send setpriv; do
        command -v "$need" >/dev/null || { echo "SKIPPED: no $need here"; exit 77; }
    done
    source "$(dirname "$0")/../adapter/network_manager.sh"
    nm_private_namespace || fail "not in a private namespace"
    trap 'nm_stop; cleanup' EXIT
    nm_start || fail "the network manager did not take the card"
    export CORVANE_WLAN_INTERFACE=$nm_interface CORVANE_WPA_CTRL_DIR=$nm_ctrl_dir
    own_networks() { nm_wpa_cli list_networks | awk 'NR > 1 {print $1}' | while read -r id; do
        [[ "$(nm_wpa_cli get_network "$id" id_str)" =~ ^\"corvane(:[0-9a-f]+)?\"$ ]] &&
            echo "$id"; done; }
    has_own_network() { [ -n "$(own_networks)" ]; }
    no_own_network() { [ -z "$(own_networks)" ]; }
    commits() { grep -c '^API_SetSSID' journal.txt 2>/dev/null || true; }
    answer() {  # the stored answer to "take the card from the system's manager?"
        printf '[Current Setting]\r\nFirstRun=No\r\nXPDialog=Disable\r\nXPZeroConfig=%s\r\n' "$1" \
            >OEM.tmp
    }

    # No: the manager keeps the card, and corvane puts nothing into its supplicant.
    answer Enable
    start_corvane --journal
    app=$last_pid
    wait_for 20 adapter_started || fail "the adapter did not start: $(tail -n 3 corvane.log)"
    wait_for 5 icon_shown || fail "no tray icon"
    sleep 1
    no_own_network || fail "corvane configured the manager's supplicant: $(nm_networks)"
    "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end"

    # "Manage it myself", stored: the hand-over at the start is no unplug.
    rm -f journal.txt
    answer Disable
    start_corvane --journal
    app=$last_pid
    wait_for 20 adapter_started || fail "the adapter did not start: $(tail -n 3 corvane.log)"
    wait_for 10 has_own_network || fail "no network of corvane's after the hand-over: $(nm_networks)"
    sleep 10  # an unplug and the start after it would show within this
    [ "$(commits)" -eq 1 ] || fail "the adapter started $(commits) times: a false unplug"
    icon_shown || fail "no tray icon after the hand-over"

    # The manager takes the card back from outside: corvane's network leaves the supplicant.
    nm_manage || fail "the manager did not take the card back"
    wait_for 15 no_own_network || fail "corvane's network stayed: $(nm_networks)"

    # The manager lets go from outside: the supplicant service takes the card, corvane finds it
    # and gives it its settings.
    nm_wait_activated 30 || fail "the manager did not activate the card again"
    let_go=$(nm_now_ms)
    nm_unmanage || fail "the manager did not let go"
    wait_for 20 has_own_network || fail "corvane did not take the card over: $(nm_networks)"
    echo "timing: the card is corvane's $(($(nm_now_ms) - let_go)) ms after the manager let go"
    "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
echo "ok: $scenario"
