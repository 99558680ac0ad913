/*
 * Lets the user name, store, load, delete and activate profiles, and lists their settings as rows
 * of text. Two global records carry the data: g_savedSettings is what the list shows,
 * g_workingSettings what Save stores and Activate applies. g_currentProfile counts from 1, the
 * built-in profile; 0 means none and -1 a typed name that is not stored. Handlers set this state
 * first and then redraw through UpdateStatus or RefreshProfiles, which read it. The profile
 * namespace at the end decides buttons and row texts without touching a window.
 */
#include "pages/profile_tab.h"

#include <algorithm>

#include "pages/page_host.h"
#include "pages/page_state.h"
#include "platform/accessibility.h"
#include "platform/shell.h"
#include "resources/dialog_templates.h"
#include "settings/settings_file.h"

using namespace res::profile_tab;

namespace {

// Refusals the page tells the user of.
constexpr const char* kMsgListFull =
    "The profile list is full. Delete a profile before you save a new one.";
constexpr const char* kMsgNotStored = "The profiles could not be changed in the settings file.";

// A file another program kept has been told of already; a program that is ending tells
// nothing.
bool KeptFromTheFile() {
    // Callers ask this only after a store call has failed.
    const settings::SaveFailure failure = settings::LastSaveFailure();
    return failure == settings::SaveFailure::kInUse || failure == settings::SaveFailure::kEnding;
}

}  // namespace

CProfileTab::CProfileTab() : CTabPage(res::IDD_PROFILE_TAB, "Profile Tab") {
    OnNotify(IDC_NAME, CBN_EDITCHANGE, [this] { OnEditChangeProfileName(); });
    OnNotify(IDC_NAME, CBN_SELCHANGE, [this] { OnSelChangeProfileName(); });
    OnNotify(IDC_NAME, CBN_DROPDOWN, [this] { OnDropDownProfileName(); });
    OnNotify(IDC_NAME, CBN_CLOSEUP, [this] { OnCloseUpProfileName(); });
    OnNotify(IDC_SAVE, BN_CLICKED, [this] { OnSave(); });
    OnNotify(IDC_DELETE, BN_CLICKED, [this] { OnDelete(); });
    OnNotify(IDC_ACTIVATE, BN_CLICKED, [this] { OnActivate(); });
    OnNotify(IDC_SETTINGS_LIST, NM_KILLFOCUS, [this] { OnSettingsListKillFocus(); });
}

void CProfileTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROFILE_GROUP, m_grpProfile);
    DDX_Control(pDX, IDC_STATUS, m_stcStatus);
    DDX_Control(pDX, IDC_SETTINGS_GROUP, m_grpSettings);
    DDX_Control(pDX, IDC_ACTIVATE, m_btnActivate);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_SAVE, m_btnSave);
    DDX_Control(pDX, IDC_NAME, m_cbProfileName);
    DDX_Control(pDX, IDC_SETTINGS_LIST, m_lstSettings);
    DDX_Text(pDX, IDC_NAME, m_strProfileName);
    DDX_Text(pDX, IDC_STATUS_LABEL, m_strStatusLabel);
    DDX_Text(pDX, IDC_NAME_LABEL, m_strNameLabel);
}

void CProfileTab::OnInitPage() {
    // The widths must be loaded before the SetColumnWidth calls below use them.
    settings::ReadProfileListWidths();
    m_cbProfileName.LimitText(kNameLimit);
    m_lstSettings.InsertColumn(0, Text("Configuration Settings").c_str(), LVCFMT_LEFT);
    m_lstSettings.InsertColumn(1, Text("Values").c_str(), LVCFMT_LEFT);
    m_lstSettings.SetColumnWidth(0, LOWORD(g_profileColumnWidths[0]));
    m_lstSettings.SetColumnWidth(1, LOWORD(g_profileColumnWidths[1]));
    m_lstSettings.SetExtendedStyle(m_lstSettings.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                   LVS_EX_FULLROWSELECT);
    OnCtlColor();
    LoadTexts();
    RefreshProfiles();
    platform::AnnounceChanges(m_stcStatus);  // what Save, Delete and Activate did
}

void CProfileTab::LoadTexts() {
    m_strStatusLabel = Text("Status:");
    m_grpProfile.SetWindowText(Text("Profile"));
    m_strNameLabel = Text("Profile Name:");
    m_btnSave.SetWindowText(Text("Save"));
    m_btnDelete.SetWindowText(Text("Delete"));
    m_btnActivate.SetWindowText(Text("Activate"));
    // The two labels are bound through DoDataExchange, so they reach the window only here. The
    // call also writes m_strProfileName into the name box.
    UpdateData(FALSE);
}

// Rebuilds the page from the global state: rereads the profile list, selects the current name,
// works out whether settings have changed, then redraws. With g_currentProfile at -1 neither
// branch touches the name box, so a name being typed survives.
void CProfileTab::RefreshProfiles() {
    if (g_currentProfile == 0)
        m_cbProfileName.ResetContent();
    m_profileCount = ListProfiles(m_profileNames);
    if (g_currentProfile > 0) {
        FillNameList();
        // A current number the list no longer has shows no name rather than another's.
        const int shown = g_currentProfile <= m_profileCount ? g_currentProfile - 1 : -1;
        m_cbProfileName.SetCurSel(shown);
        m_strProfileName = shown >= 0 ? m_profileNames[size_t(shown)] : std::string();
    } else if (g_currentProfile == 0) {
        m_strProfileName.clear();
    }

    // This comparison must come before the assignment to g_savedSettings below, which makes both
    // records equal. The next refresh then finds no difference and keeps the status set here.
    if (g_profileStatus != kProfileCreating && !SameSettings(g_workingSettings, g_savedSettings)) {
        // Changed settings no longer match the built-in profile, so number 1 becomes 0 and
        // UpdateStatus empties the name box. A profile such as number 3 keeps its number and name.
        if (g_currentProfile == 1) {
            g_profileStatus = kProfileBuiltInModified;
            g_currentProfile = 0;
        } else {
            g_profileStatus = kProfileModified;
        }
    }
    g_savedSettings = g_workingSettings;

    FillSettingsList();
    UpdateStatus();
    // UpdateStatus may have cleared m_strProfileName, so the group title is written after it.
    UpdateProfileLabel(m_strProfileName);
}

void CProfileTab::FillSettingsList() {
    m_lstSettings.DeleteAllItems();
    const auto rows = profile::SettingsRows(g_savedSettings);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string label = Text(rows[i].labelKey);
        // The indented rows belong to the encryption row above them.
        if (i == 5 || i == 6)
            label = "  " + label;
        m_lstSettings.InsertItem(int(i), label.c_str());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Values that are plain data bypass the language table: a network whose SSID is "Auto"
        // must show as typed.
        const std::string value = rows[i].translated ? Text(rows[i].value) : rows[i].value;
        m_lstSettings.SetItemText(int(i), 1, value.c_str());
    }
}

void CProfileTab::UpdateStatus() {
    // The clamp only chooses the text. EnabledButtons gets the raw status and turns every button
    // off when it is out of range.
    const int status = std::clamp(int(g_profileStatus), 0, int(profile::kStatusRows.size()) - 1);
    m_stcStatus.SetWindowText(Text(profile::kStatusRows[size_t(status)].key));
    // Clearing the name here, before EnabledButtons is asked, makes it invalid, so all three
    // buttons stay off until the user types or picks a name.
    if (g_profileStatus == kProfileBuiltInModified) {
        m_cbProfileName.ResetContent();
        m_strProfileName.clear();
    }
    const profile::Buttons enabled = profile::EnabledButtons(
        g_profileStatus, g_currentProfile, profile::IsValidProfileName(m_strProfileName));
    m_btnSave.EnableWindow(enabled.save);
    m_btnDelete.EnableWindow(enabled.remove);
    m_btnActivate.EnableWindow(enabled.activate);
}

void CProfileTab::UpdateProfileLabel(const std::string& name) {
    m_grpSettings.SetWindowText(Text("Profile:") + " " + name);
}

// ---- handlers ----------------------------------------------------------------------------

void CProfileTab::OnEditChangeProfileName() {
    UpdateData(TRUE);
    UpdateProfileLabel(m_strProfileName);
    // Unlike 0, -1 makes RefreshProfiles leave the typed text alone. A match below replaces it
    // with the profile's number.
    g_currentProfile = -1;
    const int n = FindProfile(m_strProfileName);
    if (n == -1) {
        g_profileStatus = kProfileCreating;
        UpdateStatus();
        return;
    }
    // The exact name of a stored profile loads it at once.
    g_profileStatus = kProfileShown;
    g_currentProfile = n;
    // Loading also replaces the working settings, so unsaved changes are dropped once the text
    // matches. With "Home" stored, typing "Home2" loads it at the fourth letter; the fifth returns
    // to kProfileCreating, with Home's settings still the working ones.
    ReadProfile(n, g_savedSettings);
    FillSettingsList();
    g_workingSettings = g_savedSettings;
    UpdateStatus();
}

void CProfileTab::OnSelChangeProfileName() {
    UpdateData(TRUE);
    const int picked = m_cbProfileName.GetCurSel();
    // GetCurSel is negative when nothing is selected; the upper bound protects the index into
    // m_profileNames.
    if (picked < 0 || picked >= m_profileCount)
        return;
    // Picking the profile already shown keeps its status, so one just saved still asks for
    // Activate.
    if (g_currentProfile != picked + 1 || m_strProfileName.empty())
        g_profileStatus = kProfileShown;
    g_currentProfile = picked + 1;
    ReadProfile(g_currentProfile, g_savedSettings);
    // The edit field still holds the old text when CBN_SELCHANGE arrives, so the name comes from
    // the list. UpdateStatus needs it to judge the buttons.
    m_strProfileName = m_profileNames[size_t(g_currentProfile - 1)];
    UpdateStatus();
    FillSettingsList();
    g_workingSettings = g_savedSettings;
    UpdateProfileLabel(m_strProfileName);
}

void CProfileTab::OnDropDownProfileName() {
    FillNameList();
}

void CProfileTab::OnCloseUpProfileName() {
    UpdateData(TRUE);
    // Opening the list refills it, which also empties the edit field. Closing it without a pick
    // therefore leaves no name for the buttons to act on.
    if (m_strProfileName.empty()) {
        m_btnSave.EnableWindow(FALSE);
        m_btnDelete.EnableWindow(FALSE);
        m_btnActivate.EnableWindow(FALSE);
    }
}

void CProfileTab::OnSave() {
    UpdateData(TRUE);
    // The typed name is checked on a copy, so a refusal leaves g_workingSettings unchanged.
    ProfileRecord named = g_workingSettings;
    named.name = m_strProfileName;
    if (const char* refusal = StoreRefusal(named)) {
        ShowWarningFor(*this, refusal);
        return;
    }
    // The store names the working settings only once they are stored: a refused save
    // leaves them and the page as they were.
    const int n = SaveProfile(m_strProfileName, g_workingSettings);
    if (n < 0) {
        // A full list is the reason only for a new name; a name already stored needs no further
        // place.
        if (m_profileCount >= kMaxProfiles && FindProfile(m_strProfileName) < 0)
            ShowWarningFor(*this, kMsgListFull);
        else if (!KeptFromTheFile())
            ShowWarningFor(*this, kMsgNotStored);
        return;
    }
    g_currentProfile = n;
    g_profileStatus = kProfileSaved;
    RefreshProfiles();
}

void CProfileTab::OnDelete() {
    UpdateData(TRUE);
    // The store also keeps "Current Profile" naming the same profile after the renumbering.
    if (!DeleteProfile(g_currentProfile)) {
        if (!KeptFromTheFile())
            ShowWarningFor(*this, kMsgNotStored);
        return;
    }
    // After the renumbering the old number may name another profile or none, so the selection
    // falls back to the built-in one.
    g_currentProfile = 1;
    g_profileStatus = kProfileShown;
    RefreshProfiles();
}

void CProfileTab::OnActivate() {
    // Nothing is made current that cannot be applied: it would be applied at the next start.
    if (const char* refusal = StoreRefusal(g_workingSettings)) {
        ShowWarningFor(*this, refusal);
        return;
    }
    // Only a file in use or a program that is ending stops here. After another failed write the
    // page goes on to ApplyWorkingSettings, which tells the user itself if the file refuses.
    if (!WriteCurrentProfile(g_currentProfile) && KeptFromTheFile())
        return;
    g_profileStatus = kProfileInForce;
    // Shows the Status page: this window is gone once it returns.
    if (g_pMainDlg != nullptr)
        g_pMainDlg->ApplyWorkingSettings();
}

// Losing the focus is the moment to store the widths, as the page handles no notification of a
// column being dragged.
void CProfileTab::OnSettingsListKillFocus() {
    g_profileColumnWidths[0] = m_lstSettings.GetColumnWidth(0);
    g_profileColumnWidths[1] = m_lstSettings.GetColumnWidth(1);
    settings::SaveProfileListWidths();
}

// The status line in blue, one a dark face colour still lets one read.
void CProfileTab::OnCtlColor() {
    ColourStatusLabel(m_stcStatus);
}

// ---- shared steps ----------------------------------------------------------------------------

void CProfileTab::FillNameList() {
    m_cbProfileName.ResetContent();
    for (int k = 0; k < m_profileCount; ++k)
        m_cbProfileName.InsertString(k, m_profileNames[size_t(k)].c_str());
}

namespace profile {

// Starts from the status row and adjusts it by profile number. For -1 only Save can stay on; for 1
// only Activate can, and it is off while the status is kProfileInForce.
Buttons EnabledButtons(ProfileStatus status, int currentProfile, bool nameValid) {
    if (status < 0 || status >= int(kStatusRows.size()) || !nameValid)
        return {false, false, false};
    const StatusRow& row = kStatusRows[size_t(status)];
    Buttons b{row.save, row.remove, row.activate};
    // The built-in profile is never overwritten or deleted.
    if (currentProfile == 1) {
        b.save = false;
        b.remove = false;
        b.activate = status != kProfileInForce;
    }
    // Delete and Activate act on a stored profile: with none in the name box they would
    // renumber the wrong profiles or make a number current that names none.
    if (currentProfile < 1)
        b.remove = b.activate = false;
    return b;
}

// Empty names and names of spaces alone fail; " Home" passes, its leading space included.
bool IsValidProfileName(const std::string& name) {
    return name.find_first_not_of(' ') != std::string::npos;
}

// The order of the rows matters: FillSettingsList indents rows 5 and 6 by position, so a row added
// above "Method" means changing those numbers too.
std::array<SettingsRow, 12> SettingsRows(const ProfileRecord& r) {
    auto word = [](const char* key) { return std::string(key); };
    const char* rate = "Fully Automatic";
    // The fixed rate counts only when autoRate is not 1. Index 2 then gives "5.5 Mbps", while an
    // index outside the table, such as 4, leaves "Fully Automatic".
    if (r.autoRate != 1) {
        constexpr const char* kRates[] = {"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps"};
        if (r.fixedRateIndex >= 0 && r.fixedRateIndex <= 3)
            rate = kRates[r.fixedRateIndex];
    }
    // WEP shows as enabled only with a length of 64 or 128; for TKIP and AES the key length does
    // not matter.
    const bool wepOn = (r.encryptionMode == kWep && (r.keyLength == 64 || r.keyLength == 128)) ||
                       r.encryptionMode == kTkip || r.encryptionMode == kAes;
    std::string method;
    // Without encryption the method stays empty, and clearing this flag keeps the empty text from
    // being looked up as a key.
    bool methodTranslated = true;
    if (r.encryptionMode == kWep)
        method = r.passphraseFlag == 1 ? "Passphrase" : "Manual Entry";
    else if (r.encryptionMode == kTkip || r.encryptionMode == kAes)
        method = "WPA";
    else
        methodTranslated = false;
    const std::string defaultKey =
        r.encryptionMode == kWep ? "Key " + std::to_string(r.defaultKey) : std::string();
    constexpr const char* kPowerSaving[] = {"Off", "Normal", "Maximum"};
    constexpr const char* kTxPower[] = {"Min.", "12.5%", "25%", "50%", "75%", "100%", "Auto"};
    const char* preamble = r.preamble == kPreambleShort  ? "Short"
                           : r.preamble == kPreambleLong ? "Long"
                                                         : "Auto";
    const bool knownPowerSave = r.powerSaveMode >= 0 && r.powerSaveMode <= 2;
    // Index 6 can stay outside the range because the fallback shows the same word, "Auto", as it
    // does for -1 or 7.
    const bool knownTxPower = r.transmitPower >= 0 && r.transmitPower <= 5;
    return {{
        {"Network Mode", word(r.networkMode == kAdHoc ? "Ad-Hoc" : "Infrastructure"), true},
        {"SSID", r.ssid, false},
        {"Transmit Rate", word(rate), true},
        {"Channel", std::to_string(r.channel), false},
        {"Encryption(WEP)", word(wepOn ? "Enable" : "Disable"), true},
        {"Method", method, methodTranslated},
        {"Default WEP", defaultKey, false},
        {"Power Saving", word(knownPowerSave ? kPowerSaving[r.powerSaveMode] : "Off"), true},
        {"Transmit Power", word(knownTxPower ? kTxPower[r.transmitPower] : "Auto"), true},
        {"Preamble Type", word(preamble), true},
        {"Fragmentation Threshold", std::to_string(r.fragmentationThreshold), false},
        {"RTS/CTS Threshold", std::to_string(r.rtsThreshold), false},
    }};
}

}  // namespace profile
