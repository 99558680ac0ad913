/*
 * Drives CAdapter against the simulated wireless library and checks the records it fills, its
 * return values and the library calls it makes. A typical test loads a network description, opens
 * the adapter with CheckAdapter, moves the manual clock and then looks at the result. Tests that
 * compare the journal start it just before the step under test, so that set-up calls stay out of
 * the expected list. The adapter and its records are globals, of which the fixture clears the
 * ready flag, the statistics and the link status before each test.
 */
#include "adapter_fixture.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"

namespace {

using Adapter = test::AdapterTest;
using Calls = std::vector<std::string>;

// One open network, with more adapter settings when asked.
std::string OneNetwork(const std::string& adapterSettings = "") {
    // The extra settings go in before the network's header, so they belong to the adapter section.
    // Each must end with a line break, or it would run into that header.
    return "[Adapter]\nPresent=1\n" + adapterSettings +
           "[Network-1]\nSSID=Open\nBSSID=02-00-00-00-00-01\nChannel=6\n"
           "Signal=80\nMode=Infrastructure\nPrivacy=None\nTraffic=800\n";
}

// Settings without encryption for joining `ssid` on `channel`.
ProfileRecord Unencrypted(const char* ssid, int channel = 6) {
    ProfileRecord r;
    r.networkMode = kInfrastructure;
    r.ssid = ssid;
    r.channel = channel;
    r.keyLength = 64;
    r.defaultKey = 1;
    r.authenticationMode = kOpenSystem;
    return r;
}

TEST_F(Adapter, CheckAdapterOpensAPluggedAdapter) {
    Load(OneNetwork());
    StartJournal();
    EXPECT_EQ(g_adapter.CheckAdapter(), 1);
    EXPECT_EQ(Journal(), (Calls{"API_Initialize()", "API_IsUnplug()"}));
}

TEST_F(Adapter, CheckAdapterStopsTheLibraryWhenOpeningFails) {
    Load(OneNetwork("InitFailures=1\n"));
    StartJournal();
    EXPECT_EQ(g_adapter.CheckAdapter(), 0);
    // Compared before the second attempt below, whose calls would otherwise be in the list as
    // well.
    EXPECT_EQ(Journal(), (Calls{"API_Initialize()", "API_Stop()"}));
    EXPECT_EQ(g_adapter.CheckAdapter(), 1) << "the next attempt succeeds";
}

TEST_F(Adapter, CheckAdapterOnAnUnpluggedAdapterStopsIt) {
    Load(OneNetwork());
    // Must follow Load, whose text says the adapter is present.
    WlanSim_SetPresent(0);
    StartJournal();
    EXPECT_EQ(g_adapter.CheckAdapter(), 0);
    // Checks just the final call, so the test does not depend on how the unplugged state was
    // found.
    EXPECT_EQ(Journal().back(), "API_Stop()");
}

TEST_F(Adapter, AnUnplugWhileReadyIsOnlyReported) {
    Load(OneNetwork());
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    // With the flag set, each CheckAdapter makes a single API_IsUnplug call: no second
    // API_Initialize while plugged in, and no API_Stop after the unplug.
    g_adapterReady = 1;
    StartJournal();
    EXPECT_EQ(g_adapter.CheckAdapter(), 1);
    WlanSim_SetPresent(0);
    EXPECT_EQ(g_adapter.CheckAdapter(), 0);
    EXPECT_EQ(Journal(), (Calls{"API_IsUnplug()", "API_IsUnplug()"})) << "the caller stops it";
}

TEST_F(Adapter, ReadAdapterInfoFillsTheDeviceRecords) {
    // The digits AA to CC show that the address is parsed as hexadecimal, and each value differs
    // from the others so that a swap would show.
    Load(
        "[Adapter]\nPresent=1\nMAC=00-11-22-AA-BB-CC\nDescription=Test adapter\n"
        "DriverVersion=9.8.7\n");
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    g_adapter.ReadAdapterInfo();
    EXPECT_EQ(std::vector<int>(g_macAddress, g_macAddress + 6),
              (std::vector<int>{0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc}));
    EXPECT_STREQ(g_driverDescription, "Test adapter");
    EXPECT_STREQ(g_driverVersion, "9.8.7");
}

TEST_F(Adapter, StatisticsDeltasStartFromABaselineAndSurviveAWrap) {
    // Starts 7296 bytes below 2^32, so the traffic of the ten simulated seconds carries the
    // counter past its 32-bit end.
    Load(OneNetwork("CounterStart=4294960000\n"));
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    EXPECT_EQ(g_adapter.ReadStatistics(&g_statistics), 0) << "first read: a baseline";
    EXPECT_EQ(g_statistics.txBytesDelta, 0u) << "not the whole counter";
    EXPECT_EQ(g_statistics.rxBytesDelta, 0u);
    EXPECT_GE(g_statistics.rxBytes, 4294960000u);

    ProfileRecord open = Unencrypted("Open");
    g_adapter.ApplySettings(open);
    for (int i = 0; i < 10; ++i) {
        WlanSim_AdvanceMs(1000);
        // Kept from before the read, to show that the old counter moves into prevRxBytes.
        std::uint32_t before = g_statistics.rxBytes;
        EXPECT_EQ(g_adapter.ReadStatistics(&g_statistics), 1);
        EXPECT_EQ(g_statistics.prevRxBytes, before);
        // A wrap handled wrongly would show up as a delta near 2^32, far above this limit.
        EXPECT_LT(g_statistics.rxBytesDelta, 10'000'000u) << "no huge jump at the wrap";
    }
    EXPECT_LT(g_statistics.rxBytes, 4294960000u) << "the counter wrapped";
}

// A read the library could not make is no traffic: zeros would make two false peaks.
TEST_F(Adapter, AFailedStatisticsReadAddsNoSample) {
    Load(OneNetwork("CounterStart=1000000\n"));
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord open = Unencrypted("Open");
    g_adapter.ApplySettings(open);
    // The first read gives the baseline and returns 0; the second has something to subtract from
    // and returns 1.
    ASSERT_EQ(g_adapter.ReadStatistics(&g_statistics), 0);
    WlanSim_AdvanceMs(500);
    ASSERT_EQ(g_adapter.ReadStatistics(&g_statistics), 1);
    const TrafficStatistics before = g_statistics;

    // Loading again changes the simulation under an adapter that stays open, so CAdapter keeps its
    // state across the failure.
    Load(OneNetwork("CounterStart=1000000\nStatisticsFail=1\n"));
    WlanSim_AdvanceMs(500);
    EXPECT_EQ(g_adapter.ReadStatistics(&g_statistics), 0);
    EXPECT_EQ(g_statistics.rxBytes, before.rxBytes) << "the record is left as it was";
    EXPECT_EQ(g_statistics.txBytes, before.txBytes);

    Load(OneNetwork("CounterStart=1000000\n"));
    WlanSim_AdvanceMs(500);
    EXPECT_EQ(g_adapter.ReadStatistics(&g_statistics), 0) << "a new baseline after the gap";
    WlanSim_AdvanceMs(500);
    EXPECT_EQ(g_adapter.ReadStatistics(&g_statistics), 1);
    // A delta counted from zero instead of the new baseline would be at least the starting 1000000
    // and fail here.
    EXPECT_LT(g_statistics.rxBytesDelta, 1'000'000u);
}

TEST_F(Adapter, ASurveyOfNothingLeavesTheOldEntries) {
    Load(OneNetwork());
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ASSERT_EQ(g_adapter.SiteSurvey(g_surveyEntries.data()), 1);
    EXPECT_STREQ(g_surveyEntries[0].ssid, "Open");
    EXPECT_EQ(g_surveyEntries[0].channel, 6);

    // The earlier survey left "Open" in the first entry; a survey that finds nothing returns 0 and
    // must not clear it.
    Load(OneNetwork("SurveyCount=0\n"));
    EXPECT_EQ(g_adapter.SiteSurvey(g_surveyEntries.data()), 0);
    EXPECT_STREQ(g_surveyEntries[0].ssid, "Open");
}

TEST_F(Adapter, ASurveyNeverFillsMoreThanSixtyFourEntries) {
    Load(OneNetwork("SurveyCount=500\n"));
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    // The guard lies right behind the array, so a 65th entry would overwrite its channel of 99.
    // The simulation offers 500 networks to provoke that.
    struct Guarded {
        std::array<SurveyEntry, kSurveyCapacity> entries;
        SurveyEntry guard;
    } buffer{};
    buffer.guard.channel = 99;
    EXPECT_EQ(g_adapter.SiteSurvey(buffer.entries.data()), kSurveyCapacity);
    EXPECT_EQ(buffer.guard.channel, 99);
}

TEST_F(Adapter, SsidsFillingTheirWholeBufferAreBoundedToThirtyTwo) {
    // 32 bytes is the longest SSID that 802.11 allows, and it leaves no room for a terminating NUL
    // in a 32-byte buffer. Comparing as strings shows that the copy ends where it should.
    const std::string ssid32(32, 'S');
    Load("[Adapter]\nPresent=1\nUnterminatedSsid=1\n[Network-1]\nSSID=" + ssid32 +
         "\nChannel=6\nSignal=80\nMode=Infrastructure\nPrivacy=None\n");
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ASSERT_EQ(g_adapter.SiteSurvey(g_surveyEntries.data()), 1);
    EXPECT_EQ(std::string(g_surveyEntries[0].ssid), ssid32);

    // The profile asks for "ANY", yet the link status must name the network actually joined.
    ProfileRecord any = Unencrypted("ANY");
    g_adapter.ApplySettings(any);
    // The clock stands still unless told, so the time needed to join has to be passed by hand
    // before the status is read.
    WlanSim_AdvanceMs(3000);
    g_adapter.RefreshLinkStatus(&g_linkStatus);
    EXPECT_EQ(g_linkStatus.linkState, 1);
    EXPECT_EQ(std::string(g_linkStatus.ssid), ssid32);
    EXPECT_EQ(g_linkStatus.channel, 6);
    EXPECT_EQ(g_adapter.HasChannel(&g_linkStatus), 1);
}

TEST_F(Adapter, AuthenticationIsReportedMissingForAnEncryptedNetwork) {
    Load(
        "[Adapter]\nPresent=1\n[Network-1]\nSSID=Locked\nChannel=6\nSignal=80\n"
        "Mode=Infrastructure\nPrivacy=WEP\nKey=0123456789\n");
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    // The profile has no encryption while the network demands a WEP key. The test expects link
    // state 3 here, against 1 for the working link above, and IsAuthenticationOk to return 0.
    ProfileRecord open = Unencrypted("Locked");
    g_adapter.ApplySettings(open);
    WlanSim_AdvanceMs(3000);
    g_adapter.RefreshLinkStatus(&g_linkStatus);
    EXPECT_EQ(g_linkStatus.linkState, 3);
    EXPECT_EQ(g_adapter.IsAuthenticationOk(), 0);
}

TEST_F(Adapter, NoChannelWhileTheLibraryIsClosed) {
    // Nothing is loaded or opened first, so the library is still closed. HasChannel asks it all
    // the same and must report 0.
    StartJournal();
    EXPECT_EQ(g_adapter.HasChannel(&g_linkStatus), 0);
    EXPECT_EQ(g_linkStatus.channel, 0);
    EXPECT_EQ(Journal(), Calls{"API_GetChannel()"});
}

TEST_F(Adapter, TheDomainsCountryCodeReachesTheLibraryOnlyThroughTheAdapter) {
    g_settingsPath = settings::kSettingsFile;
    Load(OneNetwork());
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    StartJournal();
    // Set directly, in place of ReadDomain, so the test needs no settings file. France is row 5 of
    // kDomains, which is the 5 expected in the journal.
    g_countryName = "France";
    const std::optional<int> code = settings::ApplyDomain();
    EXPECT_EQ(Journal(), Calls{}) << "working out the code tells the library nothing";
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(code);
    g_adapter.SetChannelPlanByCountry(*code);
    EXPECT_EQ(Journal(), Calls{"API_SetChannelPlanByCountry(5)"});
}

}  // namespace
