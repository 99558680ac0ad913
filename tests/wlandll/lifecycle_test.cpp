/*
 * Takes the simulated adapter through opening, stopping, unplugging and replugging, and checks
 * what the API answers in each state. The fixture's constructor loads one network on channel 6 but
 * does not open the adapter. Tests that need a link call Open or API_Initialize and then Settle,
 * which gives the simulated join time to finish.
 */
#include <cstring>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

constexpr char kOneNetwork[] = R"(
[Adapter]
MAC=02-AA-BB-CC-DD-0E
Description=Test Adapter
DriverVersion=9.8.7.6
[Network-1]
SSID=Home
BSSID=02-00-00-00-00-01
Channel=6
Signal=70
)";

class LifecycleTest : public WlanSimTest {
protected:
    LifecycleTest() { Load(kOneNetwork); }
};

TEST_F(LifecycleTest, UnpluggedAdapterCannotBeOpened) {
    WlanSim_SetPresent(0);
    EXPECT_EQ(API_Initialize(), 0);
    EXPECT_EQ(API_IsUnplug(), 1);
    EXPECT_EQ(API_GetChannel(), 0);

    WlanSim_SetPresent(1);
    EXPECT_EQ(API_IsUnplug(), 0);
    EXPECT_EQ(API_Initialize(), 1);
    EXPECT_NE(API_GetChannel(), 0);
}

TEST_F(LifecycleTest, InjectedInitialisationFailuresComeFirst) {
    // The extra lines reopen the [Adapter] section after [Network-1], so the parser has to accept
    // a section in two pieces. Two calls use up the failures and the third succeeds.
    Load(std::string(kOneNetwork) + "[Adapter]\nInitFailures=2\n");
    EXPECT_EQ(API_Initialize(), 0);
    EXPECT_EQ(API_Initialize(), 0);
    EXPECT_EQ(API_Initialize(), 1);
    EXPECT_EQ(API_IsUnplug(), 0);
}

TEST_F(LifecycleTest, StopClosesAndInitialiseWorksAgain) {
    // Repeated so that anything left over from one session would show in the next.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(API_Initialize(), 1);
        Settle();
        EXPECT_EQ(ReadLink().state, 1) << "round " << round;
        EXPECT_EQ(API_GetChannel(), 6);
        EXPECT_EQ(API_Stop(), 1);
        EXPECT_EQ(API_GetChannel(), 0);
        EXPECT_EQ(ReadLink().state, 0);
    }
}

TEST_F(LifecycleTest, ClosedAdapterAnswersNothing) {
    // Filled with ones so that the zeros checked below must have been written by the failing call.
    unsigned char mac[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(API_GetMacAddress(mac), 0);
    EXPECT_EQ(std::memcmp(mac, "\0\0\0\0\0\0", 6), 0);
    EXPECT_EQ(API_GetChannel(), 0);
    EXPECT_EQ(API_SetSSID("Home"), 0);
    EXPECT_EQ(API_SetChannel(6), 0);
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
    // Zero and a negative result both count as no entries.
    EXPECT_LE(API_SiteSurvey(entries), 0);
    uint32_t counters[WLANDLL_STATISTICS_COUNT];
    EXPECT_EQ(API_GetStatistics(counters), 0);
    EXPECT_EQ(API_GetStatusAuthStatus(), 0);
    EXPECT_EQ(API_IsUnplug(), 0);  // the plug state is known without opening
}

TEST_F(LifecycleTest, UnplugWhileOpenLeavesAStaleSessionUntilReopened) {
    Open();
    Settle();
    WlanSim_SetPresent(0);
    EXPECT_EQ(API_IsUnplug(), 1);
    EXPECT_EQ(API_GetChannel(), 0);
    EXPECT_EQ(ReadLink().state, 0);

    // Plugged back before anyone noticed: the old session is still gone.
    WlanSim_SetPresent(1);
    // An adapter that was never opened reads as plugged again at once, as in the first test. An
    // open session instead keeps reporting the unplug until API_Stop ends it.
    EXPECT_EQ(API_IsUnplug(), 1);
    EXPECT_EQ(API_GetChannel(), 0);

    API_Stop();
    EXPECT_EQ(API_IsUnplug(), 0);
    Open();
    Settle();
    EXPECT_EQ(ReadLink().state, 1);
}

TEST_F(LifecycleTest, ConfigurationSurvivesStopButJoiningStartsOver) {
    Open();
    // No configured network has this name. The link staying down after the reopen shows that the
    // SSID outlived API_Stop.
    Apply({.ssid = "Nowhere"});
    API_Stop();
    Open();
    Settle();
    EXPECT_EQ(ReadLink().state, 0);
    API_SetSSID("Home");
    // Joining takes simulated time: there is no link yet after 500 ms, and there is one by 1100
    // ms.
    Advance(500);
    EXPECT_EQ(ReadLink().state, 0);
    Advance(600);
    EXPECT_EQ(ReadLink().state, 1);
}

TEST_F(LifecycleTest, AdapterInformationComesFromTheEnvironment) {
    Open();
    unsigned char mac[6] = {};
    EXPECT_EQ(API_GetMacAddress(mac), 1);
    EXPECT_EQ(std::memcmp(mac, "\x02\xAA\xBB\xCC\xDD\x0E", 6), 0);
    char description[WLANDLL_DESCRIPTION_SIZE];
    char version[WLANDLL_DRIVER_VERSION_SIZE];
    EXPECT_EQ(API_GetDriverDescription(description, version), 1);
    EXPECT_STREQ(description, "Test Adapter");
    EXPECT_STREQ(version, "9.8.7.6");
    char apiVersion[WLANDLL_API_VERSION_SIZE];
    EXPECT_EQ(API_GetAPIVersion(apiVersion), 1);
    EXPECT_GT(std::strlen(apiVersion), 0u);
    EXPECT_EQ(API_GetWlanStandard(), 1);
    for (int channel = 1; channel <= 14; ++channel) {
        EXPECT_EQ(API_GetTxPower(channel), 100) << channel;
    }
}

}  // namespace
}  // namespace wlansim_test
