#pragma once

// The standard controls. A control object works on the template control it is attached to
// (DDX_Control or SubclassDlgItem) or stands for it (GetDlgItem); every operation does
// nothing, or returns the failure value, while the object has no window.
#include <string>

#include "platform/wnd.h"

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Push buttons, check boxes, radio buttons and group boxes. Programmatic SetCheck sends no
// notification; a user's click sends BN_CLICKED after a check box toggled itself or a radio
// button checked itself (and unchecked the other radio buttons of its dialog).
class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
};

// A text label, or the frame of a picture that a subclass draws in OnPaint. A bitmap static
// whose template text is "#<id>" shows bitmap <id> until a subclass paints.
class CStatic : public CWnd {};

class CEdit : public CWnd {
public:
    // The most characters the user can enter (program-set text is not cut); 0: no limit.
    void SetLimitText(UINT maxChars);
    UINT GetLimitText() const;
    // 0 shows the text in plain; any other character masks it.
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    // A read-only edit still shows its text in full: it can be scrolled and selected.
    void SetReadOnly(BOOL readOnly = TRUE);
    // Where the text is drawn, in client coordinates: inside the frame and the margins.
    void GetRect(LPRECT rect) const;

protected:
    friend struct platform::detail::WindowState;
    // Each character the user types (8 for Backspace, 13 Enter, 1..26 Ctrl+letter) arrives
    // here before the edit inserts it. The base lets the edit handle it; an override that
    // does not call the base drops the character. Keys that make no character (Delete,
    // arrows) and program-set text do not pass here.
    virtual void OnChar(UINT ch, UINT repeatCount, UINT flags);
};

constexpr int CB_ERR = -1;

// Drop-down lists and drop-down combo boxes (with an edit field). CBN_SELCHANGE and
// CBN_EDITCHANGE come only from the user; CBN_DROPDOWN comes before the list opens, so a
// handler may refill it.
class CComboBox : public CWnd {
public:
    int AddString(const char* text);                // at the end, or sorted for a sorted list
    int InsertString(int index, const char* text);  // -1: at the end
    void ResetContent();                            // also empties the edit field
    int GetCount() const;
    int GetCurSel() const;  // CB_ERR when nothing is selected
    // Selects without notifying; a combo box's edit field takes the entry's text. -1 clears
    // the selection (and the edit field). Returns the index, or CB_ERR.
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;            // the length, or CB_ERR
    int FindStringExact(int startAfter, const char* text) const;  // case-insensitive
    BOOL LimitText(int maxChars);  // the edit field, as CEdit::SetLimitText
    BOOL GetDroppedState() const;
};

// List view extended styles and column formats.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

// A report-view list with column headers. Notifications: NM_CLICK, NM_DBLCLK, NM_KILLFOCUS.
class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT,
                     int width = -1);  // returns the column index, or -1
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;        // as the user left it; 0 for no column
    int InsertItem(int item, const char* text);  // returns the row index, or -1
    BOOL SetItemText(int item, int subItem, const char* text);
    std::string GetItemText(int item, int subItem) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // The row the user selected last, -1 when there is none (also after DeleteAllItems).
    int GetSelectionMark() const;
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD style);  // returns the previous style
};

// Tab captions above a frame; the pages are separate child dialogs placed over it.
// TCN_SELCHANGE comes only when the user chooses a tab.
class CTabCtrl : public CWnd {
public:
    LONG InsertItem(int item, const char* text);  // returns the index, or -1
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;    // -1 when there are no tabs
    int SetCurSel(int item);  // no notification; returns the previous selection, or -1
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);  // returns the previous position; repaints at once
    int GetPos() const;
    int SetStep(int step);  // returns the previous step
    int StepIt();           // advances by the step, wrapping past the upper end
};

// A horizontal slider (trackbar). The position is kept within the range. NM_CUSTOMDRAW
// comes each time it paints, so also whenever its thumb moves.
class CSliderCtrl : public CWnd {
public:
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetTicFreq(int frequency);
    int SetLineSize(int size);  // returns the previous size
};
