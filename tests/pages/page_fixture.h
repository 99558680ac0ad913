#pragma once

// The main dialog on the simulated adapter with one page or dialog of it in front: a stored
// profile to start from, and the page's controls by template id.
#include <functional>
#include <string>

#include "main_dialog_fixture.h"
#include "pages/configuration_tab.h"
#include "pages/profile_tab.h"

namespace test {

class PageTest : public MainDialogTest {
protected:
    // Starts the program on a stored profile changed by `edit`, and opens the dialog.
    void Start(const std::function<void(ProfileRecord&)>& edit = {},
               const std::string& domain = "United States") {
        SettingsAfterFirstRun(domain);
        ProfileRecord stored;
        g_profileTab.ReadProfile(1, stored);
        stored.ssid = "HomeNet";
        if (edit)
            edit(stored);
        ASSERT_TRUE(g_profileTab.WriteProfile(1, stored));
        CreateDialog();
        dialog->ShowWindow(SW_SHOW);
    }
    // Shows the Configuration page as a click on its tab does.
    void ShowConfiguration() {
        platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kConfigurationTab);
        ASSERT_NE(g_configurationTab.GetSafeHwnd(), nullptr);
    }

    CWnd& Page() { return g_configurationTab; }
    CWnd& Control(int id) { return *Page().GetDlgItem(id); }
    CEdit& Edit(int id) { return static_cast<CEdit&>(Control(id)); }
    CComboBox& Combo(int id) { return static_cast<CComboBox&>(Control(id)); }
    bool Checked(int id) { return static_cast<CButton&>(Control(id)).GetCheck() == BST_CHECKED; }
    std::string Selected(int id) {
        std::string text;
        Combo(id).GetLBText(Combo(id).GetCurSel(), text);
        return text;
    }
    bool ApplyEnabled() { return dialog->GetDlgItem(res::main_dlg::IDC_APPLY)->IsWindowEnabled(); }
    void Apply() { platform::testing::Click(*dialog, res::main_dlg::IDC_APPLY); }
    ProfileRecord Stored(int n = 0) {
        ProfileRecord r;
        g_profileTab.ReadProfile(n, r);
        return r;
    }
};

}  // namespace test
