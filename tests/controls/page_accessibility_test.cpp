// The names a screen reader hears for the Status and Configuration pages' controls, in the
// shipped languages, and the meters' texts as the link shows them.
#include <QAccessible>
#include <QWidget>

#include <fstream>
#include <sstream>
#include <string>

#include "page_fixture.h"
#include "platform/testing_qt.h"

namespace test {
namespace {

using platform::testing::ControlWidget;

std::string NameOf(const CWnd& page, int id) {
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(ControlWidget(page, id));
    return accessible == nullptr ? std::string()
                                 : accessible->text(QAccessible::Name).toStdString();
}

struct Expected {
    int id;
    const char* name;
};
struct LanguageCase {
    const char* name;
    const char* file;  // in resources/lang; none: the English texts
    std::vector<Expected> status, configuration;
};
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageNames : public PageTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PageNames, AreTheTranslatedLabels) {
    if (GetParam().file != nullptr) {
        std::ifstream in(std::string(CORVANE_TRANSLATIONS_SOURCE "/") + GetParam().file,
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        WriteFile("MultiLanguage.tmp", text.str());
    }
    Start();
    for (const Expected& e : GetParam().status) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(NameOf(g_statusTab, e.id), e.name);
    }
    ShowConfiguration();
    for (const Expected& e : GetParam().configuration) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(NameOf(Page(), e.id), e.name);
    }
}

using namespace res;
INSTANTIATE_TEST_SUITE_P(
    Languages, PageNames,
    ::testing::Values(LanguageCase{"English",
                                   nullptr,
                                   {{status_tab::IDC_SIGNAL_METER, "Signal Strength:"},
                                    {status_tab::IDC_LINK_QUALITY_METER, "Link Quality:"}},
                                   {{config_tab::IDC_NETWORK_MODE, "Network Mode:"},
                                    {config_tab::IDC_SSID, "Network SSID:"},
                                    {config_tab::IDC_CHANNEL, "Channel:"},
                                    {config_tab::IDC_KEY_LENGTH, "Key Length:"},
                                    {config_tab::IDC_PASSPHRASE, "Create with Passphrase:"},
                                    {config_tab::IDC_KEY_INDEX, "Manual Entry:"},
                                    {config_tab::IDC_KEY, "Manual Entry:"},
                                    {config_tab::IDC_WPA_PASSPHRASE, "Passphrase:"}}},
                      LanguageCase{"German",
                                   "de.ini",
                                   {{status_tab::IDC_SIGNAL_METER, "Signalstärke:"},
                                    {status_tab::IDC_LINK_QUALITY_METER, "Verbindungsqualität:"}},
                                   {{config_tab::IDC_NETWORK_MODE, "Netzwerkmodus:"},
                                    {config_tab::IDC_SSID, "Netzwerk-SSID:"},
                                    {config_tab::IDC_CHANNEL, "Kanal:"},
                                    {config_tab::IDC_KEY_LENGTH, "Schlüssellänge:"},
                                    {config_tab::IDC_PASSPHRASE, "Aus Passphrase erzeugen:"},
                                    {config_tab::IDC_KEY_INDEX, "Manuell:"},
                                    {config_tab::IDC_KEY, "Manuell:"},
                                    {config_tab::IDC_WPA_PASSPHRASE, "Passphrase:"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, TheStatusPagesMetersSayTheLinksValues) {
    Start();
    WlanSim_AdvanceMs(1500);
    Tick(1);
    ASSERT_TRUE(platform::testing::FireTimer(g_statusTab, 1));
    ASSERT_GT(g_linkStatus.signalStrength, 0);
    for (auto [id, value] :
         {std::pair{status_tab::IDC_SIGNAL_METER, g_linkStatus.signalStrength},
          std::pair{status_tab::IDC_LINK_QUALITY_METER, g_linkStatus.linkQuality}}) {
        SCOPED_TRACE(id);
        platform::testing::GrabWindow(*g_statusTab.GetDlgItem(id));
        QAccessibleInterface* meter =
            QAccessible::queryAccessibleInterface(ControlWidget(g_statusTab, id));
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->text(QAccessible::Description).toStdString(),
                  std::to_string(value) + " %");
        EXPECT_EQ(meter->valueInterface()->currentValue().toInt(), value);
    }
}

}  // namespace
}  // namespace test
