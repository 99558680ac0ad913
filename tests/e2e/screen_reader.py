"""The AT-SPI client of screen_reader.sh: screen_reader.py <X window id> <title>.

Reads the Status page as a screen reader would (each value with its label, in the page's
order), then drives the window with key presses only (through xdotool), following the focus
through AT-SPI: the Configuration page's roles, names and values, the SSID typed and applied,
read back from the Profile page's list, and the Statistics page's values in order. Exits
non-zero with a message on the first thing that is not as a user needs it."""
import re
import subprocess
import sys
import time

import pyatspi

window_id, title = sys.argv[1], sys.argv[2]


def fail(message):
    print("screen_reader.py: " + message, file=sys.stderr)
    sys.exit(1)


def eventually(seconds, probe):
    end = time.monotonic() + seconds
    while True:
        result = probe()
        if result or time.monotonic() > end:
            return result
        time.sleep(0.2)


def frame():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        for child in app:
            if child is not None and child.name == title:
                return child
    return None


def showing(node):
    walked = []

    def walk(n, depth):
        if n is None or depth > 12:
            return
        states = n.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        walked.append(n)
        for child in n:
            walk(child, depth + 1)

    walk(node, 0)
    return walked


def focused(root):
    # The client caches states; the focus is asked afresh each time.
    root.clearCache()
    # Qt marks the current tab focused wherever the focus is: a page tab only counts when
    # nothing else has it.
    found = [n for n in showing(root) if n.getState().contains(pyatspi.STATE_FOCUSED)]
    others = [n for n in found if n.getRole() != pyatspi.ROLE_PAGE_TAB]
    return (others or found or [None])[0]


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    time.sleep(0.15)


def describe(n):
    return "%s %r" % (n.getRoleName(), n.name)


top = eventually(15, frame)
if top is None:
    names = [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
    fail("no window %r among the applications on the bus: %r" % (title, names))

# ---- the Status page, read ----------------------------------------------------------------
def meter_values():
    return [n.queryValue().currentValue for n in showing(top)
            if n.getRole() == pyatspi.ROLE_PROGRESS_BAR]


# The link comes up a moment after the window opens; the meters follow it.
values = eventually(20, lambda: (lambda v: v if len(v) == 2 and all(v) else None)(meter_values()))
if values is None:
    fail("the meters never showed the link: %r" % meter_values())
nodes = showing(top)
print("Status page:")
for n in nodes:
    extra = ""
    if n.getRole() == pyatspi.ROLE_PROGRESS_BAR:
        extra = " value=%s description=%r" % (n.queryValue().currentValue, n.description)
    print("  " + describe(n) + extra)
names = {n.name for n in nodes}
for label in ["Signal Strength:", "Link Quality:", "OK", "Apply"]:
    if label not in names:
        fail("nothing named %r on the Status page" % label)
if top.getRole() != pyatspi.ROLE_DIALOG:
    fail("the window is a %s" % top.getRoleName())


def page_reading(name):
    """What the page named `name` reads, in order: the names of its parts shown."""
    for n in showing(top):
        if n.getRole() == pyatspi.ROLE_PANEL and n.name == name:
            return [c.name for c in showing(n)[1:] if c.name and c.parent == n]
    return None


def expect_reading(name, labels):
    read = page_reading(name)
    if read is None or len(read) != len(labels) or \
            any(not r.startswith(l) for r, l in zip(read, labels)):
        fail("the %s page reads %r, not %r in that order" % (name, read, labels))
    print("%s page reads: %r" % (name, read))


expect_reading("Status", ["Connected To: HomeNet", "Network Mode: Infrastructure", "Channel: ",
                          "Transmit Rate: ", "Encryption: ", "Data Transmitted: ",
                          "Data Received: ", "Signal Strength:", "Link Quality:"])
meters = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PROGRESS_BAR}
for name in ["Signal Strength:", "Link Quality:"]:
    meter = meters.get(name)
    if meter is None:
        fail("no meter named %r" % name)
    value = int(meter.queryValue().currentValue)
    if not 0 < value <= 100:
        fail("the meter %r reads %d" % (name, value))
    if meter.description != "%d %%" % value:
        fail("the meter %r says %r for the value %d" % (name, meter.description, value))
tabs = [n for n in nodes if n.getRole() == pyatspi.ROLE_PAGE_TAB]
if [t.name for t in tabs][:2] != ["Status", "Configuration"]:
    fail("the tabs read %r" % [t.name for t in tabs])

# ---- the Configuration page, by keys alone ------------------------------------------------
subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
if not eventually(5, lambda: focused(top)):
    fail("nothing in the window has the keyboard focus")
key("ctrl+Tab")
if not eventually(5, lambda: "Network SSID:" in {n.name for n in showing(top)}):
    fail("Ctrl+Tab did not turn to the Configuration page")


# The page turned takes the focus into its first control; its controls' roles and values.
first = eventually(5, lambda: (lambda n: n if n is not None and n.name == "Network Mode:"
                               else None)(focused(top)))
if first is None:
    fail("Ctrl+Tab left the focus on %s" % describe(focused(top)))
config = {}
for n in showing(top):
    config.setdefault(n.name, []).append(n)


def value_of(n):
    text = n.queryText()
    return text.getText(0, text.characterCount)


expected = [("Network Mode:", pyatspi.ROLE_COMBO_BOX, "Infrastructure (Access Point)"),
            ("Channel:", pyatspi.ROLE_COMBO_BOX, "6"),
            ("Key Length:", pyatspi.ROLE_COMBO_BOX, "40 / 64 Bit"),
            ("Manual Entry:", pyatspi.ROLE_COMBO_BOX, "Key 1:"),
            ("Manual Entry:", pyatspi.ROLE_RADIO_BUTTON, None),
            ("Create with Passphrase:", pyatspi.ROLE_RADIO_BUTTON, None),
            ("WPA-PSK", pyatspi.ROLE_RADIO_BUTTON, None),
            ("Key 1:", pyatspi.ROLE_PASSWORD_TEXT, None)]
for name, role, value in expected:
    found = [n for n in config.get(name, []) if n.getRole() == role]
    if len(found) != 1:
        fail("%d controls of role %s named %r: %r" % (
            len(found), role, name, [describe(n) for n in config.get(name, [])]))
    if value is not None and value_of(found[0]) != value:
        fail("%r says %r, not %r" % (name, value_of(found[0]), value))
passphrase = [n for n in config.get("Passphrase:", []) if n.getRole() == pyatspi.ROLE_PASSWORD_TEXT]
if not passphrase or passphrase[0].description != "(8-63 characters)":
    fail("the WPA passphrase's hint is not its description: %r" % [
        n.description for n in passphrase])


def tab_to(wanted, limit=40):
    """Presses Tab until the focus is on what `wanted` accepts; the path it took."""
    path = []
    for _ in range(limit):
        n = focused(top)
        if n is not None:
            path.append(describe(n))
            if wanted(n):
                return path
        key("Tab")
    fail("Tab never reached it; the focus went %s" % " -> ".join(path))


def named(name):
    # An editable combo box's field may hold the focus itself, inside the named box.
    return lambda n: n.name == name or (n.parent is not None and n.parent.name == name)


# ---- Advanced Settings, a dialog of its own, by keys alone ---------------------------------
print("Tab to Advanced Settings: " + " -> ".join(tab_to(
    lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Advanced Settings")))
key("space")


def advanced_dialog():
    for app in pyatspi.Registry.getDesktop(0):
        for child in (app or []):
            if child is not None and child.name == "Advanced Settings" and \
                    child.getState().contains(pyatspi.STATE_SHOWING):
                return child
    return None


advanced = eventually(5, advanced_dialog)
if advanced is None:
    fail("Space on Advanced Settings opened no window named so")
if advanced.getRole() != pyatspi.ROLE_DIALOG:
    fail("Advanced Settings is a %s" % advanced.getRoleName())
lists = {n.name: value_of(n) for n in showing(advanced) if n.getRole() == pyatspi.ROLE_COMBO_BOX}
print("Advanced Settings lists: %r" % lists)
for name in ["Transmit Rate:", "Power Saving:", "Transmit Power:", "Preamble Type:"]:
    if not lists.get(name):
        fail("the list %r says no value: %r" % (name, lists))
# Closed, it gives the keyboard back to the button it was opened from.
key("Escape")
if not eventually(5, lambda: advanced_dialog() is None):
    fail("Escape did not close Advanced Settings")
back = eventually(5, lambda: (lambda n: n if n is not None and n.name == "Advanced Settings"
                              else None)(focused(top)))
if back is None:
    fail("after Advanced Settings the focus is on %s" % describe(focused(top)))

print("Tab to the SSID: " + " -> ".join(tab_to(named("Network SSID:"))))
key("ctrl+a")
subprocess.run(["xdotool", "type", "--delay", "30", "KeyboardNet"], check=True)
print("Tab to Apply: " + " -> ".join(
    tab_to(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Apply")))
key("space")
time.sleep(1)


def window_shown():
    return subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
        stdout=subprocess.DEVNULL).returncode == 0


# ---- the Profile page's list, cell by cell ------------------------------------------------
# Applying returns to the Status page; two pages on is the Profile page.
key("ctrl+Next")
key("ctrl+Next")


def table_rows():
    for n in showing(top):
        if n.getRole() == pyatspi.ROLE_TABLE:
            table = n.queryTable()
            return [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
                    for r in range(table.nRows)]
    return None


rows = eventually(10, lambda: (lambda r: r if r and ["SSID", "KeyboardNet"] in r else None)(
    table_rows()))
if rows is None:
    fail("the Profile page's list does not read SSID, KeyboardNet: %r" % table_rows())
print("Profile page rows: %r" % rows)

# ---- the Statistics page, read ------------------------------------------------------------
key("ctrl+Next")
key("ctrl+Next")
if not eventually(5, lambda: page_reading("Statistics")):
    fail("Ctrl+PgDn did not turn to the Statistics page")
expect_reading("Statistics", ["Transmit/Receive Performance", "Current ", "Current ",
                              "Transmit/Receive Statistics", "Transmit Kbits: ",
                              "Transmit Packets: ", "Receive Kbits: ", "Receive Packets: "])

# Escape on the main dialog's buttons closes the window, as Cancel does.
print("Tab to Cancel: " + " -> ".join(
    tab_to(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Cancel")))
key("Escape")
if not eventually(5, lambda: not window_shown()):
    fail("Escape did not close the window")
print("Escape closed the window")
