#include "pages/configuration_tab.h"

#include "resources/dialog_templates.h"
#include "settings/profile_store.h"

CConfigurationTab::CConfigurationTab() : CTabPage(res::IDD_CONFIGURATION_TAB) {}

int CConfigurationTab::IsSsidValid() {
    return (g_workingSettings.networkMode != kAdHoc || !g_workingSettings.ssid.empty()) ? 1 : 0;
}

int CConfigurationTab::IsDefaultKeyValid() {
    const int key = g_workingSettings.defaultKey;
    const bool is64 = g_workingSettings.keyLength == 64;
    const size_t digits = is64 ? ProfileRecord::kWep64KeyDigits : ProfileRecord::kWep128KeyDigits;
    if (key < 1 || key > 4)
        return 1;
    const auto& keys = is64 ? g_workingSettings.wepKeys64 : g_workingSettings.wepKeys128;
    m_strKey = keys[size_t(key - 1)].substr(0, digits);
    return m_strKey.size() == digits ? 1 : 0;
}

int CConfigurationTab::IsWpaPassphraseValid() {
    m_strWpaPassphrase = g_workingSettings.wpaPassphrase.substr(0, 64);
    return (m_strWpaPassphrase.size() >= 8 && m_strWpaPassphrase.size() <= 63) ? 1 : 0;
}
