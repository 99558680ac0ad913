#pragma once

#include <string>

#include "pages/tab_page.h"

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

    std::string m_strKey;
    std::string m_strWpaPassphrase;
};

extern CConfigurationTab g_configurationTab;
