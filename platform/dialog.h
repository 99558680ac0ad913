#pragma once

// Dialogs made from registered templates (platform/dialog_template.h) and dialog data
// exchange.
//
// A top-level dialog's window gets the template's caption, and sizes and positions in
// dialog units of the template font (x * average character width / 4, y * character
// height / 8). A child template (a tab page) is placed at its own x, y inside the parent.
// Keys: Enter presses the focused push button, otherwise it is the command IDOK; Esc and
// closing the window are IDCANCEL. The commands IDOK and IDCANCEL (also clicks on buttons 1
// and 2) call OnOK and OnCancel unless the message map lists them.
#include <string>

#include "platform/controls.h"
#include "platform/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls -> members
    int m_idLastControl = 0;  // the control the last DDX_ call worked on (for DDV_)

    // Stops the exchange: the remaining DDX_ calls do nothing and UpdateData returns FALSE.
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
};

// The text of control `id` (a combo box: its edit field, or the selected entry of a list).
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// Decimal text; saving text that is not a number shows a message and fails the exchange.
void DDX_Text(CDataExchange* pDX, int id, int& value);
// The check state of a check box or radio button: 0, 1.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Attaches `control` (any control class, or a subclass that paints itself or filters
// characters) to the template's control `id`, once per window.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// After a DDX_Text on an edit or combo box: loading sets the control's entry limit; saving a
// longer text shows a message and fails the exchange.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);

namespace platform {
// Modal runs: DoModal dialogs, message boxes and pop-up menus, each running a loop of its
// own inside the code that opened it, and waits on the window thread (platform::WaitFor in
// system.h, a write waiting for the settings file's lock).
bool AnyModalRunOpen();
// Ends every open modal run as if cancelled: dialogs end with IDCANCEL (OnCancel does not
// run), message boxes answer with their Esc button, menus choose nothing, waits give up.
// Each returns to the code that opened it once control is back in its loop, innermost first.
void EndModalRuns();
}  // namespace platform

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // A modeless dialog: creates the window from the template (hidden; a page shows itself)
    // and runs OnInitDialog. FALSE if the template is unknown or the object has a window.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // A modal dialog from the constructor's template: shows it, runs until EndDialog and
    // destroys the window. Returns EndDialog's value, -1 if the window could not be made.
    virtual INT_PTR DoModal();
    // Modal: ends the run with `result`. Modeless: hides the window.
    void EndDialog(int result);

    // Dialog units of this dialog's template font to pixels.
    void MapDialogRect(LPRECT rect) const;

    // Runs once the window and its controls exist. The base loads the members into the
    // controls (UpdateData(FALSE)), which attaches the DDX_Control objects. The result is
    // not used.
    virtual BOOL OnInitDialog();

protected:
    // The base saves the controls (UpdateData(TRUE)) and, if that succeeds, EndDialog(IDOK).
    virtual void OnOK();
    // The base does EndDialog(IDCANCEL).
    virtual void OnCancel();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    friend struct platform::detail::WindowState;
    BOOL CreateFromTemplate(UINT templateId, CWnd* parent, bool modal);
    int modalResult_ = 0;
    void* modalLoop_ = nullptr;  // the running modal loop
    bool modalEnded_ = false;
};
