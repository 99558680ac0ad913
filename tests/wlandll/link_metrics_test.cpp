/*
 * Checks the figures reported for a link: signal and quality, byte and packet counters, and the
 * transmit rate. The fixture loads a strong and a faint network and opens the adapter, and Join
 * selects one and waits for the link. Time then moves only through Advance, so the tests can
 * sample a changing value at known intervals.
 */
#include <cstdint>
#include <set>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

// The counter start lies 7296 below 2^32, so the receive counter wraps within the first second of
// traffic from the network Fast.
constexpr char kNetworks[] = R"(
[Adapter]
CounterStart=4294960000
[Network-1]
SSID=Fast
BSSID=02-00-00-00-00-01
Channel=6
Signal=80
Traffic=1000
[Network-2]
SSID=Faint
BSSID=02-00-00-00-00-02
Channel=1
Signal=12
Traffic=100
)";

class LinkMetricsTest : public WlanSimTest {
protected:
    LinkMetricsTest() {
        Load(kNetworks);
        Open();
    }

    // Returns void because ASSERT_EQ cannot be used in a function that returns a value.
    static void Join(const char* ssid) {
        Apply({.ssid = ssid});
        Settle();
        ASSERT_EQ(ReadLink().state, 1);
    }
};

TEST_F(LinkMetricsTest, SignalAndQualityWanderAroundTheMean) {
    Join("Fast");
    std::set<int> signals;
    long long sum = 0;
    constexpr int kSamples = 600;
    // 600 samples taken 100 ms apart cover one simulated minute. Each must lie within 6 of the
    // configured 80.
    for (int i = 0; i < kSamples; ++i) {
        int signal = -1;
        int quality = -1;
        API_GetStatusSignalInfo(&signal, &quality);
        EXPECT_GE(signal, 74);
        EXPECT_LE(signal, 86);
        EXPECT_GT(quality, 0);
        EXPECT_LE(quality, 100);
        signals.insert(signal);
        sum += signal;
        Advance(100);
    }
    // Several different values rule out a constant signal, and the mean rules out one that drifts
    // to one side.
    EXPECT_GE(signals.size(), 5u);
    EXPECT_NEAR(static_cast<double>(sum) / kSamples, 80.0, 2.0);
}

TEST_F(LinkMetricsTest, NoSignalWithoutALink) {
    Apply({.ssid = "Nowhere"});
    Settle();
    int signal = -1;
    int quality = -1;
    API_GetStatusSignalInfo(&signal, &quality);
    EXPECT_EQ(signal, 0);
    EXPECT_EQ(quality, 0);
}

TEST_F(LinkMetricsTest, ByteCountersGrowWhileAssociatedAndWrap) {
    constexpr uint32_t kStart = 4294960000u;
    // Nothing has been joined yet, so both byte counters still hold their configured start.
    const auto scanning = ReadCounters();
    EXPECT_EQ(scanning[WLANDLL_STAT_RX_BYTES], kStart);
    EXPECT_EQ(scanning[WLANDLL_STAT_TX_BYTES], kStart);

    Join("Fast");
    const auto before = ReadCounters();
    Advance(1000);
    const auto after = ReadCounters();

    // 1000 kbit/s received is 125000 bytes a second, give or take a quarter.
    const uint32_t rx = after[WLANDLL_STAT_RX_BYTES] - before[WLANDLL_STAT_RX_BYTES];
    // Unsigned subtraction works modulo 2^32, so the difference is right across a wrap: going from
    // 4294960000 to 1000 gives 8296.
    EXPECT_GE(rx, 93750u);
    EXPECT_LE(rx, 156250u);
    const uint32_t tx = after[WLANDLL_STAT_TX_BYTES] - before[WLANDLL_STAT_TX_BYTES];
    EXPECT_GT(tx, 0u);
    EXPECT_LT(tx, rx);
    EXPECT_LT(after[WLANDLL_STAT_RX_BYTES], kStart) << "the receive counter wrapped";
    EXPECT_GT(after[WLANDLL_STAT_RX_PACKETS], before[WLANDLL_STAT_RX_PACKETS]);
    EXPECT_GT(after[WLANDLL_STAT_TX_PACKETS], before[WLANDLL_STAT_TX_PACKETS]);

    API_SetSSID("Nowhere");
    // Read straight after the SSID change and again five seconds later: the whole set must be
    // equal, so the link has to drop at once.
    const auto dropped = ReadCounters();
    Advance(5000);
    EXPECT_EQ(ReadCounters(), dropped);
}

TEST_F(LinkMetricsTest, ReplugRestartsTheCounters) {
    Join("Fast");
    Advance(3000);
    WlanSim_SetPresent(0);
    WlanSim_SetPresent(1);
    // The replug leaves the old session stale, so it must be stopped before the adapter can be
    // opened afresh.
    API_Stop();
    Open();
    EXPECT_EQ(ReadCounters()[WLANDLL_STAT_RX_BYTES], 4294960000u);
    // The configured start applies to the byte counters; packets count from zero.
    EXPECT_EQ(ReadCounters()[WLANDLL_STAT_RX_PACKETS], 0u);
}

struct RateCase {
    const char* name;
    const char* ssid;
    int automatic;
    int fixedIndex;
    int ieeeMode;
    int minIndex;
    int maxIndex;
};

// The automatic rows carry a fixedIndex outside their expected range, which shows that it is
// ignored in that mode. Fixed rows expect exactly their index, even on the faint network.
const RateCase kRateCases[] = {
    {"AutomaticOnStrongSignal", "Fast", 1, 0, 0, 3, 3},
    {"AutomaticOnFaintSignal", "Faint", 1, 3, 0, 0, 1},
    {"Fixed2Mbps", "Fast", 0, 1, 0, 1, 1},
    {"Fixed5_5Mbps", "Faint", 0, 2, 0, 2, 2},
    {"LegacyModeCapsAt2Mbps", "Fast", 1, 3, 1, 1, 1},
};

class TxRateTest : public LinkMetricsTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(TxRateTest, FollowsConfigurationAndSignal) {
    const RateCase& c = GetParam();
    Join(c.ssid);
    ASSERT_EQ(API_SetTxRate(c.automatic, c.fixedIndex), 1);
    ASSERT_EQ(API_SetIEEEMode(c.ieeeMode), 1);
    // Reads for five simulated seconds, so the range must hold while the signal wanders.
    for (int i = 0; i < 20; ++i) {
        int halfMbps = -1;
        int index = -1;
        API_GetTxRate(&halfMbps, &index);
        EXPECT_GE(index, c.minIndex);
        EXPECT_LE(index, c.maxIndex);
        // Rates are in units of half a megabit per second, which lets 5.5 Mbps be the whole number
        // 11.
        const int expectedHalfMbps[] = {2, 4, 11, 22};
        EXPECT_EQ(halfMbps, expectedHalfMbps[index]);
        Advance(250);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TxRateTest, ::testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wlansim_test
