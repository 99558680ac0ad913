#include "pages/status_tab.h"

#include "adapter/adapter.h"
#include "app/globals.h"
#include "app/main_dialog.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"

namespace {
constexpr const char* kProductText = "VORLANX KX4036E";
}

CStatusTab::CStatusTab() : CTabPage(res::IDD_STATUS_TAB) {}

void CStatusTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, res::status_tab::IDC_LOGO, m_logo);
}

void CStatusTab::UpdateTrayIcon(int signalStrength) {
    const std::string connected = std::string(kProductText) + " " +
                                  g_languageTable.Lookup("System Tray", "Connect to") + " " +
                                  g_linkStatus.ssid;
    UINT icon = res::IDI_TRAY_GOOD;
    std::string tip = connected;
    if (g_linkStatus.networkMode != 0) {
        if (signalStrength == 0) {
            icon = res::IDI_TRAY_NO_LINK;
            tip =
                std::string(kProductText) + " " + g_languageTable.Lookup("System Tray", "Scanning");
        } else if (signalStrength >= 1 && signalStrength <= 5) {
            icon = res::IDI_TRAY_WEAK;
        } else if (signalStrength >= 6 && signalStrength <= 39) {
            icon = res::IDI_TRAY_MEDIUM;
        }
    }
    g_pMainDlg->m_trayIcon.SetIconAndTip(icon, tip);
}
