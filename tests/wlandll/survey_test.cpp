/*
 * Checks what API_SiteSurvey writes, returns and leaves alone when the simulator holds a known set
 * of networks. A test loads an ini text, opens the adapter and surveys into a buffer of
 * WLANDLL_SURVEY_CAPACITY entries; a guarded variant of that buffer shows how far the library
 * wrote. The last two tests leave the manual clock, so that a scan takes real time while another
 * thread polls or stops the adapter.
 */
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

// Sections count from 1, and 1 + i % 11 keeps the channels within 1 to 11: network 10 gets channel
// 11 and network 11 starts over at channel 1.
std::string ManyNetworks(int count) {
    std::string ini;
    for (int i = 1; i <= count; ++i) {
        ini += "[Network-" + std::to_string(i) + "]\nSSID=Net-" + std::to_string(i) +
               "\nChannel=" + std::to_string(1 + i % 11) + "\nSignal=50\n";
    }
    return ini;
}

// A survey buffer with guard entries behind the 64 the caller owns.
struct GuardedBuffer {
    static constexpr int kGuard = 4;
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY + kGuard];

    GuardedBuffer() { std::memset(entries, 0xA5, sizeof entries); }

    // Entries from `first` on that the library did not touch.
    bool UntouchedFrom(int first) const {
        // Raw bytes are compared, so one changed byte in any field from `first` on is enough to
        // fail. With `first` at 2 the range spans 66 entries, with 64 only the 4 guards.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&entries[first]);
        const size_t size = sizeof(WlanSurveyEntry) * (WLANDLL_SURVEY_CAPACITY + kGuard - first);
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i] != 0xA5) {
                return false;
            }
        }
        return true;
    }
};

class SurveyTest : public WlanSimTest {};

TEST_F(SurveyTest, ReportsVisibleNetworksInEnvironmentOrder) {
    Load(R"(
[Network-2]
SSID=Second
BSSID=02-00-00-00-00-02
Channel=11
Signal=40
Mode=Ad-Hoc
Privacy=WPA-PSK
Key=passphrase
[Network-1]
SSID=First
BSSID=02-00-00-00-00-0A
Channel=1
Signal=75
Privacy=WEP
Key=A7E3C5B9D2
[Network-3]
SSID=TooFar
Channel=6
Signal=0
[Network-4]
SSID=OutsidePlan
Channel=14
Signal=50
)");
    Open();
    GuardedBuffer buffer;
    // Two of four: the network with signal 0 and the one on channel 14 are left out. The order
    // follows the section numbers, not the place in the text, where Network-2 stands first.
    ASSERT_EQ(API_SiteSurvey(buffer.entries), 2);
    EXPECT_TRUE(buffer.UntouchedFrom(2));

    const WlanSurveyEntry& first = buffer.entries[0];
    EXPECT_EQ(first.bssType, 1);
    EXPECT_STREQ(first.ssid, "First");
    // The address contains zero bytes, so it is compared over its fixed length and not as a
    // string.
    EXPECT_EQ(std::memcmp(first.bssid, "\x02\0\0\0\0\x0A", 6), 0);
    EXPECT_NEAR(first.signal, 75, 6);
    EXPECT_EQ(first.channel, 1);
    EXPECT_EQ(first.wepEnabled, 1);
    EXPECT_EQ(first.security, WLANDLL_SECURITY_WEP);

    const WlanSurveyEntry& second = buffer.entries[1];
    EXPECT_EQ(second.bssType, 0);
    EXPECT_STREQ(second.ssid, "Second");
    EXPECT_EQ(second.channel, 11);
    EXPECT_EQ(second.wepEnabled, 1);
    EXPECT_EQ(second.security, WLANDLL_SECURITY_WPA_PSK);
}

struct CountCase {
    const char* name;
    int networks;
    const char* surveyCount;  // nullptr: not set
    // The value returned and the entries filled are separate: an injected 100 with 3 networks
    // returns 100 but fills 3.
    int reported;
    int written;
};

const CountCase kCountCases[] = {
    {"NaturalCountStopsAt64", 70, nullptr, 64, 64},
    {"InjectedCountAbove64WritesOnly64", 70, "100", 100, 64},
    {"InjectedCountAboveFoundWritesFound", 3, "100", 100, 3},
    {"InjectedSmallCountWritesThatMany", 5, "2", 2, 2},
    {"InjectedZeroWritesNothing", 5, "0", 0, 0},
    {"InjectedNegativeWritesNothing", 5, "-1", -1, 0},
};

class SurveyCountTest : public SurveyTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SurveyCountTest, NeverWritesMoreThan64) {
    const CountCase& c = GetParam();
    std::string ini = ManyNetworks(c.networks);
    if (c.surveyCount != nullptr) {
        ini += std::string("[Adapter]\nSurveyCount=") + c.surveyCount + "\n";
    }
    Load(ini);
    Open();
    GuardedBuffer buffer;
    EXPECT_EQ(API_SiteSurvey(buffer.entries), c.reported);
    // Where `written` is 0 this covers the whole buffer, and the loop below has nothing to check.
    EXPECT_TRUE(buffer.UntouchedFrom(c.written));
    for (int i = 0; i < c.written; ++i) {
        EXPECT_EQ(buffer.entries[i].ssid, "Net-" + std::to_string(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SurveyCountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurveyTest, UnterminatedSsidsFillTheWholeField) {
    Load(R"(
[Adapter]
UnterminatedSsid=1
[Network-1]
SSID=Short
Channel=6
Signal=60
[Network-2]
SSID=ExactlyThirtyTwoCharactersLong!!
Channel=1
Signal=50
)");
    Open();
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
    ASSERT_EQ(API_SiteSurvey(entries), 2);
    // Even the five-letter name must leave no terminator in its field, so the checks below read
    // the names with explicit lengths.
    for (const WlanSurveyEntry& e : {entries[0], entries[1]}) {
        EXPECT_EQ(std::memchr(e.ssid, '\0', sizeof e.ssid), nullptr);
    }
    EXPECT_EQ(std::string(entries[0].ssid, 5), "Short");
    EXPECT_EQ(std::string(entries[1].ssid, 32), "ExactlyThirtyTwoCharactersLong!!");

    Apply({.ssid = "Short"});
    Settle();
    char ssid[40];
    // Zeroed first, so that a byte the call leaves alone shows up as a terminator in the search
    // below.
    std::memset(ssid, 0, sizeof ssid);
    int state = 0;
    int mode = 0;
    unsigned char bssid[6];
    API_GetStatusLinkInfo(&state, &mode, ssid, bssid);
    ASSERT_EQ(state, 1);
    EXPECT_EQ(std::memchr(ssid, '\0', WLANDLL_LINK_SSID_SIZE), nullptr);
    EXPECT_EQ(std::string(ssid, 5), "Short");
}

TEST_F(SurveyTest, SurveyDoesNotDisturbTheLink) {
    Load(ManyNetworks(3));
    Open();
    Apply({.ssid = "Net-2"});
    Settle();
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
    ASSERT_EQ(API_SiteSurvey(entries), 3);
    EXPECT_EQ(ReadLink().state, 1);
    // Network 2 sits on channel 1 + 2 % 11 = 3.
    EXPECT_EQ(API_GetChannel(), 3);
}

// The survey of a rescan runs on a worker thread while the other thread keeps polling; the
// real clock makes each survey actually scan (and sleep) for a moment.
TEST_F(SurveyTest, SurveyFromAnotherThreadWhilePolling) {
    WlanSim_SetManualClock(0);
    Load("[Adapter]\nScanMs=2\nAssociateMs=5\n" + ManyNetworks(3));
    Open();
    Apply({.ssid = "Net-1"});

    std::atomic<bool> done{false};
    // Only the worker touches this until the join, so it needs no lock; `done` is what both
    // threads use meanwhile.
    std::vector<int> counts;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
            counts.push_back(API_SiteSurvey(entries));
        }
        done = true;
    });
    int polls = 0;
    while (!done) {
        int signal = 0;
        int quality = 0;
        API_GetStatusSignalInfo(&signal, &quality);
        ReadLink();
        ReadCounters();
        API_GetChannel();
        API_IsUnplug();
        ++polls;
    }
    worker.join();
    EXPECT_GT(polls, 0);
    EXPECT_EQ(counts, std::vector<int>(20, 3));
}

TEST_F(SurveyTest, SurveyInterruptedByStopReportsNothing) {
    WlanSim_SetManualClock(0);
    Load("[Adapter]\nScanMs=200\n" + ManyNetworks(3));
    Open();
    int result = 0;
    std::thread worker([&] {
        WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
        result = API_SiteSurvey(entries);
    });
    // 20 ms lets the worker get into its scan of 200 ms, so the stop comes in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    API_Stop();
    worker.join();
    // Zero and a negative result both count as nothing reported. The result is read only after the
    // join.
    EXPECT_LE(result, 0);
}

}  // namespace
}  // namespace wlansim_test
