/*
 * Shows the adapter's values, two dates and translated labels on one page. The values go into
 * string members first and reach the controls through UpdateData(FALSE), which runs
 * DoDataExchange. Opening the page places the logos, takes the adapter's values if it is ready,
 * and then loads the texts.
 */
#include "pages/about_tab.h"

#include "adapter/adapter.h"
#include "pages/page_helpers.h"
#include "resources/dialog_templates.h"
#include "settings/settings_file.h"

namespace {

using namespace res::about_tab;

// Label i has its control id here, its language key in kLabelKeys and its text in m_strLabels[i].
// The three must keep the same order and length, seven entries.
constexpr int kLabelIds[] = {IDC_DEVICE_NAME_LABEL, IDC_DOMAIN_LABEL,  IDC_DRIVER_VERSION_LABEL,
                             IDC_MAC_ADDRESS_LABEL, IDC_VERSION_LABEL, IDC_DRIVER_DATE_LABEL,
                             IDC_DATE_LABEL};
constexpr const char* kLabelKeys[] = {"Device Name:", "Regulatory Domain:", "Driver Version:",
                                      "MAC Address:", "Version:",           "Driver Date:",
                                      "Date:"};

}  // namespace

CAboutTab::CAboutTab() : CTabPage(res::IDD_ABOUT_TAB, "About Tab") {}

void CAboutTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UTILITY_GROUP, m_utilityGroup);
    DDX_Control(pDX, IDC_DEVICE_GROUP, m_deviceGroup);
    DDX_Control(pDX, IDC_BANNER, m_banner);
    DDX_Control(pDX, IDC_LOGO, m_logo);
    DDX_Text(pDX, IDC_DRIVER_DATE, m_strDriverDate);
    DDX_Text(pDX, IDC_DRIVER_VERSION, m_strDriverVersion);
    DDX_Text(pDX, IDC_MAC_ADDRESS, m_strMacAddress);
    DDX_Text(pDX, IDC_DOMAIN, m_strDomain);
    DDX_Text(pDX, IDC_UTILITY_DATE, m_strUtilityDate);
    for (size_t i = 0; i < std::size(kLabelIds); ++i)
        DDX_Text(pDX, kLabelIds[i], m_strLabels[i]);
}

void CAboutTab::OnInitPage() {
    CentreLogo(m_logo, true);
    CentreLogo(m_banner, true);
    // Without a ready adapter the members keep what an earlier opening stored, and LoadTexts still
    // writes them to the controls.
    if (g_adapterReady == 1)
        FillAdapterValues();
    LoadTexts();
}

void CAboutTab::FillAdapterValues() {
    // The domain is stored in English and shown in the user's language.
    m_strDomain = Text(g_countryName);
    m_strMacAddress = FormatMacAddress(g_macAddress);
    m_strDriverVersion = g_driverVersion;
    // Not the driver's own date: the language file holds it.
    m_strDriverDate = Text("Driver Date");
    m_strUtilityDate = Text("Utility Date");
    UpdateData(FALSE);
}

void CAboutTab::LoadTexts() {
    m_deviceGroup.SetWindowText(Text("Device"));
    m_utilityGroup.SetWindowText(Text("Wireless LAN Configuration Utility"));
    for (size_t i = 0; i < std::size(kLabelKeys); ++i)
        m_strLabels[i] = Text(kLabelKeys[i]);
    // Sends the labels to their controls; the group captions above were set directly and do not
    // depend on it.
    UpdateData(FALSE);
}
