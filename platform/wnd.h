#pragma once

// Windows: the base class of every dialog, control and hidden message window, with the
// geometry types, message numbers and notification codes the program is written in.
//
// A CWnd object and its window live apart, as on Windows: the object may exist without a
// window (GetSafeHwnd() is null), a dialog creates its window from a template, and a control
// object is attached to a template's control by data exchange (DDX_Control) and detached
// again when that window is destroyed, ready to be attached to the next one.
//
// Notifications: a dialog lists its handlers like a message map, usually in its constructor:
//     OnNotify(IDC_KEY, EN_CHANGE, [this] { OnChangeKey(); });
//     OnCommand(ID_TRAY_EXIT, [this] { OnExit(); });
//     OnMessage(1177, [this](WPARAM, LPARAM) { OnExit(); return 0; });
// Everything reaches the window through the virtual WindowProc, which runs the listed
// handlers; override it to see messages first, and call the base for the rest.
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"

// ---- geometry ---------------------------------------------------------------------------

struct POINT {
    LONG x = 0, y = 0;
};
struct SIZE {
    LONG cx = 0, cy = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

struct CPoint : POINT {
    CPoint() = default;
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

struct CSize : SIZE {
    CSize() = default;
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

struct CRect : RECT {
    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT: converts like its Windows namesake
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    operator LPRECT() { return this; }         // NOLINT: passes where a RECT* is asked for
    operator LPCRECT() const { return this; }  // NOLINT
};

// ---- colours ----------------------------------------------------------------------------

// Red in the lowest byte, then green, then blue.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Background modes (CDC::SetBkMode, CWnd::SetBkMode).
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// ---- messages -----------------------------------------------------------------------------

constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam TRUE: the window can now be seen; FALSE: not
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;  // sent once MoveWindow or SetWindowPos moved it
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_USER = 0x0400;

// Command ids of the standard buttons, and message-box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Notification codes. BN_, EN_ and CBN_ codes arrive as WM_COMMAND (wParam = MAKEWPARAM(id,
// code)); NM_ and TCN_ codes as WM_NOTIFY (wParam = id, lParam = const NMHDR*).
constexpr UINT BN_CLICKED = 0;      // button clicked by the user (menu commands share code 0)
constexpr UINT EN_CHANGE = 0x300;   // edit text changed, by the user or by the program
constexpr UINT CBN_SELCHANGE = 1;   // the user chose a list entry
constexpr UINT CBN_EDITCHANGE = 5;  // the user changed the text of the edit field
constexpr UINT CBN_DROPDOWN = 7;    // the list is about to open
constexpr UINT CBN_CLOSEUP = 8;     // the list has closed
constexpr UINT NM_CLICK = static_cast<UINT>(-2);         // list view: click (also on empty space)
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);        // list view: double-click
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);     // list view: lost the keyboard focus
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);   // slider: painted (so also moved)
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);  // tab control: the user chose a tab

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

// GetStyle bits the program asks about.
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;  // never set: the templates have no vertical bars

// Message boxes: buttons, icons and the answer the user gave (IDOK, IDCANCEL, IDYES, IDNO).
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;  // without one of these, the first button is the default
constexpr UINT MB_DEFBUTTON3 = 0x200;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;  // the primary screen; 1024 x 768 before the desktop is known
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
int GetSystemMetrics(int index);

class CDataExchange;
class CDC;
class CFont;

namespace platform::detail {
struct WndData;
struct WindowState;
}  // namespace platform::detail

class CWnd {
public:
    CWnd();
    virtual ~CWnd();  // destroys a window this object created; detaches an attached control
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // ---- the window -------------------------------------------------------------------
    HWND GetSafeHwnd() const;  // null while the object has no window
    // An invisible top-level window with a title: a target for messages (and for
    // FindWindowA), never shown. Fails if this object already has a window.
    BOOL CreatePopup(const char* title);
    // Destroys the window and, for a dialog, its controls; attached control objects are
    // detached. Destroying the application's main window ends its message loop.
    virtual BOOL DestroyWindow();

    // ---- text and state ---------------------------------------------------------------
    // The caption of a window, the text of a control (a combo box's edit field).
    void SetWindowText(const char* text);
    void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
    std::string GetWindowText() const;

    BOOL EnableWindow(BOOL enable = TRUE);  // nonzero if the window was disabled before
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int cmdShow);  // SW_; nonzero if the window was visible before
    BOOL IsWindowVisible() const;
    void SetFocus();
    BOOL SetForegroundWindow();
    DWORD GetStyle() const;  // WS_VISIBLE, WS_DISABLED, and PBS_SMOOTH for progress bars

    // Colours of a control, as a parent's control-colour answer would set them: the text
    // colour, and TRANSPARENT (the parent shows through) or OPAQUE.
    void SetTextColor(COLORREF color);
    void SetBkMode(int mode);

    CFont* GetFont() const;  // the window's own font (the template font for controls)
    // The window's font from now on, in place of the template's, kept as the template font
    // is whatever the desktop's theme sets.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetIcon(HICON icon, BOOL bigIcon);

    // ---- geometry -----------------------------------------------------------------------
    void GetWindowRect(LPRECT rect) const;  // in screen coordinates
    void GetClientRect(LPRECT rect) const;  // origin 0, 0
    void ScreenToClient(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    // Positions are in the parent's client coordinates (screen coordinates for a top level).
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    // insertAfter &wndTopMost keeps a top-level window above the others.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    static const CWnd wndTopMost;

    // ---- painting -----------------------------------------------------------------------
    void Invalidate(BOOL erase = TRUE);  // repaint soon
    void UpdateWindow();                 // repaint now
    BOOL RedrawWindow();                 // invalidate and repaint now
    // FALSE: the window paints nothing, not even for a repaint asked now, until TRUE, which
    // repaints it soon; changes made in between reach the screen in one paint.
    void SetRedraw(BOOL redraw = TRUE);

    // ---- family -------------------------------------------------------------------------
    CWnd* GetParent() const;
    // The control with that template id: its attached object if it has one, otherwise an
    // object of the control's class (CButton, CEdit, CComboBox, ... so a cast to the class
    // of the kind is valid) that lives as long as the window. Null if there is none.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    // Attaches this object to the parent's control `id` (what DDX_Control does).
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    void SetDlgItemText(int id, const char* text);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;

    // ---- data exchange --------------------------------------------------------------------
    // TRUE: controls -> members (with validation); FALSE: members -> controls. Re-entrant:
    // a load that changes an edit's text runs its EN_CHANGE handler, which may save again.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // ---- timers ---------------------------------------------------------------------------
    // Starts (or restarts) timer `id` on this window; each tick calls OnTimer(id). Returns
    // `id`, or 0 if the object has no window. The timers end with the window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // ---- messages -------------------------------------------------------------------------
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // The message map. A later entry for the same key replaces the earlier one.
    void OnNotify(int controlId, UINT code, std::function<void()> handler);
    void OnCommand(int commandId, std::function<void()> handler);  // = OnNotify(id, 0, h)
    void OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);

protected:
    // Every message, command and notification passes here. The base runs the message map,
    // and sends WM_TIMER to OnTimer.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    virtual void OnTimer(UINT_PTR id);
    // Asked before each paint. FALSE (the base): the parent's background is laid under the
    // window first; TRUE: the window paints every pixel itself and nothing is laid under it
    // (from the next paint on).
    virtual BOOL OnEraseBkgnd(CDC* dc);
    // Paints the window. The base lets the window (or control) draw itself; an override
    // draws everything through a CPaintDC and the control's own drawing is skipped.
    virtual void OnPaint();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Once the object has been attached to a control, before the control's next paint.
    virtual void PreSubclassWindow();

private:
    friend struct platform::detail::WndData;
    friend struct platform::detail::WindowState;
    std::unique_ptr<platform::detail::WndData> d_;
};

BOOL IsWindow(HWND hwnd);
