#!/usr/bin/env bash
# End-to-end scenarios on a Wayland desktop whose tray hosts StatusNotifierItems (headless
# sway with waybar, desktop_lib.sh): desktop.sh <name>
source "$(dirname "$0")/desktop_lib.sh"

scenario=${1:?which scenario}
start_session
tooltip_names() { item_property ToolTip | grep -q "$1"; }

case "$scenario" in
sni-tray)
    # The tray icon is an item of the bar's tray: its picture follows the signal, activating
    # it opens the window, and Exit on its menu ends corvane.
    prepare_settings 1
    start_corvane_wayland
    wait_for 10 item_registered || fail "no item registered: $(tail -n 3 corvane.log)"
    wait_for 10 adapter_started || fail "the adapter did not start"
    strong=$(icon_digest)
    wait_for 10 tooltip_names HomeNet || fail "tooltip: $(item_property ToolTip)"
    sed -i 's/^Signal=80/Signal=10/' wlansim.ini
    touch -d "@$(($(date +%s) + 100))" wlansim.ini
    wait_for 10 icon_other_than "$strong" || fail "the icon did not follow the signal"
    shot tray-waybar
    window_shown "$title" && fail "the window is open before activation"
    item_call org.kde.StatusNotifierItem.Activate 0 0 >/dev/null || fail "Activate failed"
    wait_for 8 window_shown "$title" || fail "activating the item did not open the window"
    layout=$(menu_call GetLayout -- 0 -1 '@as []') || fail "no menu on the item"
    exit_id=$(python3 -c '
import re, sys
m = re.search(r"\((\d+), \{[^}]*.label.: <.Exit.>", sys.argv[1])
print(m.group(1) if m else "")' "$layout")
    [ -n "$exit_id" ] || fail "no Exit in the menu: $layout"
    menu_call Event "$exit_id" clicked '<"">' 0 >/dev/null || fail "the menu took no click"
    wait_for 5 ended "$app" || fail "Exit on the menu did not end corvane"
    ;;
wayland-pages)
    # A native Wayland client: the window opens on 1179, whole; a picture of it
    # (DESKTOP_SHOTS=dir keeps the pictures).
    prepare_settings 1
    start_corvane_wayland
    wait_for 10 item_registered || fail "no item registered: $(tail -n 3 corvane.log)"
    wait_for 10 adapter_started || fail "the adapter did not start"
    wait_for 3 run "$post" "$title" 1179 || fail "corvane-post found no window"
    wait_for 8 window_shown "$title" || fail "1179 did not open the window"
    read -r _ _ width height <<<"$(window_rect "$title")"
    [ "$width" -ge 300 ] && [ "$height" -ge 300 ] || fail "the window is ${width}x$height"
    sleep 1
    shot wayland-status
    run "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end on 1177"
    ;;
wayland-first-start)
    # The country selector comes up on Wayland too, and 1177 ends corvane while it is open.
    first_run_settings
    start_corvane_wayland
    wait_for 15 window_shown "$selector_title" || fail "no country selector"
    shot wayland-selector
    wait_for 3 run "$post" "$title" 1177 || fail "corvane-post found no window"
    wait_for 5 ended "$app" || fail "corvane did not end on 1177 while the selector was open"
    grep -q '^FirstRun=Yes' OEM.tmp || fail "the first run counts as done"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
echo "ok: $scenario"
