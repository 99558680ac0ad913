// The Statistics page: what a poll's byte counts become, samples taken without the page's
// window, and the packet texts on the page's timer.
#include "pages/statistics_tab.h"
#include "monitor_page_fixture.h"

namespace test {
namespace {

using namespace res::stats_tab;
using platform::testing::GrabWindow;

// A byte count between two polls with the kilobits shown as text and the value handed to the
// histogram.
struct DeltaCase {
    const char* name;
    std::uint32_t bytes;
    std::int32_t kilobits;
    double sample;
};
// GoogleTest finds this through the namespace of the type and prints the case name in place of a
// dump of the struct's bytes.
void PrintTo(const DeltaCase& c, std::ostream* os) {
    *os << c.name;
}

class ByteDelta : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(ByteDelta, GivesKilobitsAndASample) {
    const TrafficSample s = TrafficSampleOf(GetParam().bytes);
    EXPECT_EQ(s.kilobits, GetParam().kilobits);
    // Exact comparison of doubles is fine here, because the samples are whole numbers small enough
    // to be represented exactly.
    EXPECT_EQ(s.sample, GetParam().sample);
}

// The kilobits are bytes times 8, divided by 1000. The sample is the same bit count, first reduced
// to its remainder by 10 million and then capped at 6 million: 800,000 bytes make 6,400,000 bits
// and are capped, while 1,300,000 bytes make 10,400,000 bits and leave 400,000. In the wrapped
// case the product is 4,294,967,288, which leaves 4,967,288.
INSTANTIATE_TEST_SUITE_P(
    Poll, ByteDelta,
    ::testing::Values(DeltaCase{"Nothing", 0, 0, 0},
                      DeltaCase{"OneMegabit", 125'000, 1000, 1'000'000},
                      DeltaCase{"CappedAtSixMillion", 800'000, 6400, 6'000'000},
                      DeltaCase{"RemainderOfTenMillion", 1'300'000, 10400, 400'000},
                      // A counter that went backwards: the product wraps at 2^32.
                      DeltaCase{"Wrapped", 0xFFFFFFFFu, 4'294'967, 4'967'288}),
    [](const auto& info) { return std::string(info.param.name); });

class StatisticsPage : public MonitorPageTest {};

TEST_F(StatisticsPage, AddTrafficSampleFeedsTextsAndHistograms) {
    // The two directions get different counts, so transmit and receive swapped anywhere on the way
    // would be noticed.
    g_statisticsTab.AddTrafficSample(125'000, 1'300'000);
    EXPECT_EQ(g_statisticsTab.m_strTxKbits, "1000");
    EXPECT_EQ(g_statisticsTab.m_strRxKbits, "10400");
    EXPECT_EQ(g_statisticsTab.m_histTx.Sample(g_statisticsTab.m_histTx.Newest()), 1'000'000);
    EXPECT_EQ(g_statisticsTab.m_histRx.Sample(g_statisticsTab.m_histRx.Newest()), 400'000);
}

// The Status page stays in front while the samples arrive, so the histogram can only show them if
// they were kept without the Statistics page being visible.
TEST_F(StatisticsPage, SamplesTakenWhileAnotherPageShowsAppearWhenItOpens) {
    Open();
    for (int i = 0; i < 6; ++i) {
        Settle();
        ASSERT_EQ(g_currentPage, &g_statusTab);
    }
    const CHistogramCtrl& rx = g_statisticsTab.m_histRx;
    ASSERT_GT(rx.Sample(rx.Newest()), 10'000) << "traffic flows on the link";

    dialog->SelectTab(kStatisticsTab);
    const platform::testing::Image shot = GrabWindow(g_statisticsTab.m_histRx);
    CRect client;
    g_statisticsTab.m_histRx.GetClientRect(client);
    // The point lies 50 pixels in from the right edge and 3 up from the bottom. Green there and
    // black at the top of the same column show a bar that is neither missing nor full.
    const int x = client.Width() - 47 - 3, bottom = client.Height() - 3;
    EXPECT_EQ(shot.At(x, bottom), RGB(0, 255, 0)) << "the newest receive column";
    EXPECT_EQ(shot.At(x, 2), RGB(0, 0, 0)) << "and not a full one";
    EXPECT_EQ(TextOf(g_statisticsTab, IDC_RX_KBITS), g_statisticsTab.m_strRxKbits);
    EXPECT_EQ(TextOf(g_statisticsTab, IDC_PERFORMANCE_GROUP), "Transmit/Receive Performance");
    EXPECT_EQ(TextOf(g_statisticsTab, IDC_TX_PACKETS_LABEL), "Packets:");
}

// Ten minutes with the window hidden: the adapter is read off the window thread, which hears
// of it only when the tray would change. Opening the window then shows every sample a window
// open all along would have drawn: the traffic of each 500 ms, in order.
TEST_F(StatisticsPage, TenHiddenMinutesLeaveEverySampleOfTheirTraffic) {
    SettingsAfterFirstRun();
    CreateDialog();
    Join("HomeNet", [](ProfileRecord&) {});
    ASSERT_FALSE(dialog->IsWindowVisible());
    std::uint32_t counters[WLANDLL_STATISTICS_COUNT] = {};
    // Asks the adapter directly, bypassing the page, and returns the transmit and receive byte
    // counters as a pair.
    const auto read = [&counters] {
        EXPECT_EQ(API_GetStatistics(counters), 1);
        return std::pair(counters[WLANDLL_STAT_TX_BYTES], counters[WLANDLL_STAT_RX_BYTES]);
    };
    auto last = read();
    std::vector<std::pair<double, double>> expected;
    // 1200 steps of 500 ms make the ten minutes. In each step the test reads the counters after
    // the clock has moved and before the tick, and keeps the sample it expects. The subtraction is
    // unsigned, so it stays right if a counter wraps.
    for (int tick = 0; tick < 1200; ++tick) {
        WlanSim_AdvanceMs(500);
        const auto now = read();
        expected.emplace_back(TrafficSampleOf(now.first - last.first).sample,
                              TrafficSampleOf(now.second - last.second).sample);
        last = now;
        Tick();
    }
    // Without traffic both sides would be zero and the comparison below would prove nothing.
    ASSERT_GT(expected.back().second, 0) << "traffic flows on the link";

    dialog->ShowWindow(SW_SHOW);
    const CHistogramCtrl& tx = g_statisticsTab.m_histTx;
    const CHistogramCtrl& rx = g_statisticsTab.m_histRx;
    // The histogram holds a limited number of samples, so only the most recent ones can be
    // compared, up to one less than its slots.
    const int kept = std::min<int>(int(expected.size()), tx.SampleCount() - 1);
    for (int back = 0; back < kept; ++back) {
        // The samples lie in a ring. Adding the count before the remainder keeps the index from
        // going negative: with 100 slots, the newest at 2 and 5 steps back, the result is 97.
        const int at = (tx.Newest() - back + tx.SampleCount()) % tx.SampleCount();
        const auto& want = expected[expected.size() - 1 - size_t(back)];
        ASSERT_EQ(std::pair(tx.Sample(at), rx.Sample(at)), want) << back << " samples back";
    }
}

TEST_F(StatisticsPage, WithTheAdapterAbsentAReadingOnlyFollowsTheFaceColour) {
    Open();
    dialog->SelectTab(kStatisticsTab);
    g_statistics.txPackets = 10;
    // The packet count is written as a signed 32-bit number, so 0x80000000 appears as -2147483648.
    g_statistics.rxPackets = 0x80000000u;
    g_statisticsTab.TakeReading();
    EXPECT_EQ(TextOf(g_statisticsTab, IDC_TX_PACKETS), "10");
    EXPECT_EQ(TextOf(g_statisticsTab, IDC_RX_PACKETS), "-2147483648");

    // With the adapter marked absent the next reading must leave the packet text at 10 although
    // the counter now says 20.
    g_adapterReady = 0;
    g_statistics.txPackets = 20;
    platform::testing::SystemColor face(COLOR_BTNFACE, RGB(45, 45, 48));
    platform::testing::SystemColor shadow(COLOR_BTNSHADOW, RGB(90, 90, 96));
    g_statisticsTab.TakeReading();
    EXPECT_EQ(TextOf(g_statisticsTab, IDC_TX_PACKETS), "10");
    // The colours are taken over even without an adapter: the label background follows the button
    // face and the label text follows the button shadow.
    for (CHistogramCtrl* histogram : {&g_statisticsTab.m_histTx, &g_statisticsTab.m_histRx}) {
        EXPECT_EQ(histogram->m_clrLabelBack, RGB(45, 45, 48));
        EXPECT_EQ(histogram->m_clrLabelText, RGB(90, 90, 96));
    }
    // The flag is a global shared with other tests, so it is set back before this one ends.
    g_adapterReady = 1;
}

// The histograms' two text lines come from the page's section of the language file.
struct HistogramTextCase {
    const char* name;
    const char* languageFile;
    const char* peak;
    const char* current;
};
void PrintTo(const HistogramTextCase& c, std::ostream* os) {
    *os << c.name;
}

class HistogramTexts : public MonitorPageTest,
                       public ::testing::WithParamInterface<HistogramTextCase> {};

TEST_P(HistogramTexts, FollowTheLanguageFile) {
    SettingsAfterFirstRun();
    // Written before the dialog is created, so the translation is in place when the page builds
    // its texts.
    test::WriteFile("MultiLanguage.tmp", GetParam().languageFile);
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    dialog->SelectTab(kStatisticsTab);
    // The first sample sets the peak of 1000 and the second makes the current value 0, so the two
    // lines cannot be mistaken for each other.
    g_statisticsTab.AddTrafficSample(125'000, 0);
    g_statisticsTab.AddTrafficSample(0, 0);
    GrabWindow(g_statisticsTab.m_histTx);
    EXPECT_EQ(g_statisticsTab.m_histTx.PeakText(), GetParam().peak);
    EXPECT_EQ(g_statisticsTab.m_histTx.CurrentText(), GetParam().current);
}

// An empty language file leaves the built-in English words. In the German case only the words
// change; the leading blank, the equals sign and the numbers are not taken from the file.
INSTANTIATE_TEST_SUITE_P(
    Languages, HistogramTexts,
    ::testing::Values(HistogramTextCase{"English", "", " Max. = 1000 Kbps/sec",
                                        " Current = 0 Kbps/sec"},
                      HistogramTextCase{"German",
                                        "[Statistics Tab]\r\nMax.=Max.\r\nCurrent=Aktuell\r\n"
                                        "Kbps/sec=kBit/s\r\n",
                                        " Max. = 1000 kBit/s", " Aktuell = 0 kBit/s"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
