// What a screen reader hears from the pages: the names of the Status and Configuration pages'
// controls in the shipped languages, the meters' texts as the link shows them, the values and
// roles of the Configuration page's controls, the windows and pages, where the keyboard focus
// goes when pages turn, and the status lines' changes told as they happen.
#include <QAccessible>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <sstream>
#include <string>

#include "page_fixture.h"
#include "pages/site_survey_tab.h"
#include "pages/statistics_tab.h"
#include "platform/testing.h"
#include "platform/testing_input.h"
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
    const char* wpaHint;  // the WPA passphrase's description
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
    QAccessibleInterface* passphrase = QAccessible::queryAccessibleInterface(
        ControlWidget(Page(), res::config_tab::IDC_WPA_PASSPHRASE));
    EXPECT_EQ(passphrase->text(QAccessible::Description).toStdString(), GetParam().wpaHint);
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
                                    {config_tab::IDC_KEY, "Key 1:"},
                                    {config_tab::IDC_WPA_PASSPHRASE, "Passphrase:"}},
                                   "(8-63 characters)"},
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
                                    {config_tab::IDC_KEY, "Key 1:"},
                                    {config_tab::IDC_WPA_PASSPHRASE, "Passphrase:"}},
                                   "(8-63 Zeichen)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, TheStatusPagesMetersSayTheLinksValues) {
    Start();
    WlanSim_AdvanceMs(1500);
    Tick(1);
    g_statusTab.TakeReading();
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

QAccessibleInterface* AccessibleOf(const CWnd& dialog, int id) {
    return QAccessible::queryAccessibleInterface(ControlWidget(dialog, id));
}

// The names of a box's children in the state asked for.
bool Selected(const QAccessible::State& state) {
    return state.selected;
}
bool Focused(const QAccessible::State& state) {
    return state.focused;
}
std::vector<std::string> ChildrenWhere(QAccessibleInterface* box,
                                       bool (*has)(const QAccessible::State&)) {
    std::vector<std::string> names;
    for (int i = 0; i < box->childCount(); ++i)
        if (has(box->child(i)->state()))
            names.push_back(box->child(i)->text(QAccessible::Name).toStdString());
    return names;
}

// A drop-down list's value is its text, and the one selected child holds it too; while the box
// has the focus, that child has it, so an arrow key that changes the value moves the focus to
// the new value's child, which is how the change is heard.
TEST_F(PageTest, DropDownListsSayTheirValueAndItsChange) {
    Start();
    ShowConfiguration();
    using namespace config_tab;
    for (int id : {IDC_NETWORK_MODE, IDC_CHANNEL, IDC_KEY_LENGTH, IDC_KEY_INDEX}) {
        SCOPED_TRACE(id);
        QAccessibleInterface* box = AccessibleOf(Page(), id);
        const std::string shown = Selected(id);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(box->role(), QAccessible::ComboBox);
        EXPECT_EQ(box->text(QAccessible::Value).toStdString(), shown);
        QAccessibleTextInterface* text = box->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), shown);
        EXPECT_EQ(ChildrenWhere(box, test::Selected), std::vector<std::string>{shown});
    }

    platform::testing::PressKey(Page(), IDC_NETWORK_MODE, VK_UP);
    const std::string mode = Selected(IDC_NETWORK_MODE);
    ASSERT_EQ(mode, "802.11 Ad-Hoc (Computer-to-Computer)");
    EXPECT_EQ(ChildrenWhere(AccessibleOf(Page(), IDC_NETWORK_MODE), Focused),
              std::vector<std::string>{mode});
}

TEST_F(PageTest, TheSecurityChoicesAreRadioButtons) {
    Start();
    ShowConfiguration();
    using namespace config_tab;
    for (int id : {IDC_CREATE_WITH_PASSPHRASE, IDC_MANUAL_ENTRY, IDC_WPA_PSK}) {
        SCOPED_TRACE(id);
        QAccessibleInterface* radio = AccessibleOf(Page(), id);
        EXPECT_EQ(radio->role(), QAccessible::RadioButton);
        EXPECT_TRUE(radio->state().checkable);
        EXPECT_EQ(radio->state().checked != 0, Checked(id));
    }
    EXPECT_EQ(AccessibleOf(Page(), IDC_WPA_PSK)->text(QAccessible::Name).toStdString(), "WPA-PSK");
    EXPECT_EQ(AccessibleOf(Page(), IDC_ENABLE_ENCRYPTION)->role(), QAccessible::CheckBox);
}

// The window is a dialog by its title; the page a panel named by its tab.
TEST_F(PageTest, TheWindowIsADialogAndThePageAPanelNamedByItsTab) {
    Start();
    ShowConfiguration();
    QAccessibleInterface* window =
        QAccessible::queryAccessibleInterface(platform::testing::WidgetOf(*dialog));
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), dialog->GetWindowText());
    QAccessibleInterface* page =
        QAccessible::queryAccessibleInterface(platform::testing::WidgetOf(Page()));
    EXPECT_EQ(page->role(), QAccessible::Pane);
    EXPECT_EQ(page->text(QAccessible::Name).toStdString(), "Configuration");
}

// The control has the window's focus: the keyboard's while the window is active.
bool HasFocus(const CWnd& dialog, int id) {
    QWidget* control = ControlWidget(dialog, id);
    QWidget* focus = control->window()->focusWidget();
    return focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

// Ctrl+Tab turns the page and goes into it, wherever the focus was; a page without a control
// to stop at leaves it on the tab strip, which says the page.
TEST_F(PageTest, TurningThePageByKeysTakesTheFocusIntoIt) {
    Start();
    platform::testing::FocusControl(*dialog, res::main_dlg::IDC_OK);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(g_currentPage, static_cast<CTabPage*>(&g_configurationTab));
    EXPECT_TRUE(HasFocus(g_configurationTab, config_tab::IDC_NETWORK_MODE));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(g_currentPage, static_cast<CTabPage*>(&g_profileTab));
    EXPECT_TRUE(HasFocus(g_profileTab, profile_tab::IDC_NAME));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(g_currentPage, static_cast<CTabPage*>(&g_statusTab));
    EXPECT_NE(qobject_cast<QTabBar*>(platform::testing::WidgetOf(*dialog)->focusWidget()), nullptr);
}

TEST_F(PageTest, TheWindowOpensWithTheFocusOnThePagesFirstControl) {
    Start();
    ShowConfiguration();
    platform::testing::FocusControl(*dialog, res::main_dlg::IDC_OK);
    dialog->ShowWindow(SW_HIDE);
    dialog->ShowWindow(SW_SHOW);
    EXPECT_TRUE(HasFocus(g_configurationTab, config_tab::IDC_NETWORK_MODE));
}

// A page the program turns to while the focus is in the page going away takes the focus.
TEST_F(PageTest, APageThatReplacesTheFocusedOneTakesTheFocus) {
    Start();
    ShowConfiguration();
    platform::testing::FocusControl(Page(), config_tab::IDC_NETWORK_MODE);
    g_pMainDlg->SelectTab(kProfileTab);
    EXPECT_TRUE(HasFocus(g_profileTab, profile_tab::IDC_NAME));
}

// The Profile page's status line after Save, and the survey's when it has finished, are
// told with their labels once the change is done: of the survey's two, while the window
// handles nothing, the last.
TEST_F(PageTest, StatusLinesTellTheirChangesWithTheirLabels) {
    Start();
    platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kProfileTab);
    platform::testing::TypeText(g_profileTab, profile_tab::IDC_NAME, "Office");
    QCoreApplication::processEvents();
    platform::testing::AnnouncementRecorder saved;
    platform::testing::Click(g_profileTab, profile_tab::IDC_SAVE);
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.Announced(),
              std::vector<std::string>{"Status: Press \"Activate\" to apply profile setting."});

    platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kSiteSurveyTab);
    QCoreApplication::processEvents();
    platform::testing::AnnouncementRecorder surveyed;
    platform::testing::Click(g_siteSurveyTab, survey_tab::IDC_RESCAN);
    QCoreApplication::processEvents();
    EXPECT_EQ(surveyed.Announced(), std::vector<std::string>{"Status Finished"});
}

// What a reader of the page hears, in order: the names of the parts shown, line by line.
std::vector<std::string> ReadingOf(const CWnd& page) {
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(platform::testing::WidgetOf(page));
    std::vector<std::string> read;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        const std::string name = child->text(QAccessible::Name).toStdString();
        if (!child->state().invisible && !name.empty())
            read.push_back(name);
    }
    return read;
}

// Each starts with its label; the values change with the link.
void ExpectReadAs(const std::vector<std::string>& read, const std::vector<std::string>& labels) {
    ASSERT_EQ(read.size(), labels.size()) << ::testing::PrintToString(read);
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(read[i].substr(0, labels[i].size()), labels[i]) << read[i];
}

// Each value with its label (a label over two lines as one), line by line as the page shows
// them, the labels not read again on their own; the graphs by their summary.
TEST_F(PageTest, StatusAndStatisticsReadEachValueWithItsLabelInPageOrder) {
    Start();
    WlanSim_AdvanceMs(1500);
    Tick(1);
    g_statusTab.TakeReading();
    ExpectReadAs(ReadingOf(g_statusTab),
                 {"Connected To: HomeNet", "Network Mode: Infrastructure", "Channel: 6",
                  "Transmit Rate: ", "Encryption: ", "Data Transmitted: ", "Data Received: ",
                  "Signal Strength:", "Link Quality:"});

    platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kStatisticsTab);
    platform::testing::GrabWindow(g_statisticsTab);
    ExpectReadAs(
        ReadingOf(g_statisticsTab),
        {"Transmit/Receive Performance", "Current ", "Current ", "Transmit/Receive Statistics",
         "Transmit Kbits: ", "Transmit Packets: ", "Receive Kbits: ", "Receive Packets: "});
}

}  // namespace
}  // namespace test
