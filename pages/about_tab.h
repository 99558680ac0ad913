#pragma once

#include "controls/logo_static.h"
#include "pages/tab_page.h"

class CAboutTab : public CTabPage {
public:
    CAboutTab();

    CLogoStatic m_logo;
    CLogoStatic m_banner;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

extern CAboutTab g_aboutTab;
