#pragma once

// Drives controls the way a user does, with real mouse and keyboard events, so that the
// notifications come through their normal paths. Controls are found by template id in
// `dialog`. Link corvane_platform_testing. Show the dialog first where focus matters.
#include <string>

#include "platform/wnd.h"

// Virtual keys for PressKey.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;

namespace platform::testing {

// A left click in the middle of the control (buttons, check boxes, radio buttons, edits).
void Click(CWnd& dialog, int controlId);
// Focuses the control and types each character (an edit's OnChar sees each of them).
void TypeText(CWnd& dialog, int controlId, const std::string& text);
// Focuses the control and presses one key (a VK_ value; a character for letters/digits).
void PressKey(CWnd& dialog, int controlId, int virtualKey);
// Focuses an edit and selects its whole text with Home, then Shift+End.
void SelectAllText(CWnd& dialog, int controlId);
// Text that reaches an edit without character messages: chosen from its context menu's
// Paste (the clipboard holds `text`), or dragged from elsewhere and dropped on it.
void PasteText(CWnd& dialog, int controlId, const std::string& text);
void DropText(CWnd& dialog, int controlId, const std::string& text);
// Moves the keyboard focus to the control (the control that had it loses it).
void FocusControl(CWnd& dialog, int controlId);

// Opens the combo box's list (CBN_DROPDOWN), clicks entry `index` (CBN_CLOSEUP, then
// CBN_SELCHANGE).
void ChooseComboEntry(CWnd& dialog, int controlId, int index);
void OpenComboList(CWnd& dialog, int controlId);   // CBN_DROPDOWN
void CloseComboList(CWnd& dialog, int controlId);  // CBN_CLOSEUP, nothing chosen

// A click (or double click) on list row `row`; -1 clicks the empty space below the rows.
void ClickListItem(CWnd& dialog, int controlId, int row);
void DoubleClickListItem(CWnd& dialog, int controlId, int row);

// A click on tab `index` of a tab control.
void ClickTab(CWnd& dialog, int controlId, int index);

// The title bar's close box of a top-level window.
void CloseWindow(CWnd& window);

}  // namespace platform::testing
