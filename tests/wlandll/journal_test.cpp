#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

class JournalTest : public WlanSimTest {
protected:
    JournalTest() : path_((scratch_.path() / "journal.log").string()) {}

    void StartJournalFromVariable() {
        ::setenv("WLANSIM_JOURNAL", path_.c_str(), 1);
        WlanSim_Reset();
        WlanSim_SetManualClock(1);
    }

    std::string Journal() const { return test::ReadFile(path_); }

    std::string path_;
};

TEST_F(JournalTest, OneLinePerCallWithInputArgumentsOnly) {
    StartJournalFromVariable();
    API_Initialize();
    EXPECT_EQ(Journal(), "API_Initialize()\n") << "each line is written at once";

    API_SetWEPKey(0, 64, "A7E3C5B9D2");
    API_SetPrivacy(-1, 128);
    API_SetSSID("a\"b\\c\nd\xE9\x7F~");
    API_SetSSID(nullptr);
    API_SetWPAPSKKey(2, "pass phrase", "ANY (First Available Access Point)");
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
    API_SiteSurvey(entries);
    ReadLink();
    int a = 0;
    int b = 0;
    API_GetStatusSignalInfo(&a, &b);
    API_GetTxPower(14);
    API_EnableZeroConfig(0);

    EXPECT_EQ(Journal(),
              "API_Initialize()\n"
              "API_SetWEPKey(0, 64, \"A7E3C5B9D2\")\n"
              "API_SetPrivacy(-1, 128)\n"
              "API_SetSSID(\"a\\\"b\\\\c\\x0Ad\\xE9\\x7F~\")\n"
              "API_SetSSID(NULL)\n"
              "API_SetWPAPSKKey(2, \"pass phrase\", \"ANY (First Available Access Point)\")\n"
              "API_SiteSurvey()\n"
              "API_GetStatusLinkInfo()\n"
              "API_GetStatusSignalInfo()\n"
              "API_GetTxPower(14)\n"
              "API_EnableZeroConfig(0)\n");
}

TEST_F(JournalTest, ControlCallsAreNotJournaled) {
    StartJournalFromVariable();
    WlanSim_SetPresent(0);
    WlanSim_SetOSManager(1);
    WlanSim_AdvanceMs(10);
    Load("[Network-1]\nSSID=x\nChannel=1\n");
    API_IsUnplug();
    EXPECT_EQ(Journal(), "API_IsUnplug()\n");
}

TEST_F(JournalTest, AppendsToAnExistingJournal) {
    test::WriteFile(path_, "earlier\n");
    StartJournalFromVariable();
    API_GetChannel();
    EXPECT_EQ(Journal(), "earlier\nAPI_GetChannel()\n");
}

TEST_F(JournalTest, ControlInterfaceCanRedirectTheJournal) {
    const std::string other = (scratch_.path() / "other.log").string();
    ASSERT_EQ(WlanSim_SetJournal(other.c_str()), 1);
    API_Stop();
    ASSERT_EQ(WlanSim_SetJournal(nullptr), 1);
    API_Stop();
    EXPECT_EQ(test::ReadFile(other), "API_Stop()\n");
    EXPECT_EQ(WlanSim_SetJournal((scratch_.path() / "no/such/dir.log").string().c_str()), 0);
}

class JournalModeTest : public JournalTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(JournalModeTest, CreatedReadableByOwnerOnly) {
    const mode_t previous = ::umask(GetParam());
    StartJournalFromVariable();
    ::umask(previous);
    API_GetChannel();
    EXPECT_EQ(test::Mode(path_), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, JournalModeTest, ::testing::Values(0022, 0000, 0277));

}  // namespace
}  // namespace wlansim_test
