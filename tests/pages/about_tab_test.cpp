// The About page: the adapter's values, translated where the design says so, the labels,
// and the logos centred in the tab width.
#include "pages/about_tab.h"
#include "monitor_page_fixture.h"

namespace test {
namespace {

using namespace res::about_tab;

class AboutPage : public MonitorPageTest {
protected:
    std::string Text(int id) { return TextOf(g_aboutTab, id); }
    // g_aboutTab is global and keeps its strings between tests of one process, so the test that
    // expects empty fields has to clear them first.
    void Forget() {
        for (std::string* value :
             {&g_aboutTab.m_strDomain, &g_aboutTab.m_strMacAddress, &g_aboutTab.m_strDriverVersion,
              &g_aboutTab.m_strDriverDate, &g_aboutTab.m_strUtilityDate})
            value->clear();
    }
};

TEST_F(AboutPage, ShowsTheAdaptersValues) {
    Open("France");
    dialog->SelectTab(kAboutTab);
    EXPECT_EQ(Text(IDC_DOMAIN), "France");
    EXPECT_EQ(Text(IDC_MAC_ADDRESS), "02-0A-0B-3C-04-5E");
    EXPECT_EQ(Text(IDC_DRIVER_VERSION), "2.4.1.7");
    EXPECT_EQ(Text(IDC_DRIVER_DATE), "March 29, 2004");
    EXPECT_EQ(Text(IDC_UTILITY_DATE), "April 21, 2004");
    EXPECT_EQ(Text(IDC_DEVICE_GROUP), "Device");
    EXPECT_EQ(Text(IDC_MAC_ADDRESS_LABEL), "MAC Address:");
    EXPECT_EQ(Text(IDC_DEVICE_NAME), "VORLANX KX4036E 802.11b\nWireless USB Adapter");
}

TEST_F(AboutPage, TheDomainIsShownInTheUsersLanguage) {
    SettingsAfterFirstRun("France");
    // Written before CreateDialog so that the new dialog finds the translations. The colon belongs
    // to the key: "Driver Date:" is translated, while the value "Driver Date" finds no entry.
    test::WriteFile("MultiLanguage.tmp",
                    "[About Tab]\r\nFrance=Frankreich\r\nDriver Date:=Treiberdatum:\r\n"
                    "Device=Geraet\r\n");
    CreateDialog();
    dialog->SelectTab(kAboutTab);
    EXPECT_EQ(Text(IDC_DOMAIN), "Frankreich");
    EXPECT_EQ(Text(IDC_DRIVER_DATE_LABEL), "Treiberdatum:");
    EXPECT_EQ(Text(IDC_DEVICE_GROUP), "Geraet");
    EXPECT_EQ(Text(IDC_DRIVER_DATE), "Driver Date") << "no entry: the key itself";
}

TEST_F(AboutPage, WithoutTheAdapterTheLastValuesOrNothing) {
    Forget();
    SettingsAfterFirstRun();
    // The adapter is taken away before the dialog exists, so there is no moment at which its
    // values could be read.
    WlanSim_SetPresent(0);
    CreateDialog();
    dialog->SelectTab(kAboutTab);
    for (int id :
         {IDC_DOMAIN, IDC_MAC_ADDRESS, IDC_DRIVER_VERSION, IDC_DRIVER_DATE, IDC_UTILITY_DATE})
        EXPECT_EQ(Text(id), "") << id << ": not the template's placeholder";
    EXPECT_EQ(Text(IDC_VERSION_LABEL), "Version:");

    WlanSim_SetPresent(1);
    // The adapter is ready within three ticks. Selecting the tab again then fills the fields, and
    // the values outlive the next removal.
    Tick(3);
    ASSERT_EQ(g_adapterReady, 1);
    dialog->SelectTab(kAboutTab);
    ASSERT_EQ(Text(IDC_MAC_ADDRESS), "02-0A-0B-3C-04-5E");
    WlanSim_SetPresent(0);
    Tick(1);
    ASSERT_EQ(g_adapterReady, 0);
    dialog->SelectTab(kAboutTab);
    EXPECT_EQ(Text(IDC_MAC_ADDRESS), "02-0A-0B-3C-04-5E");
    EXPECT_EQ(Text(IDC_DOMAIN), "United States");
}

TEST_F(AboutPage, BothLogosAreCentredInTheTabWidth) {
    Open();
    dialog->SelectTab(kAboutTab);
    struct Case {
        CLogoStatic* logo;
        CRect dialogUnits;
    };
    // The rectangles are left, top, left plus width, top plus height, in dialog units.
    // MapDialogRect turns them into pixels in place.
    for (const Case& c : {Case{&g_aboutTab.m_logo, CRect(28, 1, 28 + 177, 1 + 40)},
                          Case{&g_aboutTab.m_banner, CRect(60, 181, 60 + 114, 181 + 15)}}) {
        CRect placed = c.dialogUnits;
        g_aboutTab.MapDialogRect(placed);
        CRect now;
        c.logo->GetWindowRect(now);
        g_aboutTab.ScreenToClient(now);
        // Left minus right is the negative width, so this is half the spare room: a logo 300 wide
        // in a tab of 500 starts at 100. The template's own left edge plays no part.
        EXPECT_EQ(now.left, (g_tabWidth + placed.left - placed.right) / 2);
        EXPECT_EQ(now.top, placed.top);
    }
}

}  // namespace
}  // namespace test
