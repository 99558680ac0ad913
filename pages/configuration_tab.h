#pragma once

// The network and security settings of the working configuration. Every edit goes straight
// into g_workingSettings and enables the main dialog's Apply button; the adapter hears of it
// only on Apply or OK.
#include <array>
#include <string>

#include "controls/hex_key_edit.h"
#include "pages/tab_page.h"
#include "settings/profile_store.h"
#include "settings/wep_key_generator.h"

namespace configuration {

// The security state the page shows, from the check box and the radio button in force.
enum SecurityState { kOff = 0, kWepManual = 1, kWepPassphrase = 2, kWpaPsk = 3 };
SecurityState ShownState(int encryption, int passphraseChecked, int wpaChecked);

// Which security controls a state enables; the network controls, the check box and the
// Advanced Settings button are always enabled.
struct EnabledRow {
    int controlId;
    std::array<bool, 4> enabled;  // by SecurityState
};
extern const std::array<EnabledRow, 11> kEnabledControls;

// The channels a regulatory domain code lists; unknown codes list those of code 0.
struct ChannelRange {
    int first;
    int last;
};
ChannelRange ChannelsOf(int channelPlan);

// Checks of a configuration before it is applied.
// An ad hoc network needs an SSID to start.
bool IsSsidValid(const ProfileRecord& record);
// The default WEP key is complete (a default key outside 1 to 4 is not checked).
bool IsDefaultKeyValid(const ProfileRecord& record);
// The default WEP key, cut to the digits of its length.
std::string DefaultKeyText(const ProfileRecord& record);
// The WPA passphrase has 8 to 63 characters.
bool IsWpaPassphraseValid(const ProfileRecord& record);
// The default WEP key is empty or complete: a WEP key of 64 or 128 bits is never half typed.
bool IsWepKeyLengthValid(const ProfileRecord& record);

}  // namespace configuration

class CConfigurationTab : public CTabPage {
public:
    CConfigurationTab();

    // The checks of the working settings (configuration::IsSsidValid and the others); 1
    // passes, 0 fails and the caller says why.
    int IsSsidValid();
    // Leaves the default key's text in m_strKey.
    int IsDefaultKeyValid();
    // Leaves the passphrase, cut to 64 characters, in m_strWpaPassphrase.
    int IsWpaPassphraseValid();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitPage() override;

private:
    void OnSelChangeNetworkMode();
    void OnDropDownSsid();
    void OnEnableEncryption();
    void OnEditChangeSsid();
    void OnSelChangeSsid();
    void OnSelChangeChannel();
    void OnSelChangeKeyLength();
    void OnManualEntry();
    void OnChangePassphrase();
    void OnAdvancedSettings();
    void OnCreateWithPassphrase();
    void OnChangeKey();
    void OnSelChangeKeyIndex();
    void OnWpaPsk();
    void OnChangeWpaPassphrase();

    void LoadTexts();
    void FillControls();
    void UpdateControlStates();
    void SetMasking(int mask);

    void ClearWep();
    void ClearAll();
    void StoreKey();
    void StoreSsid();
    void Save();
    void Load();
    void Redraw();

    CWepKeyGenerator m_keyGenerator;
    CComboBox m_cbKeyIndex;
    CButton m_btnAdvancedSettings;
    CButton m_grpNetwork;
    CButton m_chkEncryption;
    CButton m_grpSecurity;
    CStatic m_lblKeyLength;
    CButton m_rdoManualEntry;
    CButton m_rdoCreateWithPassphrase;
    CHexKeyEdit m_editPassphrase;
    CHexKeyEdit m_editKey;
    CComboBox m_cbKeyLength;
    CComboBox m_cbChannel;
    CComboBox m_cbSsid;
    CComboBox m_cbNetworkMode;
    std::string m_strSSID;
    int m_bEncryption = 0;
    std::string m_strPassphrase;
    std::string m_strNetworkModeLabel;
    std::string m_strSsidLabel;
    std::string m_strChannelLabel;
    std::string m_strKey;
    CButton m_rdoWpaPsk;
    CHexKeyEdit m_editWpaPassphrase;
    std::string m_strWpaPassphrase;
    std::string m_strWpaLengthHint;
    std::string m_strWpaPassphraseLabel;
    CStatic m_lblWpaLengthHint;
    CStatic m_lblWpaPassphraseLabel;
};

extern CConfigurationTab g_configurationTab;
