/*
 * Drives the simulated wireless adapter through configuration text and files, and checks what the
 * library's calls then report. Tests of parsing load text, open the adapter and compare the survey
 * with the entries expected. Tests of live files follow a fixed order: write the file, name it
 * with WlanSim_UseConfigFile, open, write it again, then call LetReloadHappen before checking,
 * because the new content counts only after the clock has moved and the library has been entered.
 * Settle comes before a check that expects a link to have been made.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

std::vector<WlanSurveyEntry> SurveyNow() {
    // The buffer holds the survey's full capacity because the call gets no size. A negative count
    // becomes 0, so a failed survey yields an empty list and not a huge resize.
    std::vector<WlanSurveyEntry> entries(WLANDLL_SURVEY_CAPACITY);
    const int count = API_SiteSurvey(entries.data());
    entries.resize(static_cast<size_t>(std::max(count, 0)));
    return entries;
}

class EnvironmentTest : public WlanSimTest {
protected:
    // Every write gets a later modification time, however fast the test runs.
    void WriteConfig(const std::string& path, const std::string& text) {
        test::WriteFile(path, text);
        // The growing offset keeps stamps apart even when two writes fall in the same clock tick:
        // the first is stamped one second ahead, the second two seconds ahead. Without it a quick
        // rewrite could look unchanged.
        const auto stamp =
            std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++writes_);
        std::filesystem::last_write_time(path, stamp);
    }

    // The library looks at the file again inside a call once a check is due.
    static void LetReloadHappen() {
        // The clock has to move first; the call after it is made just to enter the library, so its
        // result is dropped.
        Advance(1100);
        API_GetChannel();
    }

private:
    int writes_ = 0;
};

TEST_F(EnvironmentTest, BuiltInEnvironmentHasAVarietyOfNetworks) {
    Open();
    const std::vector<WlanSurveyEntry> found = SurveyNow();
    ASSERT_GE(found.size(), 5u);
    std::set<int> channels;
    std::set<int> securities;
    int adHoc = 0;
    for (const WlanSurveyEntry& e : found) {
        channels.insert(e.channel);
        securities.insert(e.security);
        adHoc += e.bssType == 0 ? 1 : 0;
    }
    // A set drops duplicates, so equal sizes mean that no two networks share a channel.
    EXPECT_EQ(channels.size(), found.size());
    EXPECT_EQ(securities, (std::set<int>{WLANDLL_SECURITY_NONE, WLANDLL_SECURITY_WEP,
                                         WLANDLL_SECURITY_WPA_PSK}));
    EXPECT_EQ(adHoc, 1);
    Settle();
    EXPECT_EQ(ReadLink().state, 1);  // out of the box the adapter joins an open network
}

TEST_F(EnvironmentTest, EscapesInTextCannotAddLinesOrEntries) {
    // The raw string passes the backslashes on untouched, so the library decodes them, not the
    // compiler. A decoded \x0a must stay inside its SSID: if lines were split after decoding,
    // Network-2 would appear as a fifth entry.
    Load(R"([Network-1]
SSID=evil\x0a[Network-2]\x0aSSID=Injected
Channel=1
[Network-3]
SSID=  "q\x22uote" \\ caf\xE9\xzz
Channel=2
[Network-4]
SSID=" padded "
Channel=3
[Network-5]
SSID=ThisNameIsMuchLongerThanThirtyTwoBytes
Channel=4
)");
    Open();
    const std::vector<WlanSurveyEntry> found = SurveyNow();
    ASSERT_EQ(found.size(), 4u);
    EXPECT_STREQ(found[0].ssid, "evil\n[Network-2]\nSSID=Injected");
    // \x22 turns into a quote and the doubled backslash into one, while \xzz is no valid escape
    // and stays as typed. The quotes remain here because more text follows them; around " padded "
    // they are removed and protect the spaces.
    EXPECT_STREQ(found[1].ssid, "\"q\"uote\" \\ caf\xE9\\xzz");
    EXPECT_STREQ(found[2].ssid, " padded ");
    // An SSID holds at most 32 bytes, so the name is cut after "Tw".
    EXPECT_STREQ(found[3].ssid, "ThisNameIsMuchLongerThanThirtyTw");
}

TEST_F(EnvironmentTest, MalformedEntriesFallBackToDefaults) {
    Load(R"(
; a comment
# another
garbage line
[adapter]
present=1
SCANMS=not a number
[Network-1]
SSID=NoChannel
[Network-x]
SSID=NotANetwork
Channel=1
[Network-2]
ssid=Lowercase Keys
channel=5
BSSID=zz-00-00-00-00-00
signal=999
[Network-3]
SSID=Generated
Channel=6
)");
    Open();
    const std::vector<WlanSurveyEntry> found = SurveyNow();
    // Two of the four sections survive: Network-1 lacks a channel and Network-x has no number. The
    // stray line and the bad SCANMS value do not stop the parsing.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_STREQ(found[0].ssid, "Lowercase Keys");
    EXPECT_NEAR(found[0].signal, 50, 6);  // out-of-range signal keeps the default
    // Neither entry has a usable BSSID, so both get a made-up one, which must differ between
    // networks. The first byte 0x02 marks a locally administered address.
    EXPECT_NE(std::memcmp(found[0].bssid, found[1].bssid, 6), 0);
    EXPECT_EQ(found[0].bssid[0], 0x02);
}

TEST_F(EnvironmentTest, FileNamedByVariableWinsOverWorkingDirectoryFile) {
    const std::string named = (scratch_.path() / "named.ini").string();
    WriteConfig(named, "[Network-1]\nSSID=FromVariable\nChannel=1\n");
    WriteConfig("wlansim.ini", "[Network-1]\nSSID=FromWorkingDirectory\nChannel=1\n");

    // The reset makes the library look for its configuration again. This first round shows that
    // the working directory file is found by itself, so the second round's different result comes
    // from the variable.
    WlanSim_Reset();
    WlanSim_SetManualClock(1);
    Open();
    ASSERT_EQ(SurveyNow().size(), 1u);
    EXPECT_STREQ(SurveyNow()[0].ssid, "FromWorkingDirectory");

    ::setenv("WLANSIM_CONFIG", named.c_str(), 1);
    WlanSim_Reset();
    WlanSim_SetManualClock(1);
    Open();
    ASSERT_EQ(SurveyNow().size(), 1u);
    EXPECT_STREQ(SurveyNow()[0].ssid, "FromVariable");
}

TEST_F(EnvironmentTest, LiveFileChangesPlugAndUnplug) {
    const std::string path = (scratch_.path() / "env.ini").string();
    WriteConfig(path, "[Adapter]\nPresent=1\n");
    ASSERT_EQ(WlanSim_UseConfigFile(path.c_str()), 1);
    Open();
    EXPECT_EQ(API_IsUnplug(), 0);

    WriteConfig(path, "[Adapter]\nPresent=0\n");
    LetReloadHappen();
    EXPECT_EQ(API_IsUnplug(), 1);
    EXPECT_EQ(API_GetChannel(), 0);

    WriteConfig(path, "[Adapter]\nPresent=1\n");
    LetReloadHappen();
    // After the adapter is back, the program's own recovery is played through: stop, then
    // initialize again.
    API_Stop();
    EXPECT_EQ(API_IsUnplug(), 0);
    EXPECT_EQ(API_Initialize(), 1);
}

TEST_F(EnvironmentTest, LiveFileChangesMoveANetwork) {
    const std::string path = (scratch_.path() / "env.ini").string();
    const std::string before = "[Network-1]\nSSID=Mover\nBSSID=02-00-00-00-00-01\nChannel=1\n";
    WriteConfig(path, before + "Signal=40\n");
    ASSERT_EQ(WlanSim_UseConfigFile(path.c_str()), 1);
    Open();
    Apply({.ssid = "Mover"});
    Settle();
    ASSERT_EQ(API_GetChannel(), 1);

    // A new mean signal keeps the link.
    WriteConfig(path, before + "Signal=90\n");
    LetReloadHappen();
    int signal = 0;
    int quality = 0;
    API_GetStatusSignalInfo(&signal, &quality);
    // The lower bound is the mean of 90 less the 6 by which a reading may stray.
    EXPECT_GE(signal, 84);
    EXPECT_EQ(ReadLink().state, 1);

    // The same BSSID on another channel breaks the link at once; the adapter then finds the
    // network again and joins it on channel 9.
    WriteConfig(path, "[Network-1]\nSSID=Mover\nBSSID=02-00-00-00-00-01\nChannel=9\n");
    LetReloadHappen();
    EXPECT_EQ(ReadLink().state, 0);
    Settle();
    EXPECT_EQ(ReadLink().state, 1);
    EXPECT_EQ(API_GetChannel(), 9);
}

TEST_F(EnvironmentTest, LiveFileSwitchesTheOperatingSystemManagerOnlyWhenItChanges) {
    const std::string path = (scratch_.path() / "env.ini").string();
    WriteConfig(path, "[Adapter]\nOSManager=1\n");
    ASSERT_EQ(WlanSim_UseConfigFile(path.c_str()), 1);
    Open();
    EXPECT_EQ(API_IsXPConfig(), 1);
    API_EnableZeroConfig(0);

    // Reloading for another reason leaves the program's choice alone...
    WriteConfig(path, "[Adapter]\nOSManager=1\n[Network-1]\nSSID=New\nChannel=1\n");
    LetReloadHappen();
    EXPECT_EQ(API_IsXPConfig(), 0);

    // ...while switching the value in the file acts.
    WriteConfig(path, "[Adapter]\nOSManager=0\n");
    LetReloadHappen();
    WriteConfig(path, "[Adapter]\nOSManager=1\n");
    LetReloadHappen();
    EXPECT_EQ(API_IsXPConfig(), 1);
}

TEST_F(EnvironmentTest, MissingFileKeepsTheLastEnvironment) {
    const std::string path = (scratch_.path() / "env.ini").string();
    WriteConfig(path, "[Network-1]\nSSID=Kept\nChannel=1\n");
    ASSERT_EQ(WlanSim_UseConfigFile(path.c_str()), 1);
    Open();
    std::filesystem::remove(path);
    LetReloadHappen();
    ASSERT_EQ(SurveyNow().size(), 1u);
    EXPECT_STREQ(SurveyNow()[0].ssid, "Kept");
}

TEST_F(EnvironmentTest, LoadedTextStopsWatchingTheFile) {
    const std::string path = (scratch_.path() / "env.ini").string();
    WriteConfig(path, "[Network-1]\nSSID=FromFile\nChannel=1\n");
    ASSERT_EQ(WlanSim_UseConfigFile(path.c_str()), 1);
    Load("[Network-1]\nSSID=FromText\nChannel=1\n");
    // This write has a newer stamp, so a library still watching the path would pick it up in the
    // next call.
    WriteConfig(path, "[Network-1]\nSSID=FromFileAgain\nChannel=1\n");
    LetReloadHappen();
    Open();
    ASSERT_EQ(SurveyNow().size(), 1u);
    EXPECT_STREQ(SurveyNow()[0].ssid, "FromText");
}

}  // namespace
}  // namespace wlansim_test
