/*
 * Shows the working profile's network and security settings and writes changes straight into
 * g_workingSettings, asking the main dialog to enable Apply. A typical handler calls Save to bring
 * the controls into the members, changes the record, and then has Load or FillControls show the
 * result. The handlers of the key and passphrase edits return at once during a load, because
 * filling an edit also reports a text change. The functions in the configuration namespace work on
 * a record or plain numbers, without touching controls.
 */
#include "pages/configuration_tab.h"

#include <algorithm>
#include <cstring>

#include "pages/advanced_settings_dlg.h"
#include "pages/page_host.h"
#include "pages/page_state.h"
#include "platform/shell.h"
#include "resources/dialog_templates.h"
#include "settings/profile_store.h"
#include "settings/settings_file.h"

using namespace res::config_tab;

namespace {

constexpr int kSsidEditLimit = 32;
// These are list positions, so they must match the order in which FillControls inserts the
// entries.
constexpr int kKeyLength128Entry = 1;
constexpr int kInfrastructureEntry = 1;

std::string Cut(const std::string& text, size_t field);
void EnableApply();
std::array<std::string, 4>& KeySlots(ProfileRecord& record, bool is128);
bool DropNonHexDigits(std::string& text);

}  // namespace

CConfigurationTab::CConfigurationTab() : CTabPage(res::IDD_CONFIGURATION_TAB, "Configuration Tab") {
    OnNotify(IDC_NETWORK_MODE, CBN_SELCHANGE, [this] { OnSelChangeNetworkMode(); });
    OnNotify(IDC_SSID, CBN_DROPDOWN, [this] { OnDropDownSsid(); });
    OnNotify(IDC_ENABLE_ENCRYPTION, BN_CLICKED, [this] { OnEnableEncryption(); });
    OnNotify(IDC_SSID, CBN_EDITCHANGE, [this] { OnEditChangeSsid(); });
    OnNotify(IDC_SSID, CBN_SELCHANGE, [this] { OnSelChangeSsid(); });
    OnNotify(IDC_CHANNEL, CBN_SELCHANGE, [this] { OnSelChangeChannel(); });
    OnNotify(IDC_KEY_LENGTH, CBN_SELCHANGE, [this] { OnSelChangeKeyLength(); });
    OnNotify(IDC_MANUAL_ENTRY, BN_CLICKED, [this] { OnManualEntry(); });
    OnNotify(IDC_PASSPHRASE, EN_CHANGE, [this] { OnChangePassphrase(); });
    OnNotify(IDC_ADVANCED_SETTINGS, BN_CLICKED, [this] { OnAdvancedSettings(); });
    OnNotify(IDC_CREATE_WITH_PASSPHRASE, BN_CLICKED, [this] { OnCreateWithPassphrase(); });
    OnNotify(IDC_KEY, EN_CHANGE, [this] { OnChangeKey(); });
    OnNotify(IDC_KEY_INDEX, CBN_SELCHANGE, [this] { OnSelChangeKeyIndex(); });
    OnNotify(IDC_WPA_PSK, BN_CLICKED, [this] { OnWpaPsk(); });
    OnNotify(IDC_WPA_PASSPHRASE, EN_CHANGE, [this] { OnChangeWpaPassphrase(); });
}

void CConfigurationTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KEY_INDEX, m_cbKeyIndex);
    DDX_Control(pDX, IDC_ADVANCED_SETTINGS, m_btnAdvancedSettings);
    DDX_Control(pDX, IDC_NETWORK_GROUP, m_grpNetwork);
    DDX_Control(pDX, IDC_ENABLE_ENCRYPTION, m_chkEncryption);
    DDX_Control(pDX, IDC_SECURITY_GROUP, m_grpSecurity);
    DDX_Control(pDX, IDC_KEY_LENGTH_LABEL, m_lblKeyLength);
    DDX_Control(pDX, IDC_MANUAL_ENTRY, m_rdoManualEntry);
    DDX_Control(pDX, IDC_CREATE_WITH_PASSPHRASE, m_rdoCreateWithPassphrase);
    DDX_Control(pDX, IDC_PASSPHRASE, m_editPassphrase);
    DDX_Control(pDX, IDC_KEY, m_editKey);
    DDX_Control(pDX, IDC_KEY_LENGTH, m_cbKeyLength);
    DDX_Control(pDX, IDC_CHANNEL, m_cbChannel);
    DDX_Control(pDX, IDC_SSID, m_cbSsid);
    DDX_Control(pDX, IDC_NETWORK_MODE, m_cbNetworkMode);
    DDX_Text(pDX, IDC_SSID, m_strSSID);
    DDX_Check(pDX, IDC_ENABLE_ENCRYPTION, m_bEncryption);
    DDX_Text(pDX, IDC_PASSPHRASE, m_strPassphrase);
    DDV_MaxChars(pDX, m_strPassphrase, int(ProfileRecord::kWepPassphraseMax));
    DDX_Text(pDX, IDC_NETWORK_MODE_LABEL, m_strNetworkModeLabel);
    DDX_Text(pDX, IDC_SSID_LABEL, m_strSsidLabel);
    DDX_Text(pDX, IDC_CHANNEL_LABEL, m_strChannelLabel);
    DDX_Text(pDX, IDC_KEY, m_strKey);
    DDX_Control(pDX, IDC_WPA_PSK, m_rdoWpaPsk);
    DDX_Control(pDX, IDC_WPA_PASSPHRASE, m_editWpaPassphrase);
    DDX_Text(pDX, IDC_WPA_PASSPHRASE, m_strWpaPassphrase);
    DDV_MaxChars(pDX, m_strWpaPassphrase, int(ProfileRecord::kWpaPassphraseMax));
    DDX_Text(pDX, IDC_WPA_LENGTH_HINT, m_strWpaLengthHint);
    DDX_Text(pDX, IDC_WPA_PASSPHRASE_LABEL, m_strWpaPassphraseLabel);
    DDX_Control(pDX, IDC_WPA_LENGTH_HINT, m_lblWpaLengthHint);
    DDX_Control(pDX, IDC_WPA_PASSPHRASE_LABEL, m_lblWpaPassphraseLabel);
}

void CConfigurationTab::OnInitPage() {
    m_cbSsid.LimitText(kSsidEditLimit);
    // The passphrase edits accept characters other than hex digits, so the filter is turned off
    // for them.
    m_editWpaPassphrase.SetHexOnly(0);
    m_editPassphrase.SetHexOnly(0);
    // The mask flags are globals, so a page opened again shows its fields masked or readable as
    // they were left.
    m_editPassphrase.SetPasswordChar(g_maskPassphrase == 1 ? '*' : 0);
    m_editKey.SetPasswordChar(g_maskWepKey == 1 ? '*' : 0);
    m_editKey.FitKeyLength(int(ProfileRecord::kWep128KeyDigits));
    m_editWpaPassphrase.SetPasswordChar(g_maskWpaPassphrase == 1 ? '*' : 0);
    // The texts come first because several go into members that reach the controls through the
    // Load at the end of FillControls.
    LoadTexts();
    FillControls();
}

void CConfigurationTab::LoadTexts() {
    m_grpNetwork.SetWindowText(Text("Network"));
    m_strNetworkModeLabel = Text("Network Mode:");
    m_strSsidLabel = Text("Network SSID:");
    m_strChannelLabel = Text("Channel:");
    m_grpSecurity.SetWindowText(Text("Security"));
    m_chkEncryption.SetWindowText(Text("Enable Encryption"));
    m_lblKeyLength.SetWindowText(Text("Key Length:"));
    m_rdoManualEntry.SetWindowText(Text("Manual Entry:"));
    m_rdoCreateWithPassphrase.SetWindowText(Text("Create with Passphrase:"));
    m_btnAdvancedSettings.SetWindowText(Text("Advanced Settings"));
    m_rdoWpaPsk.SetWindowText(Text("WPA"));
    m_strWpaPassphraseLabel = Text("Passphrase");
    m_strWpaLengthHint = Text("CharactersNum");
}

// Shows the whole working record. The order matters at the end: UpdateControlStates reads the mode
// list and the radio buttons back from the controls, so these must be set before it runs. The
// encryption state is taken from the member, which is why the check box need not be filled yet.
void CConfigurationTab::FillControls() {
    const ProfileRecord& w = g_workingSettings;

    m_cbNetworkMode.ResetContent();
    m_cbNetworkMode.InsertString(0, Text("802.11 Ad-Hoc (Computer-to-Computer)").c_str());
    m_cbNetworkMode.InsertString(1, Text("Infrastructure (Access Point)").c_str());
    m_cbNetworkMode.SetCurSel(w.networkMode == kAdHoc ? 0 : 1);

    m_strSSID = w.ssid;
    // In infrastructure mode an empty SSID and "ANY" both mean any network and are shown as the
    // translated entry. In ad-hoc mode the stored name is shown as it is.
    if (w.networkMode == kInfrastructure && (w.ssid == "ANY" || w.ssid.empty()))
        m_strSSID = AnyNetworkText();

    const configuration::ChannelRange channels = configuration::ChannelsOf(g_channelPlan);
    m_cbChannel.ResetContent();
    for (int c = channels.first; c <= channels.last; ++c)
        m_cbChannel.InsertString(c - channels.first, std::to_string(c).c_str());
    // Plan 3 offers channels 10 and 11, so a stored 11 selects entry 1. A stored 6 is not in that
    // list and leaves it without a selection.
    const bool listed = w.channel >= channels.first && w.channel <= channels.last;
    m_cbChannel.SetCurSel(listed ? w.channel - channels.first : -1);

    m_bEncryption = w.encryptionMode == kEncryptionOff ? 0 : 1;

    m_cbKeyLength.ResetContent();
    m_cbKeyLength.InsertString(0, Text("40 / 64 Bit").c_str());
    m_cbKeyLength.InsertString(1, Text("128 Bit").c_str());
    m_cbKeyLength.SetCurSel(w.keyLength == 128 ? kKeyLength128Entry : 0);

    m_cbKeyIndex.ResetContent();
    for (int k = 0; k < 4; ++k)
        m_cbKeyIndex.InsertString(k, ("Key " + std::to_string(k + 1) + ":").c_str());
    // Keys are numbered from 1 and list entries from 0: key 3 selects entry 2. Key 1 and numbers
    // outside 1 to 4 select the first entry, without correcting the record.
    const bool otherKey = w.defaultKey >= 2 && w.defaultKey <= 4;
    m_cbKeyIndex.SetCurSel(otherKey ? w.defaultKey - 1 : 0);

    const bool wpa = w.encryptionMode == kTkip || w.encryptionMode == kAes;
    // The passphrase flag is tested first and so outranks the encryption mode. With encryption off
    // and no flag, the buttons keep their last state; ShownState ignores them in that case.
    if (w.passphraseFlag == 1) {
        m_rdoCreateWithPassphrase.SetCheck(BST_CHECKED);
        m_rdoManualEntry.SetCheck(BST_UNCHECKED);
        m_rdoWpaPsk.SetCheck(BST_UNCHECKED);
    } else if (wpa) {
        m_rdoCreateWithPassphrase.SetCheck(BST_UNCHECKED);
        m_rdoManualEntry.SetCheck(BST_UNCHECKED);
        m_rdoWpaPsk.SetCheck(BST_CHECKED);
    } else if (w.encryptionMode == kWep) {
        m_rdoCreateWithPassphrase.SetCheck(BST_UNCHECKED);
        m_rdoManualEntry.SetCheck(BST_CHECKED);
        m_rdoWpaPsk.SetCheck(BST_UNCHECKED);
    }

    // Emptied first so that the fields of a security method not in use go blank and do not keep
    // the text of an earlier profile.
    m_strPassphrase.clear();
    m_strKey.clear();
    m_strWpaPassphrase.clear();
    if (w.encryptionMode == kWep) {
        m_strPassphrase = w.wepPassphrase;
        const auto& keys = w.keyLength == 64 ? w.wepKeys64 : w.wepKeys128;
        m_strKey = keys[size_t(otherKey ? w.defaultKey - 1 : 0)];
    } else if (wpa) {
        m_strWpaPassphrase = w.wpaPassphrase;
    }

    UpdateControlStates();
    Load();
}

void CConfigurationTab::UpdateControlStates() {
    // The channel can be chosen in ad-hoc mode alone; in an infrastructure network the access
    // point determines it.
    m_cbChannel.EnableWindow(m_cbNetworkMode.GetCurSel() != kInfrastructureEntry);
    // The state is used as the column index into kEnabledControls, so its enum values and the
    // table's columns must keep the same order.
    const configuration::SecurityState state = configuration::ShownState(
        m_bEncryption, m_rdoCreateWithPassphrase.GetCheck(), m_rdoWpaPsk.GetCheck());
    for (const configuration::EnabledRow& row : configuration::kEnabledControls) {
        if (CWnd* control = GetDlgItem(row.controlId))
            control->EnableWindow(row.enabled[size_t(state)]);
    }
    // A key made from the passphrase is shown to be read, not typed over.
    m_editKey.SetReadOnly(state == configuration::kWepPassphrase);
    m_editKey.SetLimitText(g_workingSettings.keyLength == 64
                               ? UINT(ProfileRecord::kWep64KeyDigits)
                               : UINT(ProfileRecord::kWep128KeyDigits));
    Load();
}

// 0 makes all three secret fields readable. 1 hides the key and the WPA passphrase but leaves the
// WEP passphrase as it is. Other values just redraw.
void CConfigurationTab::SetMasking(int mask) {
    if (mask == 0) {
        m_editPassphrase.SetPasswordChar(0);
        m_editKey.SetPasswordChar(0);
        m_editWpaPassphrase.SetPasswordChar(0);
        g_maskPassphrase = g_maskWepKey = g_maskWpaPassphrase = 0;
    } else if (mask == 1) {
        m_editKey.SetPasswordChar('*');
        m_editWpaPassphrase.SetPasswordChar('*');
        g_maskWepKey = g_maskWpaPassphrase = 1;
    }
    Redraw();
}

// ---- handlers ----------------------------------------------------------------------------

void CConfigurationTab::OnSelChangeNetworkMode() {
    Save();
    ProfileRecord& w = g_workingSettings;
    if (m_cbNetworkMode.GetCurSel() == 0) {
        w.networkMode = kAdHoc;
        // Ad-hoc mode starts on the domain's first channel, and FillControls is needed to select
        // it in the list. Switching to infrastructure leaves the stored channel alone.
        w.channel = g_domainFirstChannel;
        FillControls();
    } else {
        w.networkMode = kInfrastructure;
    }
    UpdateControlStates();
    EnableApply();
}

void CConfigurationTab::OnDropDownSsid() {
    g_workingSettings.ssid.clear();
    m_cbSsid.ResetContent();
    // With no survey results the list stays empty, without even the any-network entry.
    if (g_surveyResults.count == 0)
        return;
    const bool adHoc = m_cbNetworkMode.GetCurSel() == 0;
    // The any-network entry makes sense for access points alone, so an ad-hoc list holds just the
    // networks found.
    if (m_cbNetworkMode.GetCurSel() == kInfrastructureEntry)
        m_cbSsid.InsertString(0, AnyNetworkText().c_str());
    const auto& networks = adHoc ? g_surveyResults.adHoc : g_surveyResults.infrastructure;
    for (const SurveyEntry& network : networks) {
        // A name with a NUL byte would reach the edit cut short, a hidden one as the
        // any-network setting: neither is the network.
        const std::string_view ssid = SsidOf(network);
        if (ssid.empty() || ssid.find('\0') != std::string_view::npos)
            continue;
        // Position -1 appends, which keeps the survey's order and leaves the any-network entry on
        // top.
        m_cbSsid.InsertString(-1, std::string(ssid.substr(0, kSsidEditLimit)).c_str());
    }
}

// Turning encryption on or off starts over with manual entry, 64 bits, key 1 and empty WEP keys.
// ClearWep empties the members, and the Load inside UpdateControlStates then blanks the edits. The
// stored WPA passphrase is kept.
void CConfigurationTab::OnEnableEncryption() {
    Save();
    m_rdoManualEntry.SetCheck(BST_CHECKED);
    m_rdoCreateWithPassphrase.SetCheck(BST_UNCHECKED);
    m_rdoWpaPsk.SetCheck(BST_UNCHECKED);
    ProfileRecord& w = g_workingSettings;
    w.passphraseFlag = 0;
    w.encryptionMode = m_bEncryption == 1 ? kWep : kEncryptionOff;
    m_cbKeyLength.SetCurSel(0);
    w.keyLength = 64;
    w.defaultKey = 1;
    ClearWep();
    UpdateControlStates();
    if (m_bEncryption == 1)
        m_editKey.SetFocus();
    EnableApply();
}

void CConfigurationTab::OnEditChangeSsid() {
    Save();
    StoreSsid();
    EnableApply();
}

void CConfigurationTab::OnSelChangeSsid() {
    Save();
    // When this notification arrives, the edit part of a Windows combo box still holds the
    // previous text, so the chosen name is taken from the list and replaces what Save has just
    // read.
    const int chosen = m_cbSsid.GetCurSel();
    if (chosen != CB_ERR)
        m_cbSsid.GetLBText(chosen, m_strSSID);
    StoreSsid();
    EnableApply();
}

void CConfigurationTab::OnSelChangeChannel() {
    Save();
    // The reverse of the sum in FillControls: with plan 3, entry 1 is 1 + 10, channel 11.
    g_workingSettings.channel =
        m_cbChannel.GetCurSel() + configuration::ChannelsOf(g_channelPlan).first;
    EnableApply();
}

void CConfigurationTab::OnSelChangeKeyLength() {
    Save();
    ProfileRecord& w = g_workingSettings;
    if (m_cbKeyLength.GetCurSel() == kKeyLength128Entry) {
        w.keyLength = 128;
        m_editKey.SetLimitText(UINT(ProfileRecord::kWep128KeyDigits));
    } else {
        w.keyLength = 64;
        m_editKey.SetLimitText(UINT(ProfileRecord::kWep64KeyDigits));
    }
    // A key of one length cannot serve as one of the other, so the keys of both lengths and the
    // passphrase behind them are dropped.
    ClearWep();
    Load();
    UpdateControlStates();
    if (w.passphraseFlag == 1)
        m_editPassphrase.SetFocus();
    else if (w.encryptionMode == kWep)
        m_editKey.SetFocus();
    else if (w.encryptionMode == kTkip || w.encryptionMode == kAes)
        m_editWpaPassphrase.SetFocus();
    EnableApply();
}

// Switches to typed WEP keys. Coming from a passphrase or from TKIP, the old secrets are discarded
// and Apply is enabled; a click while manual entry is already in use keeps the keys.
void CConfigurationTab::OnManualEntry() {
    Save();
    ProfileRecord& w = g_workingSettings;
    // A stored AES profile keeps its WPA passphrase here.
    if (w.passphraseFlag == 1 || w.encryptionMode == kTkip) {
        EnableApply();
        ClearAll();
        Load();
    }
    w.encryptionMode = kWep;
    w.passphraseFlag = 0;
    w.authenticationMode = kAuthAuto;
    UpdateControlStates();
    // Runs after the record has been changed, because it chooses the radio button from the
    // passphrase flag and the encryption mode.
    FillControls();
    m_editKey.SetFocus();
}

void CConfigurationTab::OnChangePassphrase() {
    if (IsLoading())
        return;
    // The member still holds the text from before this keystroke until Save replaces it; comparing
    // the two lengths shows whether text was added or replaced.
    const size_t before = m_strPassphrase.size();
    Save();
    const size_t after = m_strPassphrase.size();
    if (m_editPassphrase.LastCharWasBackspace()) {
        if (g_maskPassphrase == 1) {
            // Backspace in a masked passphrase drops all of it, so that unmasking the field does
            // not reveal the old text.
            m_strPassphrase.clear();
            SetMasking(0);
        }
    } else if (after > before) {
        // A longer passphrase makes the key field readable, so the key generated from it can be
        // seen.
        m_editKey.SetPasswordChar(0);
    } else if (after < before && after == 1) {
        // Typing one character over a selected text ends here: 8 characters become 1, nothing of
        // the old text is left, and the fields can be unmasked.
        SetMasking(0);
    }

    ProfileRecord& w = g_workingSettings;
    w.wepPassphrase = Cut(m_strPassphrase, ProfileRecord::kWepPassphraseMax);
    std::array<std::string, 4> keys;
    const bool is128 = m_cbKeyLength.GetCurSel() == kKeyLength128Entry;
    // One passphrase yields all four keys, and they replace the four stored keys of the chosen
    // length, typed ones included. The passphrase is cut to its field first, so the keys match
    // what is stored.
    m_keyGenerator.Generate(
        keys, w.wepPassphrase,
        is128 ? CWepKeyGenerator::k128BitKeyBytes : CWepKeyGenerator::k64BitKeyBytes);
    KeySlots(w, is128) = keys;
    const int shown = m_cbKeyIndex.GetCurSel();
    m_strKey = shown >= 0 && shown < 4 ? keys[size_t(shown)] : std::string();

    // Puts the new key into its edit. Without it, the Save below would read the old key back from
    // the control and StoreKey would write that over the new one.
    Load();
    Redraw();
    // What the key field's own handler does, less its Backspace rule: the key field was
    // not typed in, so its Backspace flag is of an older keystroke.
    Save();
    StoreKey();
    EnableApply();
}

void CConfigurationTab::OnAdvancedSettings() {
    CAdvancedSettingsDlg dialog;
    // The result is not needed: on OK the dialog itself writes the settings and enables Apply.
    dialog.DoModal();
}

void CConfigurationTab::OnCreateWithPassphrase() {
    Save();
    ProfileRecord& w = g_workingSettings;
    w.encryptionMode = kWep;
    // A flag of 0 means manual keys, WPA or no encryption came before, and those secrets are
    // dropped. If the passphrase method was already chosen, its text and keys stay.
    if (w.passphraseFlag == 0) {
        EnableApply();
        ClearAll();
        Load();
    }
    w.passphraseFlag = 1;
    w.authenticationMode = kAuthAuto;
    UpdateControlStates();
    FillControls();
    m_editPassphrase.SetFocus();
}

void CConfigurationTab::OnChangeKey() {
    if (IsLoading())
        return;
    const size_t before = m_strKey.size();
    Save();
    // Pasted or dropped text does not pass the key field's filter.
    if (DropNonHexDigits(m_strKey)) {
        MessageBeep(MB_OK);
        // Puts the filtered text back into the field; otherwise the next Save would read the
        // rejected characters again.
        Load();
    }
    if (m_editKey.LastCharWasBackspace()) {
        // As with the passphrase, Backspace in a masked key removes it whole. The edit itself goes
        // blank through the Load in StoreKey.
        if (g_maskWepKey == 1) {
            m_strKey.clear();
            SetMasking(0);
        }
    } else if (m_strKey.size() < before && m_strKey.size() == 1) {
        m_editKey.SetPasswordChar(0);
    }
    StoreKey();
}

void CConfigurationTab::OnSelChangeKeyIndex() {
    ProfileRecord& w = g_workingSettings;
    const int noted = w.defaultKey;
    // A zero result refuses the change: the list returns to the key noted above, and the record
    // has not been touched yet.
    if (g_pMainDlg != nullptr && g_pMainDlg->CheckWepKeyLength() == 0) {
        m_cbKeyIndex.SetCurSel(noted - 1);
        return;
    }
    w.defaultKey = m_cbKeyIndex.GetCurSel() + 1;
    // Another stored key comes up hidden. If its slot turns out to be empty, the masking is lifted
    // again below, so that a newly typed key can be read.
    if (w.defaultKey != noted)
        SetMasking(1);
    const auto& keys = KeySlots(w, m_cbKeyLength.GetCurSel() == kKeyLength128Entry);
    const bool listed = w.defaultKey >= 1 && w.defaultKey <= 4;
    m_strKey = listed ? keys[size_t(w.defaultKey - 1)] : std::string();
    if (m_strKey.empty())
        SetMasking(0);
    EnableApply();
    // Also brings the new m_strKey into the edit, through the Load at its end.
    UpdateControlStates();
    Redraw();
}

void CConfigurationTab::OnWpaPsk() {
    Save();
    ProfileRecord& w = g_workingSettings;
    w.passphraseFlag = 0;
    // WPA-PSK needs an access point; an ad-hoc network uses WPA-None.
    w.authenticationMode = w.networkMode == kInfrastructure ? kWpaPsk : kWpaNone;
    // Apply waits for the passphrase.
    if (w.encryptionMode != kTkip) {
        ClearAll();
        Load();
    }
    w.encryptionMode = kTkip;
    w.keyLength = 64;
    w.defaultKey = 1;
    UpdateControlStates();
    FillControls();
    m_editWpaPassphrase.SetFocus();
}

void CConfigurationTab::OnChangeWpaPassphrase() {
    if (IsLoading())
        return;
    const size_t before = m_strWpaPassphrase.size();
    Save();
    const size_t after = m_strWpaPassphrase.size();
    if (m_editWpaPassphrase.LastCharWasBackspace()) {
        // Asks the field itself and unmasks just this one, where SetMasking(0) would make the WEP
        // fields readable too.
        if (m_editWpaPassphrase.GetPasswordChar() == '*') {
            m_strWpaPassphrase.clear();
            m_editWpaPassphrase.SetPasswordChar(0);
        }
    } else if (after < before && after == 1) {
        m_editWpaPassphrase.SetPasswordChar(0);
    }
    g_workingSettings.wpaPassphrase = Cut(m_strWpaPassphrase, ProfileRecord::kWpaPassphraseMax);
    EnableApply();
    Redraw();
    // Needed after the Backspace case, where the member was emptied but the edit still shows the
    // remaining characters.
    Load();
}

// ---- checks for Apply and OK -----------------------------------------------------------------

int CConfigurationTab::IsSsidValid() {
    return configuration::IsSsidValid(g_workingSettings) ? 1 : 0;
}

int CConfigurationTab::IsDefaultKeyValid() {
    const int key = g_workingSettings.defaultKey;
    // Brings the key member in line with the record before the check. No control is written, so
    // the page looks the same afterwards.
    if (key >= 1 && key <= 4)
        m_strKey = configuration::DefaultKeyText(g_workingSettings);
    return configuration::IsDefaultKeyValid(g_workingSettings) ? 1 : 0;
}

int CConfigurationTab::IsWpaPassphraseValid() {
    m_strWpaPassphrase = g_workingSettings.wpaPassphrase.substr(0, 64);
    return configuration::IsWpaPassphraseValid(g_workingSettings) ? 1 : 0;
}

// ---- shared steps ----------------------------------------------------------------------------

void CConfigurationTab::ClearWep() {
    ProfileRecord& w = g_workingSettings;
    m_strPassphrase.clear();
    m_strKey.clear();
    w.wepPassphrase.clear();
    w.wepKeys64.fill(std::string());
    w.wepKeys128.fill(std::string());
    // Emptied fields start unmasked, so what is typed next can be read.
    g_maskPassphrase = g_maskWepKey = g_maskWpaPassphrase = 0;
    m_editPassphrase.SetPasswordChar(0);
    m_editKey.SetPasswordChar(0);
}

// Drops the WPA passphrase along with the WEP secrets, for a change of security method. Only the
// members and the record are emptied, so callers follow with Load to blank the edits.
void CConfigurationTab::ClearAll() {
    ClearWep();
    m_strWpaPassphrase.clear();
    g_workingSettings.wpaPassphrase.clear();
    m_editWpaPassphrase.SetPasswordChar(0);
}

// Stores the shown key as the default key.
void CConfigurationTab::StoreKey() {
    ProfileRecord& w = g_workingSettings;
    // A default key outside 1 to 4 has no slot: nothing is stored, though the page is still
    // refreshed and Apply enabled.
    if (w.defaultKey >= 1 && w.defaultKey <= 4) {
        const bool is128 = m_cbKeyLength.GetCurSel() == kKeyLength128Entry;
        KeySlots(w, is128)[size_t(w.defaultKey - 1)] =
            Cut(m_strKey, is128 ? ProfileRecord::kWep128KeyDigits : ProfileRecord::kWep64KeyDigits);
    }
    EnableApply();
    UpdateControlStates();
    Redraw();
    Load();
}

// The any-network entry is stored as the SSID it stands for: a long translation of it would
// be cut to the field and no longer recognised.
void CConfigurationTab::StoreSsid() {
    g_workingSettings.ssid =
        m_strSSID == AnyNetworkText() ? "ANY" : Cut(m_strSSID, ProfileRecord::kSsidMax);
}

// Copies the controls into the members. Handlers that later load must call it first, since Load
// writes the members out and text not yet read would be overwritten with older values.
void CConfigurationTab::Save() {
    UpdateData(TRUE);
}

// The edits' text-changed handlers stand still meanwhile: the page has just shown what the
// configuration holds.
void CConfigurationTab::Load() {
    LoadControls();
}

void CConfigurationTab::Redraw() {
    Invalidate(FALSE);
}

namespace configuration {

// The tests run in order of rank: encryption off wins over the radio buttons, then WPA, then the
// passphrase. With neither button checked the state is manual entry.
SecurityState ShownState(int encryption, int passphraseChecked, int wpaChecked) {
    if (encryption != 1)
        return kOff;
    if (wpaChecked == BST_CHECKED)
        return kWpaPsk;
    return passphraseChecked == BST_CHECKED ? kWepPassphrase : kWepManual;
}

//                                                              off    manual passphr. WPA
const std::array<EnabledRow, 11> kEnabledControls{{
    {IDC_KEY_LENGTH_LABEL, {false, true, true, false}},
    {IDC_KEY_LENGTH, {false, true, true, false}},
    {IDC_CREATE_WITH_PASSPHRASE, {false, true, true, true}},
    {IDC_MANUAL_ENTRY, {false, true, true, true}},
    {IDC_WPA_PSK, {false, true, true, true}},
    {IDC_PASSPHRASE, {false, false, true, false}},
    {IDC_KEY_INDEX, {false, true, true, false}},
    {IDC_KEY, {false, true, true, false}},  // read-only from a passphrase
    {IDC_WPA_PASSPHRASE, {false, false, false, true}},
    {IDC_WPA_PASSPHRASE_LABEL, {false, false, false, true}},
    {IDC_WPA_LENGTH_HINT, {false, false, false, true}},
}};

bool IsSsidValid(const ProfileRecord& r) {
    // An empty SSID passes in infrastructure mode, where it means any network; an ad-hoc network
    // needs a name.
    return r.networkMode != kAdHoc || !r.ssid.empty();
}

std::string DefaultKeyText(const ProfileRecord& r) {
    // Guards the index below: key 1 reads slot 0 and key 4 slot 3, while other numbers yield an
    // empty text.
    if (r.defaultKey < 1 || r.defaultKey > 4)
        return {};
    const bool is64 = r.keyLength == 64;
    const size_t digits = is64 ? ProfileRecord::kWep64KeyDigits : ProfileRecord::kWep128KeyDigits;
    return (is64 ? r.wepKeys64 : r.wepKeys128)[size_t(r.defaultKey - 1)].substr(0, digits);
}

bool IsDefaultKeyValid(const ProfileRecord& r) {
    if (r.defaultKey < 1 || r.defaultKey > 4)
        return true;
    const size_t digits =
        r.keyLength == 64 ? ProfileRecord::kWep64KeyDigits : ProfileRecord::kWep128KeyDigits;
    // The key must be complete, and an empty one fails. A 64-bit WEP key has 40 secret bits, which
    // is 10 hex digits, so 9 digits are refused.
    return DefaultKeyText(r).size() == digits;
}

bool IsWpaPassphraseValid(const ProfileRecord& r) {
    const size_t length = r.wpaPassphrase.size();
    // WPA passphrases start at 8 characters: 7 fail, 8 pass.
    return length >= 8 && length <= ProfileRecord::kWpaPassphraseMax;
}

// Milder than IsDefaultKeyValid in that an empty key passes, so a slot may be left unused but not
// half filled. It is stricter on long keys, because the stored text is measured without being cut
// first. Key lengths other than 64 and 128 are not checked.
bool IsWepKeyLengthValid(const ProfileRecord& r) {
    if (r.defaultKey < 1 || r.defaultKey > 4)
        return true;
    const std::string* key = nullptr;
    size_t full = 0;
    if (r.keyLength == 64) {
        key = &r.wepKeys64[size_t(r.defaultKey - 1)];
        full = ProfileRecord::kWep64KeyDigits;
    } else if (r.keyLength == 128) {
        key = &r.wepKeys128[size_t(r.defaultKey - 1)];
        full = ProfileRecord::kWep128KeyDigits;
    } else {
        return true;
    }
    return key->empty() || key->size() == full;
}

// Both ends are included: plan 2 gives 1 to 13, which makes 13 list entries. Plan numbers not
// listed here get 1 to 11.
ChannelRange ChannelsOf(int channelPlan) {
    switch (channelPlan) {
        case 2:
            return {1, 13};
        case 3:
            return {10, 11};
        case 4:
            return {10, 13};
        case 5:
            return {14, 14};
        case 6:
            return {1, 14};
        case 7:
            return {3, 9};
        default:
            return {1, 11};
    }
}

}  // namespace configuration

namespace {

// A configuration field holds its length less the terminator.
std::string Cut(const std::string& text, size_t field) {
    return text.substr(0, field);
}

void EnableApply() {
    // The page also works without a main dialog; the request is then dropped.
    if (g_pMainDlg != nullptr)
        g_pMainDlg->EnableApply(TRUE);
}

// Returns a reference into the record, so assigning to a slot or to the whole array changes the
// stored settings.
std::array<std::string, 4>& KeySlots(ProfileRecord& record, bool is128) {
    return is128 ? record.wepKeys128 : record.wepKeys64;
}

bool DropNonHexDigits(std::string& text) {
    // remove_if moves the kept characters to the front and returns their end: "0x1A-2B" becomes
    // "01A2B" once the rest is erased. If that end is the text's own, nothing was dropped and the
    // caller does not beep.
    const auto kept = std::remove_if(text.begin(), text.end(),
                                     [](char c) { return !CHexKeyEdit::IsHexDigit(c); });
    if (kept == text.end())
        return false;
    text.erase(kept, text.end());
    return true;
}

}  // namespace
