/*
 * Drives the Site Survey page against a simulated adapter whose networks come from a text built by
 * Environment. A test loads that text, starts the dialog, opens the survey tab and then clicks,
 * presses keys or rescans. Results are read back from the list, the global working settings,
 * stored profile 0 and the journal of adapter calls. Journal checks depend on StartJournal being
 * called after the setup, since the setup can make adapter calls of its own. Parameterised suites
 * repeat the Connect path for secured networks and for unusual SSID bytes, and the last tests
 * check the sorting and text functions with no page at all.
 */
#include "pages/site_survey_tab.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

#include "page_fixture.h"
#include "platform/controls.h"

namespace {

using namespace platform::testing;
using namespace res::survey_tab;

// The defaults describe an open infrastructure network, so {"Alpha", 1} is a complete entry. The
// tables fill it by position, so the order of the fields matters.
struct Net {
    std::string ssid;  // bytes
    int channel;
    std::string mode = "Infrastructure";
    std::string privacy = "None";
    std::string key = "";
};

// Every SSID byte escaped, so no byte of it means anything to the environment file.
std::string Environment(const std::vector<Net>& nets, const std::string& adapter = "") {
    // The adapter text goes in raw, inside the [Adapter] section. It must end with a line break,
    // because the first network's header follows it directly.
    std::ostringstream s;
    s << "[Adapter]\nPresent=1\n" << adapter;
    for (size_t i = 0; i < nets.size(); ++i) {
        char bssid[32];
        // The last byte is the position plus one, so the third network gets 02-0A-00-00-00-03 and
        // no two networks of a short list share a BSSID.
        std::snprintf(bssid, sizeof bssid, "02-0A-00-00-00-%02X", unsigned(i + 1));
        s << "[Network-" << i + 1 << "]\nSSID=";
        // Unsigned bytes keep the hex to two digits: 0xE9 gives \xE9, where a negative char would
        // be widened to FFFFFFE9. The letter A becomes \x41, and a NUL becomes \x00, so it cannot
        // end the text when that is passed on through c_str().
        for (unsigned char c : nets[i].ssid) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s << hex;
        }
        s << "\nBSSID=" << bssid << "\nChannel=" << nets[i].channel
          << "\nSignal=70\nMode=" << nets[i].mode << "\nPrivacy=" << nets[i].privacy
          << "\nKey=" << nets[i].key << "\n";
    }
    return s.str();
}

// A text as the simulated adapter's journal writes it.
std::string JournalText(const std::string& bytes) {
    // Backslash and quote get a backslash in front, printable ASCII stays as it is, and each other
    // byte becomes \xHH. The six characters C:\x41 therefore come out as C:\\x41, distinct from an
    // escaped byte. This is not the form the survey list shows, which the ReadableSsid test
    // covers.
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// In infrastructure mode the ad hoc Cell is left out, so Alpha is row 0 and Beta is row 1. Tests
// that click by row number rely on this order.
const std::vector<Net> kThreeNetworks = {
    {"Alpha", 1}, {"Cell", 6, "Ad-Hoc"}, {"Beta", 11, "Infrastructure", "WEP", "0123456789"}};

// Adds to the page fixture the start in a given network mode, access to the survey page's
// controls, and a switch from simulated to real time.
class SurveyPage : public test::PageTest {
protected:
    void StartIn(const std::vector<Net>& nets, int networkMode = kInfrastructure,
                 const std::string& adapter = "") {
        // The networks are loaded before the dialog starts, and the first visit to the survey tab
        // then lists them without a rescan.
        WlanSim_LoadConfigText(Environment(nets, adapter).c_str());
        Start([&](ProfileRecord& r) { r.networkMode = networkMode; });
    }
    void ShowSurvey() {
        ClickTab(*dialog, res::main_dlg::IDC_TAB, kSiteSurveyTab);
        // A failed ASSERT returns from this helper, which is why it is void. The window handle is
        // checked because the accessors below look up controls inside that window.
        ASSERT_NE(g_siteSurveyTab.GetSafeHwnd(), nullptr);
    }
    CWnd& Page() { return g_siteSurveyTab; }
    // The control is looked up at each call instead of being kept, so the accessor stays valid
    // after the page is left and shown again.
    CListCtrl& List() { return static_cast<CListCtrl&>(*Page().GetDlgItem(IDC_NETWORK_LIST)); }
    CProgressCtrl& Bar() { return static_cast<CProgressCtrl&>(*Page().GetDlgItem(IDC_PROGRESS)); }
    std::string StatusLine() { return Page().GetDlgItem(IDC_STATUS)->GetWindowText(); }
    bool ConnectEnabled() { return Page().GetDlgItem(IDC_CONNECT)->IsWindowEnabled() != FALSE; }
    // Collects column 0 from top to bottom, so a comparison with the result checks the order of
    // the rows as well as their names.
    std::vector<std::string> ListedSsids() {
        std::vector<std::string> ssids;
        for (int i = 0; i < List().GetItemCount(); ++i)
            ssids.push_back(List().GetItemText(i, 0));
        return ssids;
    }
    // Surveys take their real time from here on; the progress loop really sleeps, noting
    // where the bar stood at each step.
    void RealTime(const std::vector<Net>& nets, int scanMs) {
        // Called after the page is up, so only the surveys that follow last scanMs of real time.
        // The networks given here replace the ones loaded by StartIn.
        WlanSim_SetManualClock(0);
        WlanSim_LoadConfigText(
            Environment(nets, "ScanMs=" + std::to_string(scanMs) + "\n").c_str());
        SetSleepHook([this](DWORD ms) {
            // The position is noted before the pause, so the last element is where the bar stood
            // as the final pause began. Without a page window there is no bar to ask, and the step
            // is only slept.
            if (g_siteSurveyTab.GetSafeHwnd() != nullptr)
                barSteps.push_back(Bar().GetPos());
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }
    // One entry for each sleep that found the page's window open, oldest first.
    std::vector<int> barSteps;
};

// The list is filtered by the mode in the working settings. With no row chosen Connect stays
// disabled, and the status line stays empty until a survey is run from the page.
TEST_F(SurveyPage, ListsOnlyTheNetworksOfTheWorkingMode) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    EXPECT_EQ(ListedSsids(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(ConnectEnabled());
    EXPECT_EQ(StatusLine(), "");

    // Changing the setting does not by itself refill the list here; leaving the tab and coming
    // back does.
    g_workingSettings.networkMode = kAdHoc;
    ShowConfiguration();
    ShowSurvey();
    EXPECT_EQ(ListedSsids(), (std::vector<std::string>{"Cell"}));
    EXPECT_EQ(List().GetItemText(0, 5), "Ad-Hoc");
}

// Plants one survey entry by hand so that each column can be checked against known raw values,
// among them a signal of 0 and BSSID bytes that need a leading zero.
TEST_F(SurveyPage, CellsShowTheEntryAsItIs) {
    StartIn(kThreeNetworks);
    SurveyEntry e{};
    e.bssType = 1;
    // Exactly 32 bytes are copied, the longest SSID 802.11 allows, and no terminator comes with
    // them. The length is given separately in ssidLength.
    std::memcpy(e.ssid, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    e.ssidLength = 32;
    const std::uint8_t bssid[6] = {0x0A, 0x1B, 0x00, 0xFF, 0x0A, 0x5C};
    std::memcpy(e.bssid, bssid, 6);
    e.signal = 0;
    e.channel = 3;
    e.wepEnabled = 1;
    // Planted after the start and before the page is shown, since showing the page is what fills
    // the list. A count of 1 keeps entries behind slot 0 from being listed.
    g_surveyEntries[0] = e;
    g_surveyResults.count = 1;
    ShowSurvey();
    ASSERT_EQ(List().GetItemCount(), 1);
    const std::vector<std::string> expected = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
                                               "0A-1B-00-FF-0A-5C",
                                               "3",
                                               "0%",
                                               "Yes",
                                               "Infrastructure"};
    // The columns in order are SSID, BSSID, channel, signal, WEP and network type. The single row
    // was asserted above, so row 0 exists.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(List().GetItemText(0, c), expected[size_t(c)]) << "column " << c;
}

// An open network needs no further input, so a single Connect goes all the way: profile 0 is
// written, the adapter gets the SSID and the Status page comes up.
TEST_F(SurveyPage, ConnectOnAnOpenNetworkSavesAndAppliesIt) {
    StartIn(kThreeNetworks);
    // Both values differ from what is expected afterwards, so the test shows that connecting
    // resets them: the power goes from 50 to automatic and the RTS threshold from 500 to 2432.
    g_workingSettings.transmitPower = kTxPower50;
    g_workingSettings.rtsThreshold = 500;
    ShowSurvey();
    StartJournal();
    ClickListItem(Page(), IDC_NETWORK_LIST, 0);
    EXPECT_TRUE(ConnectEnabled());
    Click(Page(), IDC_CONNECT);

    const ProfileRecord stored = Stored(0);
    EXPECT_EQ(stored.ssid, "Alpha");
    EXPECT_EQ(stored.channel, 1);
    EXPECT_EQ(stored.networkMode, kInfrastructure);
    EXPECT_EQ(stored.encryptionMode, kEncryptionOff);
    EXPECT_EQ(stored.transmitPower, kTxPowerAuto);
    EXPECT_EQ(stored.rtsThreshold, 2432);
    EXPECT_EQ(stored.fragmentationThreshold, 2432);
    EXPECT_EQ(stored.preamble, kPreambleAuto);
    EXPECT_EQ(stored.authenticationMode, kAuthAuto);
    EXPECT_EQ(stored.autoRate, 1);
    EXPECT_TRUE(Journalled("API_SetSSID(\"Alpha\")"));
    EXPECT_EQ(g_currentPage, static_cast<CTabPage*>(&g_statusTab));
    EXPECT_EQ(g_profileStatus, kProfileModified);
}

// A pasted passphrase the file cannot keep is what stops the Connect, and what is named.
TEST_F(SurveyPage, ConnectWithASecretTheFileCannotHoldNamesTheSecret) {
    StartIn(kThreeNetworks);
    // The two bytes \xC3\xA9 are an accented letter in UTF-8, and the blank after them ends the
    // hex escape. Alpha is open and needs no passphrase, yet the working record that holds this
    // one is what Connect would store.
    g_workingSettings.wpaPassphrase = "caf\xC3\xA9 au lait";
    const ProfileRecord working = g_workingSettings;
    const ProfileRecord before = Stored(0);
    ShowSurvey();
    StartJournal();
    ClickListItem(Page(), IDC_NETWORK_LIST, 0);
    Click(Page(), IDC_CONNECT);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CProfileStore::kMsgSecretNotStorable);
    // The refusal leaves nothing half done: not even the chosen SSID enters the working settings,
    // the stored profile keeps its content and the adapter hears nothing.
    EXPECT_EQ(g_workingSettings, working);
    EXPECT_EQ(Stored(0), before);
    EXPECT_TRUE(Journal().empty());
}

// Row 1 is Beta, which uses WEP. The double click takes its SSID and encryption mode into the
// working settings and opens the Configuration page, but neither stores nor applies anything.
TEST_F(SurveyPage, ConnectOnANetworkWithPrivacyAsksForTheKeyFirst) {
    StartIn(kThreeNetworks);
    const ProfileRecord before = Stored(0);
    ShowSurvey();
    StartJournal();
    DoubleClickListItem(Page(), IDC_NETWORK_LIST, 1);

    EXPECT_EQ(g_currentPage, static_cast<CTabPage*>(&g_configurationTab));
    EXPECT_EQ(g_workingSettings.ssid, "Beta");
    EXPECT_EQ(g_workingSettings.encryptionMode, kWep);
    // All four keys of both lengths must be empty. A key left from another network, or the one in
    // the simulated environment, would fail here.
    EXPECT_EQ(g_workingSettings.wepKeys64, (std::array<std::string, 4>{}));
    EXPECT_EQ(g_workingSettings.wepKeys128, (std::array<std::string, 4>{}));
    EXPECT_EQ(g_maskWepKey, 0);
    EXPECT_FALSE(Journalled("API_SetSSID(\"Beta\")"));
    EXPECT_EQ(Stored(0), before);
}

// The network's own security is chosen on the Configuration page, where its key is asked.
struct SecuredNetwork {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    const char* privacy;
    const char* listed;  // the WEP column
    int encryptionMode;
    int authenticationMode;
    // The control expected to be checked on the Configuration page; the other of the two choices
    // must then be unchecked.
    int checkedChoice;
};

class SurveySecurity : public SurveyPage, public ::testing::WithParamInterface<SecuredNetwork> {};

// The open Alpha takes row 0 so that the network under test is always row 1. Connect must
// preselect its security on the Configuration page and stop there, with nothing stored or sent.
TEST_P(SurveySecurity, ConnectSetsUpWhatTheNetworkUses) {
    const SecuredNetwork& row = GetParam();
    StartIn({{"Alpha", 1}, {"Locked", 11, "Infrastructure", row.privacy, "0123456789"}});
    // Planted so that the WPA-PSK row can show it being cleared. A passphrase carried over would
    // look as if it belonged to the new network.
    g_workingSettings.wpaPassphrase = "the previous network's";
    ShowSurvey();
    EXPECT_EQ(List().GetItemText(1, 4), row.listed);
    const ProfileRecord before = Stored(0);
    StartJournal();
    ClickListItem(Page(), IDC_NETWORK_LIST, 1);
    Click(Page(), IDC_CONNECT);

    EXPECT_EQ(g_currentPage, static_cast<CTabPage*>(&g_configurationTab));
    EXPECT_EQ(g_workingSettings.ssid, "Locked");
    EXPECT_EQ(g_workingSettings.encryptionMode, row.encryptionMode);
    EXPECT_EQ(g_workingSettings.authenticationMode, row.authenticationMode);
    // Both choices are checked, because one being set does not prove that the other was cleared.
    for (int choice : {res::config_tab::IDC_MANUAL_ENTRY, res::config_tab::IDC_WPA_PSK}) {
        const auto& button = static_cast<CButton&>(*g_configurationTab.GetDlgItem(choice));
        EXPECT_EQ(button.GetCheck(), choice == row.checkedChoice ? BST_CHECKED : BST_UNCHECKED)
            << "control " << choice;
    }
    if (row.encryptionMode == kTkip) {
        EXPECT_EQ(g_workingSettings.wpaPassphrase, "") << "no other network's passphrase";
    }
    EXPECT_FALSE(Journalled("API_SetSSID(\"Locked\")"));
    EXPECT_EQ(Stored(0), before);
}

// WEP is listed as Yes and keeps automatic authentication; WPA-PSK is listed as WPA and needs TKIP
// together with its own authentication mode.
const SecuredNetwork kSecured[] = {
    {"Wep", "WEP", "Yes", kWep, kAuthAuto, res::config_tab::IDC_MANUAL_ENTRY},
    {"WpaPsk", "WPA-PSK", "WPA", kTkip, kWpaPsk, res::config_tab::IDC_WPA_PSK},
};
INSTANTIATE_TEST_SUITE_P(Survey, SurveySecurity, ::testing::ValuesIn(kSecured),
                         [](const auto& info) { return std::string(info.param.name); });

// The keyboard alone: the first Down chooses the row the focus marks, a row chosen with the
// arrow keys enables Connect as a click does, and Enter is a double click on it.
TEST_F(SurveyPage, TheKeyboardChoosesAndConnectsAsTheMouseDoes) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    // The list starts with no row chosen, so the first Down lands on row 0 and not on row 1. The
    // second Down moves to 1 and Up returns to 0, with Connect still enabled.
    PressKey(Page(), IDC_NETWORK_LIST, VK_DOWN);
    EXPECT_EQ(List().GetSelectionMark(), 0);
    EXPECT_TRUE(ConnectEnabled());
    PressKey(Page(), IDC_NETWORK_LIST, VK_DOWN);
    EXPECT_EQ(List().GetSelectionMark(), 1);
    PressKey(Page(), IDC_NETWORK_LIST, VK_UP);
    EXPECT_EQ(List().GetSelectionMark(), 0);
    EXPECT_TRUE(ConnectEnabled());
    EXPECT_EQ(beeps.Count(), 0);

    StartJournal();
    // Row 0 is Alpha, an open network, so Enter runs the full connect and ends on the Status page.
    PressKey(Page(), IDC_NETWORK_LIST, VK_RETURN);
    EXPECT_EQ(Stored(0).ssid, "Alpha");
    EXPECT_TRUE(Journalled("API_SetSSID(\"Alpha\")"));
    EXPECT_EQ(g_currentPage, static_cast<CTabPage*>(&g_statusTab));
}

// Row -1 stands for a click beside the rows. Each attempt to act without a row must beep, change
// no setting and stay on the page.
TEST_F(SurveyPage, WithoutASelectionTheListBeeps) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    ClickListItem(Page(), IDC_NETWORK_LIST, -1);
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_FALSE(ConnectEnabled());
    const ProfileRecord working = g_workingSettings;
    DoubleClickListItem(Page(), IDC_NETWORK_LIST, -1);
    EXPECT_GE(beeps.Count(), 2);
    // The double click only has a lower bound for its beeps, so the count is taken again here to
    // measure Enter exactly.
    const int afterDoubleClick = beeps.Count();
    PressKey(Page(), IDC_NETWORK_LIST, VK_RETURN);  // Enter is a double click
    EXPECT_EQ(beeps.Count(), afterDoubleClick + 1);
    EXPECT_EQ(g_workingSettings, working);
    EXPECT_EQ(g_currentPage, static_cast<CTabPage*>(&g_siteSurveyTab));
}

TEST_F(SurveyPage, ColumnWidthsSurviveARevisit) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    // The widths run from 50 to 55, so two columns stored in each other's place would be noticed.
    for (int c = 0; c < 6; ++c)
        List().SetColumnWidth(c, 50 + c);
    // Focus enters the list and then leaves it for the Rescan button; after that the widths must
    // be in the settings, with the page still open.
    FocusControl(Page(), IDC_NETWORK_LIST);
    FocusControl(Page(), IDC_RESCAN);
    for (int c = 0; c < 6; ++c) {
        // The keys count from 1 and the columns from 0, so column 0 is stored under
        // SitesurveyTabListCtrl1.
        const std::string key = "SitesurveyTabListCtrl" + std::to_string(c + 1);
        EXPECT_EQ(settings::Read(settings::kCurrentSetting, key.c_str(), ""),
                  std::to_string(50 + c));
    }
    ShowConfiguration();
    // The widths held in memory are spoiled after the page is left. Widths of 50 to 55 on the next
    // visit can therefore only come from the settings.
    g_siteSurveyColumnWidths.fill(1);
    ShowSurvey();
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(List().GetColumnWidth(c), 50 + c);
}

// The list holds Alpha and Beta before the rescan, so an empty list afterwards shows that old rows
// are removed even when there is nothing to put in their place.
TEST_F(SurveyPage, ASurveyThatFindsNothingLeavesTheListEmpty) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    WlanSim_LoadConfigText(Environment({}).c_str());
    Click(Page(), IDC_RESCAN);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(StatusLine(), "Finished");
}

// The survey ends long before the bar would be full by itself, so the page must set it to 100 in
// one jump.
TEST_F(SurveyPage, AShortSurveyMakesTheBarJumpToFull) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    RealTime({{"Gamma", 3}, {"Delta", 9}}, 300);
    Click(Page(), IDC_RESCAN);

    // The checks read the last two positions, so the vector must hold at least that many.
    ASSERT_GE(barSteps.size(), 3u);
    EXPECT_EQ(barSteps.back(), 100);
    const int beforeJump = barSteps[barSteps.size() - 2];
    // The range is wide because a real sleep may last longer than asked, which leaves fewer steps
    // within the 300 ms.
    EXPECT_GE(beforeJump, 3);
    EXPECT_LE(beforeJump, 30);  // about 10 steps of 30 ms
    EXPECT_EQ(ListedSsids(), (std::vector<std::string>{"Gamma", "Delta"}));
    EXPECT_EQ(StatusLine(), "Finished");
}

// The survey outlasts the bar: the page waits for it, and the main dialog's timers, running,
// make no adapter call while the survey is under way.
TEST_F(SurveyPage, ALongSurveyIsWaitedForWithNoCallBesideIt) {
    StartIn(kThreeNetworks);
    ShowSurvey();
    // 3600 ms is longer than the bar's own run, so the page reaches a full bar with the survey
    // still going.
    RealTime({{"Slow", 5}}, 3600);
    RunningTimers running;
    // Started after the page is up and the networks are loaded, so that the exact comparison below
    // sees only what the rescan causes.
    StartJournal();
    const auto start = std::chrono::steady_clock::now();
    Click(Page(), IDC_RESCAN);
    const auto took = std::chrono::steady_clock::now() - start;

    // Click returns only after the survey has ended, so the time it took cannot be shorter than
    // the scan.
    EXPECT_GE(took, std::chrono::milliseconds(3600));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"API_SiteSurvey()"}));
    EXPECT_EQ(Bar().GetPos(), 100);
    EXPECT_EQ(ListedSsids(), (std::vector<std::string>{"Slow"}));
    // The timers were running all along: their calls come once the page is done.
    ProcessEvents(700);
    // Without this the journal check above would also pass if the timers had never run at all.
    EXPECT_GT(Journal().size(), 1u);
}

// ---- SSIDs from the air ----------------------------------------------------------------------

using namespace std::string_literals;

// One SSID with the text the list shows for it and, if Connect must refuse it, a piece of the
// warning.
struct HostileSsid {
    const char* name;
    // A std::string and not a C string, because some rows hold NUL bytes that must be counted as
    // part of the name.
    std::string bytes;
    std::string shown;
    const char* refusal;  // a part of the warning, or null when the network is joined
};

constexpr const char* kLineBreak = "line break";

const HostileSsid kHostile[] = {
    {"Utf8", "Caf\xC3\xA9 \xE2\x98\x95", "Caf\xC3\xA9 \xE2\x98\x95", nullptr},
    {"Latin1", "caf\xE9", "caf\\xE9", nullptr},
    {"ByteFF", "\xFF\xFE net", "\\xFF\\xFE net", nullptr},
    {"Quoted", "\"quoted\"", "\"quoted\"", nullptr},
    {"OneQuote", "'single", "'single", nullptr},
    {"BlanksAtTheEnds", "  padded  ", "  padded  ", nullptr},
    {"Section", "[Profile-1]", "[Profile-1]", nullptr},
    {"IniSyntax", "a=b;c", "a=b;c", nullptr},
    {"Comment", ";not a comment", ";not a comment", nullptr},
    {"Backslash", "C:\\x41", "C:\\x41", nullptr},
    {"Tab", "a\tb", "a\\u+0009b", nullptr},
    {"Escape", "\x1B[31mred", "\\u+001B[31mred", nullptr},
    {"DirectionOverride",
     "abc\xE2\x80\xAE"
     "def",
     "abc\\u+202Edef", nullptr},
    {"PrivateUse", "\xEE\xBE\x80\xEE\xBF\xBF", "\xEE\xBE\x80\xEE\xBF\xBF", nullptr},
    {"Unterminated32", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
     nullptr},
    {"LineFeed", "two\nlines", "two\\u+000Alines", kLineBreak},
    {"CarriageReturn", "a\rb", "a\\u+000Db", kLineBreak},
    // Hidden access points are reported with no name or with NUL bytes in its place; a name
    // cut at a NUL would be another network's, or the any-network setting.
    {"NulFirst", "\0abc"s, "\\u+0000abc", "zero byte"},
    {"NulInside", "ab\0c"s, "ab\\u+0000c", "zero byte"},
    {"Hidden", std::string(7, '\0'), "(hidden network)", "does not broadcast"},
    {"HiddenEmpty", "", "(hidden network)", "does not broadcast"},
};

// Every entry of the settings file, by section and key.
std::map<std::pair<std::string, std::string>, std::string> Entries() {
    // Section names keep their brackets, and a line is split at its first equals sign, so a value
    // such as a=b;c stays whole. Lines that are neither section nor entry are skipped, and the
    // later of two equal keys wins. An SSID that spilled out of its own line would show up as a
    // changed or additional entry.
    std::map<std::pair<std::string, std::string>, std::string> entries;
    std::istringstream in(test::ReadFile(settings::kSettingsFile));
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[')
            section = line;
        else if (size_t eq = line.find('='); eq != std::string::npos)
            entries[{section, line.substr(0, eq)}] = line.substr(eq + 1);
    }
    return entries;
}

class HostileSsids : public SurveyPage, public ::testing::WithParamInterface<HostileSsid> {};

// Each name goes through the survey worker, the list, Connect, the settings file, the
// Configuration page and a restart. It must arrive unchanged at every stage, or be refused before
// the first change.
TEST_P(HostileSsids, ReachTheAdapterAndTheFileWholeOrAreRefused) {
    const HostileSsid& row = GetParam();
    // The row is recognised by its name, so renaming it in the table would silently drop the
    // adapter setting.
    const std::string adapter =
        std::string(row.name) == "Unterminated32" ? "UnterminatedSsid=1\n" : "";
    StartIn({{"Plain", 2}, {row.bytes, 4}}, kInfrastructure, adapter);
    ShowSurvey();
    Click(Page(), IDC_RESCAN);  // through the survey worker
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetItemText(1, 0), row.shown);

    // Taken before Connect: a refusal must leave the whole file equal to this, and a success may
    // differ from it only in the entries removed further down.
    auto before = Entries();
    const ProfileRecord working = g_workingSettings;
    StartJournal();
    ClickListItem(Page(), IDC_NETWORK_LIST, 1);
    Click(Page(), IDC_CONNECT);
    const std::string sent = "API_SetSSID(\"" + JournalText(row.bytes) + "\")";

    // The refused rows end here: one box that contains the expected words, no adapter call, and
    // the same settings in memory and in the file.
    if (row.refusal != nullptr) {
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find(row.refusal), std::string::npos)
            << boxes.Shown()[0].text;
        EXPECT_EQ(g_workingSettings, working);
        EXPECT_EQ(g_profileStatus, kProfileInForce);
        EXPECT_TRUE(Journal().empty());
        EXPECT_EQ(Entries(), before);
        return;
    }
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(Journalled(sent));
    EXPECT_EQ(Stored(0).ssid, row.bytes);

    // The Configuration page holds it byte for byte, and picking it there applies it again.
    ShowConfiguration();
    // The field holds the raw bytes and not the readable form from the list, since its text is
    // what gets applied.
    EXPECT_EQ(g_configurationTab.GetDlgItem(res::config_tab::IDC_SSID)->GetWindowText(), row.bytes);
    // A new journal, so the send from the first Connect cannot satisfy the check after Apply.
    StartJournal();
    ChooseComboEntry(g_configurationTab, res::config_tab::IDC_SSID, 2);
    EXPECT_EQ(g_workingSettings.ssid, row.bytes);
    Apply();
    EXPECT_TRUE(Journalled(sent)) << ::testing::PrintToString(Journal());
    EXPECT_EQ(Stored(0).ssid, row.bytes);

    Click(*dialog, res::main_dlg::IDC_OK);  // makes profile 0 the one in force
    auto after = Entries();
    // Profile 0 and the Current Profile entry are expected to change, so they are taken out of
    // both maps. Whatever is left, such as the other sections, must be equal.
    for (auto* entries : {&before, &after}) {
        std::erase_if(*entries, [](const auto& e) {
            return e.first.first == "[Profile-0]" || e.first.second == "Current Profile";
        });
    }
    EXPECT_EQ(after, before);

    // A restart gives the adapter the same bytes.
    dialog->DestroyWindow();
    // Started between the old dialog and the new one, so the send found below belongs to the start
    // itself and comes from the stored profile.
    StartJournal();
    CreateDialog();
    EXPECT_EQ(g_workingSettings.ssid, row.bytes);
    EXPECT_TRUE(Journalled(sent));
}

INSTANTIATE_TEST_SUITE_P(Survey, HostileSsids, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// Type 1 goes to the infrastructure list and type 0 to the ad hoc list, each in survey order. Of
// the four filled entries only the first three are counted, so D must not appear.
TEST(SurveySplit, SortsTheCountedEntriesByKindInSurveyOrder) {
    std::array<SurveyEntry, kSurveyCapacity> entries{};
    const std::pair<int, const char*> found[] = {{1, "A"}, {0, "B"}, {1, "C"}, {0, "D"}};
    for (size_t i = 0; i < std::size(found); ++i) {
        entries[i].bssType = std::uint8_t(found[i].first);
        std::snprintf(entries[i].ssid, sizeof entries[i].ssid, "%s", found[i].second);
    }
    auto ssids = [](const std::vector<SurveyEntry>& networks) {
        std::vector<std::string> names;
        for (const SurveyEntry& e : networks)
            names.push_back(e.ssid);
        return names;
    };
    const SurveyResults three = survey::Split(entries, 3);
    EXPECT_EQ(three.count, 3);
    EXPECT_EQ(ssids(three.adHoc), std::vector<std::string>{"B"});
    EXPECT_EQ(ssids(three.infrastructure), (std::vector<std::string>{"A", "C"}));

    // A negative count gives two empty lists instead of being used as a limit.
    const SurveyResults none = survey::Split(entries, -1);
    EXPECT_TRUE(none.adHoc.empty() && none.infrastructure.empty());
    // The count is one more than the table holds. The unfilled entries are all zero and so count
    // as ad hoc; only A and C are not, which leaves the capacity minus 2.
    EXPECT_EQ(survey::Split(entries, kSurveyCapacity + 1).adHoc.size(), size_t(kSurveyCapacity - 2))
        << "no further than the table";
}

TEST(ReadableSsid, MarksWhatCannotBeShownAsIs) {
    // The array has 33 zeroed bytes and 32 are filled, so the last one remains as the terminator.
    char ssid[33] = {};
    std::memset(ssid, 'x', 32);
    EXPECT_EQ(survey::ReadableSsid(ssid), std::string(32, 'x'));
    EXPECT_EQ(survey::ReadableSsid("\xC3"), "\\xC3");                    // cut sequence
    // Each byte of a bad sequence is escaped separately. C0 AF would decode to a slash written in
    // two bytes, and ED A0 80 to U+D800; UTF-8 allows neither.
    EXPECT_EQ(survey::ReadableSsid("\xC0\xAF"), "\\xC0\\xAF");           // overlong
    EXPECT_EQ(survey::ReadableSsid("\xED\xA0\x80"), "\\xED\\xA0\\x80");  // surrogate
    // C2 85 is valid and decodes to U+0085, a control character, so the code point is named and
    // not its bytes. The four-byte sequence after it is valid and printable and stays as it is.
    EXPECT_EQ(survey::ReadableSsid("\xC2\x85"), "\\u+0085");             // next line
    EXPECT_EQ(survey::ReadableSsid("\xF0\x9F\x93\xB6"), "\xF0\x9F\x93\xB6");
}

}  // namespace
