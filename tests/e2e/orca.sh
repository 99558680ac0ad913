#!/usr/bin/env bash
# corvane with the real screen reader and the keyboard alone. Orca speaks through a
# speech-dispatcher of the scenario's own, whose output module (speech_to_file.py) writes each
# utterance to a file; xdotool is the keyboard. The walk: the first start's country selector,
# a change on the Configuration page applied, a Save on the Profile page, and a Connect from the
# Site Survey; after each step the speech must hold what a user needs to hear.
# Orca refuses root: as root, everything on the display runs as corvane-e2e (desktop_lib.sh).
# ORCA_SPEECH=<file> keeps all that was said, step by step.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_lib.sh"

need orca speech-dispatcher dbus-daemon xdotool Xvfb
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null ||
    skip "Orca's Python modules are not installed"

start_display --no-tray
start_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
export GTK_MODULES= XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/data" "$work/config" "$work/speechd/modules"

# speech-dispatcher with our module as its only one, on a socket of the scenario's own.
speech="$work/speech.txt"
: >"$speech"
: >"$work/all-speech.txt"
# A copy: the checkout may be private to root, and the module runs as corvane-e2e.
install -m 0755 "$here/speech_to_file.py" "$work/speechd/modules/sd_file"
cat >"$work/speechd/speechd.conf" <<'EOF'
AddModule "file" "sd_file" ""
DefaultModule file
LanguageDefaultModule "en" "file"
EOF
export SPEECHD_ADDRESS="unix_socket:$work/runtime/speechd.sock" SPEECH_FILE="$speech"
[ ${#as_user[@]} -eq 0 ] || chown -R corvane-e2e: "$work"
spawn speech-dispatcher -s -t 0 -C "$work/speechd" -m "$work/speechd/modules" \
    -S "$work/runtime/speechd.sock" -L "$work/speechd" >>speechd.log 2>&1
wait_for 5 test -S "$work/runtime/speechd.sock" || fail "no speech-dispatcher: $(tail -n 3 speechd.log)"

first_run_settings
start_corvane_on xcb
spawn orca --replace >>orca.log 2>&1

# said <seconds> <extended regex>: the speech since the last step comes to hold a match.
said() { wait_for "$1" grep -Eq "$2" "$speech"; }
heard() { said "$1" "$2" || fail "Orca did not say /$2/ ($3); it said: $(tr '\n' '|' <"$speech"); before: $(cat "$work/all-speech.txt")"; }
# Keeps what was spoken so far in all-speech.txt and starts the next step afresh.
step() {
    { echo "---- $* ----"; cat "$speech"; } >>"$work/all-speech.txt"
    : >"$speech"
}
key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}
# tab_to [--back] <regex>: Tab (Shift+Tab) until Orca says it, each time waiting for what Orca
# says about where the focus went.
tab_to() {
    local back= tries
    [ "$1" != --back ] || { back=shift+; shift; }
    for tries in $(seq 1 20); do
        : >"$speech"
        key "${back}Tab"
        said 3 "[a-z]" || continue
        sleep 0.3 # the rest of what is said about it
        grep -Eq "$1" "$speech" && return 0
    done
    fail "Tab never reached /$1/"
}

said 20 . || fail "Orca said nothing: $(tail -n 5 orca.log)"
wait_for 20 selector_windows 1 || fail "no country selector"

# The first start: the selector is read as a dialog with its warning, the country list with
# its value, and a change of the value.
heard 10 "Country Selector dialog WARNING: Selecting the incorrect region" "the selector opens"
step selector
key Tab
heard 5 "Please select the country domain\. combo box" "the country list"
heard 5 "United States" "the country list's value"
step country-list
key Up
heard 5 "^South America" "the country before"
step country-before
key Down
heard 5 "^United States" "the country chosen back"
step country
key Tab
key Return
heard 5 "^alert .*Country Selector" "the confirmation"
heard 5 "Do you agree" "the confirmation's question"
step confirm
key Return
heard 15 "Wireless Configuration Utility dialog" "the main window opens"
step main

# A Configuration change, applied.
key ctrl+Tab
heard 5 "Configuration panel" "Ctrl+Tab into the Configuration page"
heard 5 "Network Mode: combo box" "the page's first control"
heard 5 "Infrastructure \(Access Point\)" "the network mode's value"
step configuration
# Encryption turned on moves the focus into the key field, which is heard with its key.
tab_to "Enable Encryption check box"
key space
heard 5 "Key 1: password text" "the key field the program focused"
step key-field
tab_to --back "Enable Encryption check box"
key space
heard 5 "not checked" "encryption turned off again"
step encryption-off
tab_to "Network SSID"
key ctrl+a
xdotool type --delay 40 HomeNet
tab_to "Apply push button"
step apply
key space
heard 10 "Connected To:.*HomeNet" "the link on the network typed"
step applied
wait_for 5 grep -q '^API_SetSSID("HomeNet")' journal.txt || fail "the SSID typed was not applied"

# A Save on the Profile page: its status line is told.
key ctrl+Tab
heard 5 "Network Mode: combo box" "the Configuration page again"
step to-profile
key ctrl+Tab
heard 5 "Profile Name: editable combo box" "the Profile page's first control"
step profile
xdotool type --delay 40 Office
tab_to "Save push button"
step save
key space
heard 5 "Status:" "the profile's status after Save"
step saved

# A Connect from the Site Survey.
key ctrl+Tab
heard 5 "Site Survey panel" "the Site Survey page"
heard 5 "^Site Survey\.$" "the list of networks by its name"
heard 5 "table with 1 row" "the list of networks"
step survey
tab_to "Rescan push button"
key space
heard 10 "Status Finished" "the survey's end"
step rescanned
key shift+Tab
heard 5 "table with 1 row" "the list of networks again"
step back-to-list
key Down
heard 5 "HomeNet" "the network chosen"
step chosen
tab_to "Connect push button"
step connect
key space
heard 10 "Connected To:.*HomeNet" "the link after Connect"
step connected
# The meters no longer speak each level as it comes; what they tell (a colour band entered)
# comes with their names.
sleep 4
! grep -Eq "percent|^[0-9]+ ?%" "$speech" || fail "the meters chattered: $(tr '\n' '|' <"$speech")"
! grep -E "%" "$speech" | grep -Evq "^notification (Signal Strength|Link Quality): [0-9]+ %" ||
    fail "a meter spoke without its name: $(tr '\n' '|' <"$speech")"
step quiet
[ -z "${ORCA_SPEECH:-}" ] || cp "$work/all-speech.txt" "$ORCA_SPEECH"
