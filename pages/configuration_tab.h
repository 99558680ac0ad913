#pragma once

// The network and security settings of the working configuration. Every edit goes straight
// into g_workingSettings and enables the main dialog's Apply button; the adapter hears of it
// only on Apply or OK.
#include <array>
#include <string>

#include "adapter/wep_key_generator.h"
#include "controls/hex_key_edit.h"
#include "pages/tab_page.h"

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

}  // namespace configuration

class CConfigurationTab : public CTabPage {
public:
    CConfigurationTab();

    // Checks of the working settings before they are applied; 1 passes, 0 fails and the
    // caller says why.
    int IsSsidValid();
    // Leaves the default key's text in m_strKey.
    int IsDefaultKeyValid();
    // Leaves the passphrase, cut to 64 characters, in m_strWpaPassphrase.
    int IsWpaPassphraseValid();

    // The any-network entry of the SSID list, as shown.
    static std::string AnyNetworkText();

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

public:
    std::string m_strSSID;
    int m_bEncryption = 0;
    std::string m_strPassphrase;

private:
    std::string m_strNetworkModeLabel;
    std::string m_strSsidLabel;
    std::string m_strChannelLabel;

public:
    std::string m_strKey;

private:
    CButton m_rdoWpaPsk;
    CHexKeyEdit m_editWpaPassphrase;

public:
    std::string m_strWpaPassphrase;

private:
    std::string m_strWpaLengthHint;
    std::string m_strWpaPassphraseLabel;
    CStatic m_lblWpaLengthHint;
    CStatic m_lblWpaPassphraseLabel;
};

extern CConfigurationTab g_configurationTab;
