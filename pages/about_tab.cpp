#include "pages/about_tab.h"

#include "resources/dialog_templates.h"

CAboutTab::CAboutTab() : CTabPage(res::IDD_ABOUT_TAB) {}

void CAboutTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, res::about_tab::IDC_LOGO, m_logo);
    DDX_Control(pDX, res::about_tab::IDC_BANNER, m_banner);
}
