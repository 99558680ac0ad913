/*
 * Checks the journal of API calls: the format of its lines, which calls are written, how its path
 * is chosen and which existing files are refused. The path comes either from the WLANSIM_JOURNAL
 * variable, set before WlanSim_Reset, or from WlanSim_SetJournal at run time. The tests make calls
 * and read the file back from the fixture's scratch directory. Two parameterised suites then vary
 * the umask and the kind of file already standing at the path.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

class JournalTest : public WlanSimTest {
protected:
    // scratch_ belongs to the base class, so it is already constructed when the path is built from
    // it.
    JournalTest() : path_((scratch_.path() / "journal.log").string()) {}

    // The variable has to be set before the reset, because that is where the journal is opened:
    // the planted-file test captures the complaint around WlanSim_Reset alone.
    void StartJournalFromVariable() {
        ::setenv("WLANSIM_JOURNAL", path_.c_str(), 1);
        WlanSim_Reset();
        WlanSim_SetManualClock(1);
    }

    // Reads the file anew each time, so a test can look at it between two calls.
    std::string Journal() const { return test::ReadFile(path_); }

    std::string path_;
};

TEST_F(JournalTest, OneLinePerCallWithInputArgumentsOnly) {
    StartJournalFromVariable();
    API_Initialize();
    EXPECT_EQ(Journal(), "API_Initialize()\n") << "each line is written at once";

    API_SetWEPKey(0, 64, "A7E3C5B9D2");
    API_SetPrivacy(-1, 128);
    // A quote and a backslash get a backslash in front. The newline, the byte E9 and DEL (7F) fall
    // outside printable ASCII and become \x with two upper-case digits, while the tilde (7E), the
    // last printable character, stays as it is.
    API_SetSSID("a\"b\\c\nd\xE9\x7F~");
    // A null pointer is written as NULL without quotes, which keeps it apart from an SSID spelled
    // "NULL".
    API_SetSSID(nullptr);
    API_SetWPAPSKKey(2, "pass phrase", "ANY (First Available Access Point)");
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
    // Output pointers are left out of the line, so this call and the two status calls show empty
    // parentheses, while API_GetTxPower keeps its channel.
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
    // The one expected line also proves that the journal was on; an empty file would say nothing
    // about the control calls.
    EXPECT_EQ(Journal(), "API_IsUnplug()\n");
}

TEST_F(JournalTest, AppendsToAnExistingJournal) {
    // The file gets mode 0600 before the reset, as a journal that others can read or write is
    // refused.
    test::WriteFile(path_, "earlier\n");
    ::chmod(path_.c_str(), 0600);
    StartJournalFromVariable();
    API_GetChannel();
    EXPECT_EQ(Journal(), "earlier\nAPI_GetChannel()\n");
}

TEST_F(JournalTest, ControlInterfaceCanRedirectTheJournal) {
    const std::string other = (scratch_.path() / "other.log").string();
    ASSERT_EQ(WlanSim_SetJournal(other.c_str()), 1);
    API_Stop();
    // A null path turns the journal off, so the second API_Stop adds no line to the file.
    ASSERT_EQ(WlanSim_SetJournal(nullptr), 1);
    API_Stop();
    EXPECT_EQ(test::ReadFile(other), "API_Stop()\n");
    // The missing directories make the open fail, which the return value 0 reports.
    EXPECT_EQ(WlanSim_SetJournal((scratch_.path() / "no/such/dir.log").string().c_str()), 0);
}

class JournalModeTest : public JournalTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(JournalModeTest, CreatedReadableByOwnerOnly) {
    // The umask belongs to the whole process, so it is put back as soon as the reset has created
    // the file.
    const mode_t previous = ::umask(GetParam());
    StartJournalFromVariable();
    ::umask(previous);
    API_GetChannel();
    EXPECT_EQ(test::Mode(path_), 0600u);
}

// 0000 removes nothing, so a creation mode wider than 0600 would show. 0277 takes away the owner's
// write bit and would leave 0600 as 0400, so the mode must also be set explicitly after creation.
INSTANTIATE_TEST_SUITE_P(Umasks, JournalModeTest, ::testing::Values(0022, 0000, 0277));

// Keys must not reach a file another user planted for them in a shared directory.
struct PlantedJournal {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir)> plant;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const PlantedJournal& journal, std::ostream* os) { *os << journal.name; }
};

class PlantedJournalTest : public JournalTest,
                           public ::testing::WithParamInterface<PlantedJournal> {};

TEST_P(PlantedJournalTest, IsRefusedAndKeepsNoKey) {
    GetParam().plant(path_, scratch_.path().string());
    // GTEST_SKIP inside plant returns from the lambda only, so the test body has to stop by
    // itself.
    if (IsSkipped()) {
        return;
    }
    ::setenv("WLANSIM_JOURNAL", path_.c_str(), 1);
    ::testing::internal::CaptureStderr();
    WlanSim_Reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    API_SetWPAPSKKey(2, "secret passphrase", "net");
    EXPECT_THAT(said, ::testing::HasSubstr("wlansim: journal " + path_));
    struct stat st {};
    // stat follows a link, so a linked target is read here too. The regular-file check keeps the
    // test from opening the fifo, where reading would block waiting for a writer.
    if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        EXPECT_EQ(test::ReadFile(path_).find("secret"), std::string::npos);
    }
    const std::string target = scratch_.path() / "target";
    if (test::Exists(target)) {
        EXPECT_EQ(test::ReadFile(target).find("secret"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Journals, PlantedJournalTest,
    ::testing::Values(
        PlantedJournal{"WritableByAll",
                       [](const std::string& path, const std::string&) {
                           // Empty and owned by the current user, so the mode alone is the reason
                           // for the refusal.
                           test::WriteFile(path, "");
                           ::chmod(path.c_str(), 0666);
                       }},
        PlantedJournal{"ReadableByOthers",
                       [](const std::string& path, const std::string&) {
                           test::WriteFile(path, "");
                           ::chmod(path.c_str(), 0644);
                       }},
        PlantedJournal{"LinkToAnotherFile",
                       [](const std::string& path, const std::string& dir) {
                           // The target has an acceptable owner and mode, so the refusal must come
                           // from the path being a link.
                           test::WriteFile(dir + "/target", "");
                           ::chmod((dir + "/target").c_str(), 0600);
                           ::symlink((dir + "/target").c_str(), path.c_str());
                       }},
        PlantedJournal{"Fifo", [](const std::string& path,
                                  const std::string&) { ::mkfifo(path.c_str(), 0600); }},
        PlantedJournal{"OwnedByAnotherUser",
                       [](const std::string& path, const std::string&) {
                           // The mode is the accepted 0600, which leaves the foreign owner as the
                           // reason for the refusal.
                           test::WriteFile(path, "");
                           ::chmod(path.c_str(), 0600);
                           if (::geteuid() != 0 || ::chown(path.c_str(), 65534, 65534) != 0) {
                               GTEST_SKIP() << "only root can give a file to another user";
                           }
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wlansim_test
