/*
 * Asks whether the system's wireless manager should be switched off and passes the answer to the
 * adapter. Yes and No both go through Answer, with 0 and 1, and the dialog then closes even if the
 * adapter refused. Settings are written only when the adapter accepts and the check box is ticked.
 */
#include "pages/xp_config_dlg.h"

#include "adapter/adapter.h"
#include "pages/page_helpers.h"
#include "resources/dialog_templates.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"

CXPConfigDlg::CXPConfigDlg() : CDialog(res::IDD_XP_CONFIG), CLanguageSection("XP Dialog") {}

void CXPConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    using namespace res::xp_dlg;
    DDX_Control(pDX, IDC_DONT_SHOW_AGAIN, m_checkBox);
    DDX_Control(pDX, IDC_NO, m_btnNo);
    DDX_Control(pDX, IDC_YES, m_btnYes);
    DDX_Check(pDX, IDC_DONT_SHOW_AGAIN, m_nDontShow);
    DDX_Text(pDX, IDC_EXPLANATION, m_strExplanation);
    DDX_Text(pDX, IDC_QUESTION, m_strQuestion);
}

BOOL CXPConfigDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Changes only the stacking order: position, size and activation stay as they are.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowText(Text("Disable Windows XP Configuration Manager"));
    m_btnYes.SetWindowText(Text("Yes"));
    m_btnNo.SetWindowText(Text("No"));
    m_checkBox.SetWindowText(Text("Don't show this message again"));
    m_strExplanation = Text(
        "You need to disable Windows XP Wireless Configuration Manager to fully control your "
        "VORLANX Wireless Network Card using VORLANX Wireless Configuration Utility.");
    m_strQuestion = Text("Do you want to disable it ?");
    // The two long texts live in members and reach their controls only through this call.
    UpdateData(FALSE);
    return TRUE;
}

void CXPConfigDlg::Answer(int keepSystemManager) {
    // Fetches the check box into m_nDontShow, which is tested below.
    UpdateData(TRUE);
    // A refused change is told, and no answer is kept: the question comes again.
    if (g_adapter.EnableZeroConfig(keepSystemManager) != 1) {
        ShowWarningFor(*this, kMsgHandOverRefused);
        return;
    }
    // No with the box ticked stores "Disable" for the dialog and "Enable" for the manager, and
    // sets the globals to 0 and 1 to match.
    if (m_nDontShow == 1) {
        settings::Write(settings::kCurrentSetting, "XPDialog", "Disable");
        g_xpDialogEnabled = 0;
        settings::Write(settings::kCurrentSetting, "XPZeroConfig",
                        keepSystemManager ? "Enable" : "Disable");
        g_xpZeroConfig = keepSystemManager;
    }
}

void CXPConfigDlg::OnOK() {
    Answer(0);
    EndDialog(IDOK);
}

void CXPConfigDlg::OnCancel() {
    Answer(1);
    EndDialog(IDCANCEL);
}
