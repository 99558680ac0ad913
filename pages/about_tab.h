#pragma once

#include <string>

#include "controls/logo_static.h"
#include "pages/tab_page.h"

class CAboutTab : public CTabPage {
public:
    CAboutTab();

    CButton m_utilityGroup;
    CButton m_deviceGroup;
    CLogoStatic m_banner;  // the lower logo
    CLogoStatic m_logo;    // the upper logo
    // What the adapter said when the page was last opened with it ready; empty before.
    std::string m_strDriverDate;
    std::string m_strDriverVersion;
    std::string m_strMacAddress;
    std::string m_strDomain;
    std::string m_strUtilityDate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitPage() override;

private:
    void FillAdapterValues();
    void LoadTexts();

    std::string m_strLabels[7];  // statics 1071 to 1077, in id order
};

extern CAboutTab g_aboutTab;
