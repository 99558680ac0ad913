#pragma once

#include <string>

#include "controls/logo_static.h"
#include "pages/tab_page.h"

class CStatusTab : public CTabPage {
public:
    CStatusTab();

    // Chooses the tray icon and tooltip from the link; called on every poll, with or
    // without the page's window.
    void UpdateTrayIcon(int signalStrength);

    // True until a refresh finds the link up; Apply and Connect set it again, so the
    // channel is noted anew when the next link comes up.
    bool m_bAwaitingLink = true;
    CLogoStatic m_logo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

extern CStatusTab g_statusTab;
