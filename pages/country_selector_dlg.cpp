/*
 * Fills a combo box with the regulatory domains, asks for confirmation on OK and writes the chosen
 * domain's name, not its index, to the settings under "Domain". Answering No returns before
 * anything is written or the dialog is closed, so the user can pick again.
 */
#include "pages/country_selector_dlg.h"

#include "resources/dialog_templates.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"

namespace {

constexpr const char* kCaption = "VORLANX KX4036E Country Selector";
constexpr const char* kConfirmation =
    "WARNING: Selecting the incorrect region\n may be in violating of applicable law.\n\n"
    "Do you agree to act in accordance with\nthese settings?";
constexpr int kUnitedStates = 10;

}  // namespace

CCountrySelectorDlg::CCountrySelectorDlg() : CDialog(res::IDD_COUNTRY_SELECTOR) {}

void CCountrySelectorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, res::country_dlg::IDC_COUNTRY, m_countryList);
}

BOOL CCountrySelectorDlg::OnInitDialog() {
    // The base call runs the data exchange that binds m_countryList, so the list cannot be filled
    // before it.
    CDialog::OnInitDialog();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The list order is the domain table's, so an index is the adapter's country code.
    m_countryList.ResetContent();
    for (size_t i = 0; i < settings::kDomains.size(); ++i)
        m_countryList.InsertString(int(i), settings::kDomains[i].name);
    // Entry 10 is preselected, so pressing OK at once asks to confirm that domain.
    m_countryList.SetCurSel(kUnitedStates);
    return TRUE;
}

void CCountrySelectorDlg::OnOK() {
    if (MessageBox(kConfirmation, kCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    int chosen = m_countryList.GetCurSel();
    if (chosen < 0 || chosen >= kUnitedStates)
        chosen = kUnitedStates;
    settings::Write(settings::kCurrentSetting, "Domain", settings::kDomains[size_t(chosen)].name);
    EndDialog(IDOK);
}
