// The Status page over the link states the simulated adapter goes through, and its tables.
#include <QLabel>
#include <QTableWidget>
#include <QTextDocument>

#include <cstdio>
#include <map>
#include <vector>

#include "monitor_page_fixture.h"
#include "pages/site_survey_tab.h"
#include "pages/status_tab.h"
#include "platform/testing_qt.h"

namespace test {
namespace {

using namespace res::status_tab;
using platform::testing::FireTimer;

// Tests here either let the simulated adapter produce a link through Open, Join and Settle, or
// write the global link status themselves and call Refresh.
class StatusPage : public MonitorPageTest {
protected:
    // Makes the page take over the current global link status and statistics, so values planted by
    // a test reach the screen as they are.
    void Refresh() { g_statusTab.TakeReading(); }
    // Timer 2 of the page updates the channel field. FireTimer must report success, so the helper
    // also demands that the timer is running.
    void ShowChannel() { ASSERT_TRUE(FireTimer(g_statusTab, 2)); }
    std::string Text(int id) { return TextOf(g_statusTab, id); }
    // The control's rectangle comes in screen coordinates and is converted to those of the page,
    // which makes it comparable with the template's.
    CRect ValueRect() {
        CRect rect;
        g_statusTab.GetDlgItem(IDC_CONNECTED_TO)->GetWindowRect(rect);
        g_statusTab.ScreenToClient(rect);
        return rect;
    }
    CRect TemplateValueRect() {
        // The numbers are dialog units: left 79, top 51, 144 wide and 10 high. MapDialogRect turns
        // them into pixels for the page's font.
        CRect rect(79, 51, 79 + 144, 51 + 10);
        g_statusTab.MapDialogRect(rect);
        return rect;
    }
    // Writes the state and the name into the global status without involving the adapter. snprintf
    // cuts a name that is too long and still terminates it.
    void SetLink(int state, const char* ssid) {
        g_linkStatus.linkState = state;
        std::snprintf(g_linkStatus.ssid, sizeof g_linkStatus.ssid, "%s", ssid);
    }
};

TEST_F(StatusPage, AnAssociationIsShownAndItsChannelReadOnce) {
    Open();
    Tick(1);
    StartJournal();
    Tick(1);
    // Counts the channel reads of an ordinary poll during scanning. The poll that finds the link
    // is then measured against this, so the test does not depend on the number itself.
    const int readsWhileScanning = Count("API_GetChannel()");
    StartJournal();
    sleeps.clear();
    Settle();  // the reading that finds the link shows it
    ASSERT_EQ(g_linkStatus.linkState, kLinkInfrastructure);
    EXPECT_EQ(Count("API_GetChannel()"), readsWhileScanning + 1)
        << "one re-read when the link comes up";
    // The re-read is preceded by exactly one pause of 100 ms.
    EXPECT_EQ(sleeps, std::vector<DWORD>{100});
    EXPECT_EQ(g_linkStatus.connectChannel, 6);
    // The channel found goes into both the working and the saved settings, so the two do not
    // differ because of it.
    EXPECT_EQ(g_workingSettings.channel, 6);
    EXPECT_EQ(g_savedSettings.channel, 6);

    EXPECT_EQ(Text(IDC_CONNECTED_TO), "HomeNet : 02-0A-2B-3C-4D-05");
    EXPECT_EQ(Text(IDC_NETWORK_MODE), "Infrastructure");
    EXPECT_EQ(Text(IDC_TX_RATE), "11 Mbps");
    EXPECT_EQ(Text(IDC_ENCRYPTION), "Disable");
    EXPECT_EQ(Text(IDC_DATA_TX), std::to_string(g_statistics.txPackets));
    EXPECT_TRUE(g_statusTab.m_signalMeter.m_bShowPercent);
    EXPECT_FALSE(g_statusTab.m_signalMeter.m_bShowAdHoc);
    EXPECT_EQ(g_statusTab.m_signalMeter.m_nPos, g_linkStatus.signalStrength);
    EXPECT_EQ(g_statusTab.m_linkQualityMeter.m_nPos, g_linkStatus.linkQuality);
    // Guards the two meter checks above: with a strength of 0, a meter that was never set would
    // pass as well.
    EXPECT_GT(g_linkStatus.signalStrength, 60);
    EXPECT_EQ(Text(IDC_CHANNEL), "6") << "the refresh that notes the channel shows it";

    StartJournal();
    Tick(1);
    // Counts what the poll alone reads, so the two refreshes after it must add nothing.
    const int byThePoll = Count("API_GetChannel()");
    Refresh();
    Refresh();
    EXPECT_EQ(Count("API_GetChannel()"), byThePoll) << "no re-read while the link stays";
}

// The reading that brings a new link notes its channel and shows it: never 0, nor the channel
// of the link before.
TEST_F(StatusPage, ANewLinkShowsItsOwnChannel) {
    Open();
    struct Case {
        const char* name;
        const char* ssid;
        int encryption;
        const char* channel;
    };
    // Both cases run in the same dialog. When Office is joined the field still holds the 6 of
    // HomeNet, so an 11 can only come from a new read.
    for (const Case& c : {Case{"the first link", "HomeNet", kEncryptionOff, "6"},
                          Case{"a link after another", "Office", kWep, "11"}}) {
        SCOPED_TRACE(c.name);
        Join(c.ssid, [&](ProfileRecord& r) {
            r.encryptionMode = c.encryption;
            r.keyLength = 64;
            r.wepKeys64[0] = "0123456789";
        });
        ASSERT_EQ(std::string(g_linkStatus.ssid), c.ssid);
        EXPECT_EQ(Text(IDC_CHANNEL), c.channel);
        // A second refresh must keep the channel, not only the one that brought the link.
        Refresh();
        EXPECT_EQ(Text(IDC_CHANNEL), c.channel);
    }
}

// An ad hoc cell differs from an access point: two refreshes read the channel twice, there is no
// pause before a read, and both meters show the ad hoc state at position 0 instead of a
// percentage.
TEST_F(StatusPage, AnAdHocCellShowsAdHocAndReadsTheChannelAtEveryRefresh) {
    Open();
    Join("Cell", [](ProfileRecord& r) { r.networkMode = kAdHoc; });
    ASSERT_EQ(g_linkStatus.linkState, kLinkAdHoc);
    StartJournal();
    sleeps.clear();
    Refresh();
    Refresh();
    EXPECT_EQ(Count("API_GetChannel()"), 2);
    EXPECT_TRUE(sleeps.empty()) << "no pause for an ad hoc cell";
    EXPECT_EQ(Text(IDC_CONNECTED_TO), "Cell : 02-00-00-00-00-04");
    EXPECT_EQ(Text(IDC_NETWORK_MODE), "802.11 Ad-Hoc");
    for (CLevelMeterCtrl* meter : {&g_statusTab.m_signalMeter, &g_statusTab.m_linkQualityMeter}) {
        EXPECT_TRUE(meter->m_bShowAdHoc);
        EXPECT_FALSE(meter->m_bShowPercent);
        EXPECT_EQ(meter->m_nPos, 0);
    }
    ShowChannel();
    EXPECT_EQ(Text(IDC_CHANNEL), "9");
}

TEST_F(StatusPage, ARefusalForMissingEncryptionIsRememberedWhileScanning) {
    Open();
    struct Case {
        const char* ssid;
        int encryption;
        const char* shown;
    };
    const char* hint = "Enable Encryption to join this BSS/IBSS";
    // The first two networks need security that the profile leaves off, so the hint appears.
    // HomeNet is open and gets WEP, so encryption is not missing there and the text stays at
    // Scanning.
    for (const Case& c : {Case{"Office", kEncryptionOff, hint},     // needs WEP: status 2
                          Case{"Secure", kEncryptionOff, hint},     // needs WPA-PSK: status 4
                          Case{"HomeNet", kWep, "Scanning..."}}) {  // status 5
        SCOPED_TRACE(c.ssid);
        // Each case replaces the environment further down, so the full set of networks has to be
        // loaded again first.
        WlanSim_LoadConfigText(kPageEnvironment.c_str());
        Join(c.ssid, [&](ProfileRecord& r) {
            r.encryptionMode = c.encryption;
            r.wepKeys64[0] = "0123456789";
        });
        ASSERT_EQ(g_linkStatus.linkState, kLinkRefused);
        Refresh();
        EXPECT_EQ(Text(IDC_CONNECTED_TO), c.shown);
        EXPECT_FALSE(g_statusTab.m_signalMeter.m_bShowPercent);
        EXPECT_EQ(g_statusTab.m_signalMeter.m_nPos, 0);

        // The network goes out of range: the adapter scans, the message stays.
        WlanSim_LoadConfigText("[Adapter]\nPresent=1\n[Network-9]\nSSID=Far\nChannel=1\n");
        // Only a network with another name remains, so the state changes from refused to scanning.
        // The page must still show the text chosen at the refusal.
        Settle();
        ASSERT_EQ(g_linkStatus.linkState, kLinkScanning);
        Refresh();
        EXPECT_EQ(Text(IDC_CONNECTED_TO), c.shown);
    }
}

// The remembered refusal lasts only until a link comes up. After a refused Office and then a link
// to HomeNet, scanning shows its own text again.
TEST_F(StatusPage, ScanningFollowsALinkAgain) {
    Open();
    Join("Office", [](ProfileRecord& r) { r.encryptionMode = kEncryptionOff; });
    Refresh();
    ASSERT_EQ(Text(IDC_CONNECTED_TO), "Enable Encryption to join this BSS/IBSS");
    SetLink(kLinkInfrastructure, "HomeNet");
    Refresh();
    SetLink(kLinkScanning, "");
    Refresh();
    EXPECT_EQ(Text(IDC_CONNECTED_TO), "Scanning...");
}

TEST_F(StatusPage, WithTheAdapterUnpluggedNothingChanges) {
    Open();
    Settle();
    Refresh();
    WlanSim_SetPresent(0);
    // This tick notices the missing adapter, clears the ready flag and hides the window.
    Tick(1);
    ASSERT_EQ(g_adapterReady, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());

    dialog->ShowWindow(SW_SHOW);  // only a test can: the value fields as the page had them
    const int ids[] = {IDC_CONNECTED_TO, IDC_NETWORK_MODE, IDC_CHANNEL, IDC_TX_RATE,
                       IDC_ENCRYPTION,   IDC_DATA_TX,      IDC_DATA_RX};
    std::vector<std::string> before;
    for (int id : ids)
        before.push_back(Text(id));
    const int position = g_statusTab.m_signalMeter.m_nPos;
    // Each planted value would change a field if the page used it: state and name the connection
    // line, mode 0 the network mode, and 999 the packet count.
    SetLink(kLinkAdHoc, "Elsewhere");
    g_linkStatus.networkMode = 0;
    g_statistics.txPackets = 999;
    Refresh();
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(Text(ids[i]), before[i]) << ids[i];
    EXPECT_EQ(g_statusTab.m_signalMeter.m_nPos, position);
}

TEST_F(StatusPage, ALongSsidTakesTwoLinesGrowingUpAndDown) {
    Open();
    g_awaitingLink = false;
    const CRect oneLine = TemplateValueRect();
    CRect twoLines = oneLine;
    // The shift is in pixels, after the conversion from dialog units: 8 up and 2 down, so the
    // control gains 10 pixels of height in all.
    twoLines.top -= 8;
    twoLines.bottom += 2;

    // Ten characters are the longest name that still fits on one line; the eleven of the next name
    // bring the second line.
    SetLink(kLinkInfrastructure, "TenLetters");
    Refresh();
    EXPECT_EQ(ValueRect(), oneLine);
    EXPECT_EQ(Text(IDC_CONNECTED_TO).find('\n'), std::string::npos);

    SetLink(kLinkInfrastructure, "ElevenChars");
    Refresh();
    EXPECT_EQ(ValueRect(), twoLines);
    // The break comes after the separator, so the name stays on the first line and the BSSID moves
    // to the second.
    EXPECT_NE(Text(IDC_CONNECTED_TO).find(" : \n"), std::string::npos);

    SetLink(kLinkScanning, "");  // scanning and refused leave the control where it is
    Refresh();
    EXPECT_EQ(ValueRect(), twoLines);
}

TEST_F(StatusPage, AStateOutsideTheTableStillRefreshesTheValues) {
    Open();
    g_awaitingLink = false;
    SetLink(kLinkInfrastructure, "HomeNet");
    Refresh();
    const std::string connected = Text(IDC_CONNECTED_TO);
    // State 7 has no entry among the link states. The connection line therefore keeps its old
    // text, while rate, encryption and packet counts still follow the new values.
    SetLink(7, "Other");
    g_linkStatus.txRateIndex = 1;
    g_linkStatus.privacyMode = 3;
    g_linkStatus.keyLength = 64;
    g_statistics.rxPackets = 0xFFFFFFFFu;
    Refresh();
    EXPECT_EQ(Text(IDC_CONNECTED_TO), connected);
    // The unknown state does not count as a link, so the page waits for one again.
    EXPECT_TRUE(g_awaitingLink);
    EXPECT_EQ(Text(IDC_TX_RATE), "2 Mbps");
    EXPECT_EQ(Text(IDC_ENCRYPTION), "WPA");
    // Like the counters of the Statistics page, this one is written as a signed number, so
    // 0xFFFFFFFF appears as -1.
    EXPECT_EQ(Text(IDC_DATA_RX), "-1");
}

TEST_F(StatusPage, TimersRunOnlyWhileThePageCanBeSeen) {
    Open();
    // The page and the main dialog each run a timer with the number 2, so both have to be checked.
    // TimerInterval gives an empty result for a timer that is not running.
    EXPECT_EQ(platform::testing::TimerInterval(g_statusTab, 2), 100u);
    EXPECT_EQ(platform::testing::TimerInterval(*dialog, 2), 100u);
    dialog->ShowWindow(SW_HIDE);
    EXPECT_FALSE(platform::testing::TimerInterval(g_statusTab, 2));
    EXPECT_FALSE(platform::testing::TimerInterval(*dialog, 2));

    // Shown again, the page is up to date at once.
    Settle();
    // Started while the window is still hidden, so the channel read found below was caused by
    // showing it.
    StartJournal();
    dialog->ShowWindow(SW_SHOW);
    EXPECT_EQ(TextOf(g_statusTab, IDC_CONNECTED_TO), "HomeNet : 02-0A-2B-3C-4D-05");
    EXPECT_TRUE(Journalled("API_GetChannel()")) << "the channel is read as the window shows";
    EXPECT_EQ(TextOf(g_statusTab, IDC_CHANNEL), "6");
}

// The page does not refresh while the window is hidden; a link lost and found again meanwhile,
// on another channel, still shows its own channel when the window comes back.
TEST_F(StatusPage, ALinkFoundAgainWhileHiddenShowsItsNewChannel) {
    Open();
    Settle();
    Refresh();
    ASSERT_EQ(Text(IDC_CHANNEL), "6");
    dialog->ShowWindow(SW_HIDE);
    // The first environment has no network at all, which ends the link; the second brings HomeNet
    // back with the same name and BSSID but on channel 11. Only the channel tells the new link
    // from the old one.
    for (const char* environment :
         {"[Adapter]\nPresent=1\n",
          "[Adapter]\nPresent=1\n[Network-1]\nSSID=HomeNet\nBSSID=02-0A-2B-3C-4D-05\n"
          "Channel=11\nSignal=80\n"}) {
        WlanSim_LoadConfigText(environment);
        Settle();
    }
    ASSERT_EQ(g_linkStatus.linkState, kLinkInfrastructure);
    dialog->ShowWindow(SW_SHOW);
    EXPECT_EQ(Text(IDC_CHANNEL), "11");
    // The new channel must reach the working settings too, not just the field on the page.
    EXPECT_EQ(g_workingSettings.channel, 11);
}

// The channel timers wake the program ten times a second; they run only while the field shows
// the live channel, and whatever starts showing it reads the channel at once.
TEST_F(StatusPage, TheChannelTimersRunOnlyWhileTheLiveChannelIsShown) {
    using platform::testing::TimerInterval;
    // Gives the page's timer first and the main dialog's second, so one comparison covers both.
    auto running = [&] {
        return std::pair{TimerInterval(g_statusTab, 2).has_value(),
                         TimerInterval(*dialog, 2).has_value()};
    };
    Open();
    ASSERT_NE(g_linkStatus.linkState, kLinkInfrastructure);
    EXPECT_EQ(running(), std::pair(true, true)) << "scanning: the channel hops";

    Settle();
    EXPECT_EQ(running(), std::pair(false, false)) << "both end at the reading that notes a link";
    EXPECT_EQ(Text(IDC_CHANNEL), "6");
    StartJournal();
    Tick(1);
    // The reads of one poll while the link is up. The poll that sees the loss is expected to make
    // exactly one more.
    const int readsOfAPoll = Count("API_GetChannel()");

    // The network goes out of range: the poll that sees it reads the channel at once.
    WlanSim_LoadConfigText("[Adapter]\nPresent=1\n");
    // Gives the simulated adapter time to lose the network before the next poll asks for its
    // state.
    WlanSim_AdvanceMs(1500);
    StartJournal();
    Tick(1);
    ASSERT_EQ(g_linkStatus.linkState, kLinkScanning);
    EXPECT_EQ(Count("API_GetChannel()"), readsOfAPoll + 1);
    EXPECT_EQ(running(), std::pair(true, true));
    EXPECT_EQ(Text(IDC_CHANNEL), std::to_string(g_linkStatus.channel));

    // An apply shows the live channel again until the new link is noted, read as the page
    // comes back.
    WlanSim_LoadConfigText(kPageEnvironment.c_str());
    // Joins again and waits until both timers have stopped, so that finding them running
    // afterwards can only be the effect of the apply.
    Join("HomeNet", [](ProfileRecord&) {});
    Refresh();
    Tick(1);
    ASSERT_EQ(running(), std::pair(false, false));
    g_workingSettings.ssid = "Office";
    g_workingSettings.encryptionMode = kWep;
    g_workingSettings.keyLength = 64;
    g_workingSettings.wepKeys64[0] = "0123456789";
    StartJournal();
    // The settings were changed directly, so this is the moment they are applied. The channel must
    // be read at once, without waiting for the first timer tick.
    dialog->ApplyWorkingSettings();
    EXPECT_EQ(running(), std::pair(true, true));
    EXPECT_TRUE(Journalled("API_GetChannel()"));
}

TEST_F(StatusPage, EveryTextComesFromTheLanguageFile) {
    SettingsAfterFirstRun();
    test::WriteFile("MultiLanguage.tmp",
                    "[Status Tab]\r\nChannel:=Kanal:\r\nInfrastructure=Infrastruktur\r\n"
                    "Scanning...=Suche...\r\n");
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    // Mode 1 is planted so that the field has a translated word to show; the link itself is still
    // scanning.
    g_linkStatus.networkMode = 1;
    Refresh();
    EXPECT_EQ(Text(IDC_CHANNEL_LABEL), "Kanal:");
    EXPECT_EQ(Text(IDC_NETWORK_MODE), "Infrastruktur");
    EXPECT_EQ(Text(IDC_CONNECTED_TO), "Suche...");
    // This label has no line in the language file and must keep its English text.
    EXPECT_EQ(Text(IDC_SIGNAL_LABEL), "Signal Strength:");
}

// The page refreshes twice a second while values wander: what a refresh changes reaches the
// screen in one paint, each changed meter once, not a paint per meter as it is moved.
TEST_F(StatusPage, ARefreshPaintsItsChangesTogether) {
    struct Case {
        const char* name;
        int signalStep, qualityStep, packetStep;
    };
    Open();
    Settle();
    QWidget* signal = platform::testing::WidgetOf(g_statusTab.m_signalMeter);
    QWidget* quality = platform::testing::WidgetOf(g_statusTab.m_linkQualityMeter);
    QWidget* packets = platform::testing::ControlWidget(g_statusTab, IDC_DATA_TX);
    // Each case moves a different set of values, so a meter that repaints without a change of its
    // own is noticed. The last case changes nothing and must cause no paint at all.
    for (const Case& c : {Case{"both meters and a text", 3, -2, 5}, Case{"signal only", -4, 0, 0},
                          Case{"quality only", 0, 7, 0}, Case{"nothing", 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        Refresh();
        // Paints left over from the previous case are worked off here, before the counter starts.
        platform::testing::ProcessEvents();
        platform::testing::PaintCounter counter({signal, quality, packets});
        g_linkStatus.signalStrength += c.signalStep;
        g_linkStatus.linkQuality += c.qualityStep;
        g_statistics.txPackets += c.packetStep;
        Refresh();
        // The refresh may only mark areas as changed. A paint that has already happened at this
        // point would mean a meter drew itself while the others were still old.
        EXPECT_TRUE(counter.paints.empty()) << "painted before the refresh ended";
        platform::testing::ProcessEvents();
        // Once the events are processed, a changed widget has been painted exactly once and an
        // unchanged one not at all.
        EXPECT_EQ(counter.paints[signal], c.signalStep != 0 ? 1 : 0);
        EXPECT_EQ(counter.paints[quality], c.qualityStep != 0 ? 1 : 0);
        EXPECT_EQ(counter.paints[packets], c.packetStep != 0 ? 1 : 0);
    }
}

// SSIDs come from the air: one that looks like markup is shown as the characters it holds on
// the page, in the survey list and in the tray icon's tip.
struct MarkupCase {
    const char* name;
    const char* ssid;
};
void PrintTo(const MarkupCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkupSsid : public MonitorPageTest, public ::testing::WithParamInterface<MarkupCase> {
protected:
    MarkupSsid() {
        std::string environment = kPageEnvironment;
        // SSID=HomeNet is 12 characters long, and only that piece is exchanged. If the environment
        // no longer held this text, find would give npos and replace would throw, so the test
        // could not go on with the wrong name.
        environment.replace(environment.find("SSID=HomeNet"), 12,
                            std::string("SSID=") + GetParam().ssid);
        WlanSim_LoadConfigText(environment.c_str());
    }
};

// What a Qt label or tooltip that guesses the format shows of `text`.
std::string AsShown(const QString& text, Qt::TextFormat format = Qt::AutoText) {
    // Text that is declared plain, or that Qt would not take for rich text, is shown as it stands.
    // Otherwise it is rendered as HTML, and <i>x</i> comes back as x, which differs from the SSID
    // and fails the test.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text.toStdString();
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().toStdString();
}

TEST_P(MarkupSsid, IsShownLiterally) {
    const std::string ssid = GetParam().ssid;
    Open();
    for (int i = 0; i < 3; ++i)
        Settle();
    ASSERT_EQ(g_linkStatus.linkState, kLinkInfrastructure);
    g_statusTab.TakeReading();
    auto* label =
        qobject_cast<QLabel*>(platform::testing::ControlWidget(g_statusTab, IDC_CONNECTED_TO));
    ASSERT_NE(label, nullptr);
    // The BSSID follows the name in this label, so only the first part, as long as the SSID, is
    // compared.
    EXPECT_EQ(AsShown(label->text(), label->textFormat()).substr(0, ssid.size()), ssid);

    const auto icons = platform::testing::TrayIcons();
    ASSERT_FALSE(icons.empty());
    // No format is passed for the tip, so it is judged as text whose format is guessed, the way a
    // tooltip treats it.
    EXPECT_EQ(AsShown(QString::fromStdString(icons[0].shownTip)),
              "VORLANX KX4036E Connect to " + ssid);

    platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kSiteSurveyTab);
    auto* list = qobject_cast<QTableWidget*>(
        platform::testing::ControlWidget(g_siteSurveyTab, res::survey_tab::IDC_NETWORK_LIST));
    ASSERT_NE(list, nullptr);
    // The row is searched for because the test does not fix the order of the listed networks.
    bool listed = false;
    for (int row = 0; row < list->rowCount(); ++row) {
        QTableWidgetItem* cell = list->item(row, 0);
        listed = listed || (cell != nullptr && cell->text().toStdString() == ssid);
    }
    EXPECT_TRUE(listed);
    // Qt's standard delegate draws item text as plain text. A delegate of another class could
    // render markup, so the exact class name is demanded.
    EXPECT_EQ(list->itemDelegate()->metaObject()->className(), std::string("QStyledItemDelegate"))
        << "cells are drawn as plain text";
}

INSTANTIATE_TEST_SUITE_P(Ssids, MarkupSsid,
                         ::testing::Values(MarkupCase{"Heading", "<h1 style=color:red>EVIL</h1>"},
                                           MarkupCase{"Italic", "<i>x</i>"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the tables ---------------------------------------------------------------------------------

TEST(StatusTables, ValuesToTheirTexts) {
    // In these cases only 0 means ad hoc; 1 and even -4 give infrastructure.
    EXPECT_STREQ(NetworkModeKey(0), "802.11 Ad-Hoc");
    EXPECT_STREQ(NetworkModeKey(1), "Infrastructure");
    EXPECT_STREQ(NetworkModeKey(-4), "Infrastructure");
    // An index of -1 falls back to the highest rate, the same text as index 3.
    for (auto [index, key] :
         {std::pair{0, "1 Mbps"}, std::pair{1, "2 Mbps"}, std::pair{2, "5.5 Mbps"},
          std::pair{3, "11 Mbps"}, std::pair{-1, "11 Mbps"}})
        EXPECT_STREQ(TxRateKey(index), key) << index;
    struct Encryption {
        int privacy, keyLength;
        const char* key;
    };
    // Privacy 0 means disabled whatever the key length is, while 2 and 3 mean WPA. For 1 the key
    // length decides, and a length of 256 has no text, so the result is null. The value 5 is
    // treated like WEP and also goes by the key length.
    for (const Encryption& e :
         {Encryption{0, 64, "Disable"}, Encryption{1, 64, "64-bit WEP"},
          Encryption{1, 128, "128-bit WEP"}, Encryption{1, 256, nullptr}, Encryption{2, 0, "WPA"},
          Encryption{3, 64, "WPA"}, Encryption{5, 128, "128-bit WEP"}}) {
        SCOPED_TRACE(::testing::Message() << e.privacy << "/" << e.keyLength);
        // The null result is compared as a pointer, and the other results are compared as strings.
        if (e.key == nullptr)
            EXPECT_EQ(EncryptionKey(e.privacy, e.keyLength), nullptr);
        else
            EXPECT_STREQ(EncryptionKey(e.privacy, e.keyLength), e.key);
    }
}

TEST(StatusTables, MetersPerLinkState) {
    // Neither scanning nor a refusal has values to show, so all three flags are off. The ASSERT
    // comes first because the result is dereferenced after it.
    for (int state : {kLinkScanning, kLinkRefused}) {
        ASSERT_TRUE(MetersForLinkState(state));
        EXPECT_FALSE(MetersForLinkState(state)->percent);
        EXPECT_FALSE(MetersForLinkState(state)->adHoc);
        EXPECT_FALSE(MetersForLinkState(state)->linkPositions);
    }
    // Only an infrastructure link lets the meters follow strength and quality. An ad hoc cell has
    // meters of its own kind, without positions from the link.
    EXPECT_TRUE(MetersForLinkState(kLinkInfrastructure)->percent &&
                MetersForLinkState(kLinkInfrastructure)->linkPositions);
    EXPECT_TRUE(MetersForLinkState(kLinkAdHoc)->adHoc &&
                !MetersForLinkState(kLinkAdHoc)->linkPositions);
    // States just outside the table, on either side, give no result, and a caller has to check for
    // that before using it.
    EXPECT_FALSE(MetersForLinkState(4));
    EXPECT_FALSE(MetersForLinkState(-1));
}

TEST(StatusTables, ConnectedToWritesTheBssidInUpperCaseHex) {
    const std::uint8_t bssid[6] = {0x02, 0x0A, 0xB0, 0x00, 0xFF, 0x0A};
    struct Case {
        const char* ssid;
        const char* text;
        bool twoLines;
    };
    // An empty name still gets the separator and the BSSID. The limit for one line is ten
    // characters, and at eleven the break is inserted before the BSSID. The bytes 02, 0A and 00
    // show that each one is padded to two digits.
    for (const Case& c : {Case{"", " : 02-0A-B0-00-FF-0A", false},
                          Case{"TenLetters", "TenLetters : 02-0A-B0-00-FF-0A", false},
                          Case{"ElevenChars", "ElevenChars : \n02-0A-B0-00-FF-0A", true}}) {
        const ConnectedToText text = FormatConnectedTo(c.ssid, bssid);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.twoLines, c.twoLines);
    }
}

}  // namespace
}  // namespace test
