#pragma once

// Dialog templates as data: what a Windows resource script would say of a dialog and its
// controls. Positions and sizes are in dialog units of the template's font; the window
// layer turns them into pixels (x * average character width / 4, y * character height / 8).
#include <span>
#include <string_view>

namespace platform {

enum class ControlKind {
    PushButton,
    DefPushButton,  // the button Enter presses
    CheckBox,       // toggles itself when clicked
    RadioButton,    // the dialog code sets the whole group explicitly
    GroupBox,
    Static,        // a text label
    BitmapStatic,  // a picture drawn by the control's own class
    Edit,
    DropDownList,   // combo box without an edit field
    DropDownCombo,  // combo box with an edit field
    ListView,       // report view with column headers
    TabControl,
    ProgressBar,
    Slider,
};

// Style bits; each applies to the kinds named.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kAlignCenter = 1u << 0,    // Static: centred text
    kAlignRight = 1u << 1,     // Static: right-aligned text
    kVCenter = 1u << 2,        // Static: vertically centred
    kWordWrap = 1u << 3,       // Static: text may wrap onto more lines
    kBorder = 1u << 4,         // Static, ProgressBar, ListView, Edit: a frame
    kSmooth = 1u << 5,         // ProgressBar: a solid bar, not blocks
    kPassword = 1u << 6,       // Edit: shows a mask character
    kAutoHScroll = 1u << 7,    // Edit, DropDownCombo: text scrolls past the right edge
    kVScroll = 1u << 8,        // DropDownList, DropDownCombo: the list has a scroll bar
    kTicksTop = 1u << 9,       // Slider: tick marks above the track
    kNoSortHeader = 1u << 10,  // ListView: clicking a column header does nothing
    kSingleSelect = 1u << 11,  // ListView: one row at a time
    kDisabled = 1u << 12,      // any: starts disabled
    kHidden = 1u << 13,        // any: starts hidden
    kReadOnly = 1u << 14,      // Edit
    kSort = 1u << 15,          // DropDownList, DropDownCombo: items kept sorted
};

constexpr int kNoId = -1;  // a control the code never addresses (frames, fixed labels)

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;  // caption, label text or placeholder
    int x, y, cx, cy;       // dialog units
    unsigned style = kStyleNone;
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    bool child;  // a page placed inside another dialog (no frame, no caption)
    int x, y;    // a child's position in its parent, dialog units
    int cx, cy;  // dialog units
    std::span<const ControlTemplate> controls;
    std::string_view fontName = "Arial";
    int fontPointSize = 8;
};

// The program's templates; the window layer looks them up by id.
void RegisterDialogTemplates(std::span<const DialogTemplate> templates);
const DialogTemplate* FindDialogTemplate(int id);

// The tray menu and the like: one pop-up of command items.
struct MenuItemTemplate {
    int command;
    std::string_view text;
};
struct MenuTemplate {
    int id;
    std::span<const MenuItemTemplate> popup;
};
void RegisterMenuTemplates(std::span<const MenuTemplate> menus);
const MenuTemplate* FindMenuTemplate(int id);

}  // namespace platform
