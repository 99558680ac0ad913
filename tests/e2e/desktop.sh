#!/usr/bin/env bash
# End-to-end scenarios on desktops whose tray hosts StatusNotifierItems (desktop_lib.sh):
# headless sway with waybar, the Xfce panel on a virtual X display (xfce-*), and a session
# bus beside trayer's XEmbed tray (xembed-*): desktop.sh <name>

# corvane's instances find each other by user, host and display, and two sway sessions side by
# side both name their display wayland-1: as root, each scenario runs under a host name of its
# own, so scenarios running at once never meet.
if [ "$(id -u)" -eq 0 ] && [ -z "${CORVANE_E2E_HOST:-}" ] && unshare --uts true 2>/dev/null; then
    exec env CORVANE_E2E_HOST=1 unshare --uts -- \
        bash -c 'hostname "corvane-e2e-$$" && exec "$0" "$@"' "$0" "$@"
fi
source "$(dirname "$0")/desktop_lib.sh"

scenario=${1:?which scenario}
case "$scenario" in
xfce-*) start_xfce_session ;;
xembed-*)
    need dbus-daemon
    start_display
    start_bus
    ;;
*) start_session ;;
esac
tooltip_names() { item_property ToolTip | grep -qF "$1"; }
# The pixels of the panel's left end, where its tray is.
tray_digest() { import -display "$DISPLAY" -window root -crop 120x28+0+0 rgb:- | md5sum; }
tray_other_than() { [ "$(tray_digest)" != "$1" ]; }

case "$scenario" in
sni-tray | xfce-tray)
    # The tray icon is an item of the tray: its picture follows the signal, activating it
    # opens the window, and Exit on its menu ends corvane.
    prepare_settings 1
    # Hosts read the tooltip as markup: an SSID that looks like markup arrives escaped, once.
    sed -i 's/^SSID=HomeNet$/SSID=Home<b>\&Net/' wlansim.ini
    if [ "$scenario" = xfce-tray ]; then
        start_corvane_on xcb
        shown() { dialog_visible; }
    else
        start_corvane_wayland
        shown() { window_shown "$title"; }
    fi
    wait_for 10 adapter_started || fail "the adapter did not start"
    wait_for 10 item_registered || fail "no item registered: $(tail -n 3 corvane.log)"
    strong=$(icon_digest) || fail "the item does not answer: $(tail -n 3 corvane.log)"
    wait_for 10 tooltip_names "Home&lt;b&gt;&amp;Net'" || fail "tooltip: $(item_property ToolTip)"
    [ "$scenario" = sni-tray ] || drawn=$(tray_digest)
    sed -i 's/^Signal=80/Signal=10/' wlansim.ini
    touch -d "@$(($(date +%s) + 100))" wlansim.ini
    wait_for 10 icon_other_than "$strong" || fail "the icon did not follow the signal"
    # The panel draws the item's new picture itself.
    [ "$scenario" = sni-tray ] || wait_for 10 tray_other_than "$drawn" ||
        fail "the panel still draws the old picture"
    shot "$scenario"
    shown && fail "the window is open before activation"
    item_call org.kde.StatusNotifierItem.Activate 0 0 >/dev/null || fail "Activate failed"
    wait_for 8 shown || fail "activating the item did not open the window"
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
xembed-beside-bus)
    # A session bus without a watcher of StatusNotifierItems: the icon docks by XEmbed.
    prepare_settings 1
    start_corvane_on xcb
    wait_for 10 icon_shown || fail "no docked icon: $(tail -n 3 corvane.log)"
    ! watcher_property IsStatusNotifierHostRegistered >/dev/null || fail "a watcher is there"
    run "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end on 1177"
    ;;
wayland-message-box)
    # A message box on Wayland, answered by its buttons from the keyboard (a virtual keyboard
    # of the compositor's): OK on the country selector asks for confirmation; No keeps the
    # selector, Yes (the default button) ends the first start.
    need wtype
    # Each wtype brings a keyboard of its own, and keys typed as the seat gains a keyboard can
    # come before the window has one: a keyboard held all along makes the window take keys
    # once the compositor has given it the focus.
    spawn wtype -s 60000 >>wtype.log 2>&1
    first_run_settings
    start_corvane_wayland
    wait_for 15 window_focused "$selector_title" || fail "no country selector"
    keys() { run wtype "$@"; }
    box_open() { windows_named "$selector_title" 2 && window_focused "$selector_title"; }
    box_closed() { ! windows_named "$selector_title" 2; }
    keys -k Return
    wait_for 5 box_open || fail "OK brought no confirmation box"
    sleep 0.5  # drawn
    shot wayland-message-box
    keys -k Tab -k space  # from Yes to No, and press it
    wait_for 5 box_closed || fail "No did not close the box"
    window_shown "$selector_title" || fail "No closed the selector"
    keys -k Return
    wait_for 5 box_open || fail "OK brought no second confirmation box"
    keys -k Return
    wait_for 5 windows_gone "$selector_title" || fail "Yes did not close the selector"
    wait_for 10 adapter_started || fail "the adapter did not start after the first start"
    grep -q '^FirstRun=No' OEM.tmp || fail "the first run is not done: $(grep FirstRun OEM.tmp)"
    run "$post" "$title" 1177 && wait_for 5 ended "$app" || fail "corvane did not end on 1177"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
echo "ok: $scenario"
