#pragma once

// Names, saves, deletes and activates profiles, and shows the settings of the one in view.
// The page edits nothing itself: it stores the working settings under a name, loads a
// stored profile into them, or makes one the profile in force.
#include <array>
#include <string>

#include "pages/page_state.h"
#include "pages/tab_page.h"
#include "platform/controls.h"
#include "settings/profile_store.h"

namespace profile {

// What g_profileStatus means on the page: the status line's key (section "Profile Tab")
// and the buttons it leaves enabled before the rules of EnabledButtons.
struct StatusRow {
    const char* key;
    bool save;
    bool remove;
    bool activate;
};
constexpr std::array<StatusRow, kProfileStatusCount> kStatusRows{{
    {"Current Setting", false, false, false},                         // kProfileInForce
    {"Creating new profile. Remember to save!", true, false, false},  // kProfileCreating
    {"Press activate to apply profile setting.", false, true, true},  // kProfileSaved
    {"Profile Setting", false, true, true},                           // kProfileShown
    {"Modified. Remember to save!", true, true, false},               // kProfileModified
    {"Modified. Remember to save!", false, false, false},             // kProfileBuiltInModified
}};

struct Buttons {
    bool save;
    bool remove;
    bool activate;
    bool operator==(const Buttons&) const = default;
};
// The buttons for a status, the profile in the name box and whether its text is a name.
Buttons EnabledButtons(ProfileStatus status, int currentProfile, bool nameValid);

// Empty, or blanks only, is no name.
bool IsValidProfileName(const std::string& name);

// One row of the settings list: the label key, and the value either as a key to look up in
// "Profile Tab" or as the text itself.
struct SettingsRow {
    const char* labelKey;
    std::string value;
    bool translated;
};
std::array<SettingsRow, 12> SettingsRows(const ProfileRecord& record);

}  // namespace profile

// The page also carries the profile store, which works with or without the window.
class CProfileTab : public CTabPage, public CProfileStore {
public:
    CProfileTab();

    static constexpr int kNameLimit = 28;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitPage() override;

private:
    void OnEditChangeProfileName();
    void OnSelChangeProfileName();
    void OnDropDownProfileName();
    void OnCloseUpProfileName();
    void OnSave();
    void OnDelete();
    void OnActivate();
    void OnSettingsListKillFocus();
    void OnCtlColor();

    void LoadTexts();
    void RefreshProfiles();
    void FillNameList();
    void FillSettingsList();
    void UpdateStatus();
    void UpdateProfileLabel(const std::string& name);

    CButton m_grpProfile;
    CStatic m_stcStatus;
    CButton m_grpSettings;
    CButton m_btnActivate;
    CButton m_btnDelete;
    CButton m_btnSave;
    CComboBox m_cbProfileName;
    CListCtrl m_lstSettings;

public:
    std::string m_strProfileName;

private:
    std::string m_strStatusLabel;
    std::string m_strNameLabel;
};

extern CProfileTab g_profileTab;
