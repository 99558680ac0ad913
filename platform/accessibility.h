#pragma once

// What assistive tools (screen readers, through the desktop's accessibility bus) and
// keyboard users get from dialogs. Every dialog made from a template is prepared once its
// controls exist:
// - an edit, combo box, list, slider or progress bar is named after its label: the static
//   text, check box or radio button nearest to its left on the same line (for an edit right
//   after a drop-down list: that list's value, which chooses what the edit holds), else the
//   innermost group box around it with a caption, else a static text right before it and
//   above it; a list without any, on a page, after the page. The name follows the label's
//   text when it changes (translations), without the '&' of a mnemonic. A static label's '&'
//   makes Alt+letter move the focus to the control it names. A static right under an edit
//   is its description (a hint).
// - a static that shows a value is read with its label, the static ending in ':' left of it
//   on its line (with a static stacked on that one: "Transmit" over "Kbits:"); such labels,
//   and those of meters, are not read again on their own. A dialog's parts are read line by
//   line from the top, each line from the left.
// - a drop-down list's value is its text and its one selected child, which takes the focus
//   when an arrow key changes the value; radio buttons are radio buttons; a window is a
//   dialog, a page a panel named after its tab.
// - Tab leaves a list rather than walking its cells; the arrow keys choose a list's row as a
//   click does (NM_CLICK), Enter is a double click (NM_DBLCLK);
// - a tab control also turns with Ctrl+Tab, Ctrl+PgDn (next) and Ctrl+Shift+Tab,
//   Ctrl+PgUp (previous), as a choice of the user (TCN_SELCHANGE), and the focus goes into
//   the new page. A window opens with the focus on its page's first control, and a page
//   that replaces the focused one takes the focus.
// Buttons, check boxes, group boxes and statics are named by their own text; the focus
// moves in template order, the order the controls are made in.
#include <string>

#include "platform/wnd.h"

namespace platform {

// A status line: each change of the control's text is told to screen readers as it happens,
// after the control's label, wherever the focus is.
void AnnounceChanges(CWnd& control);

// A bar that draws its own text (a meter) is read as it shows it: a level with its value and
// `text` ("72 %") as description, a word instead of a level ("Ad-Hoc") after its name. Its
// position's changes are not announced by themselves.
void SetMeterText(CWnd& meter, const std::string& text, bool isLevel);

// Tells screen readers `text` after the control's name, wherever the focus is, while the
// control's window is the active one.
void AnnounceValue(CWnd& control, const std::string& text);

// A control that draws its own text (a chart's summary) is read as that text.
void SetShownText(CWnd& control, const std::string& text);

// A control's description, what a reader hears after its name and value. Nothing happens
// while the control has no window, or when the text is unchanged.
void SetAccessibleDescription(CWnd& control, const std::string& text);

namespace detail {
struct WindowState;
void InstallAccessibleFactory();                    // before the first window is made
void PrepareAccessibility(WindowState* dialog);     // once the dialog's controls exist
void AccessibleLabelChanged(WindowState* control);  // after a control's text changed
void DialogShown(WindowState* dialog);              // a dialog or page came into view
void DialogClosing(WindowState* dialog);            // before a dialog or page is destroyed
}  // namespace detail

}  // namespace platform
