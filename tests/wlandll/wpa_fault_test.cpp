// The adapter library over a supplicant daemon that is slow, answers the wrong request,
// floods events or dies: a fake daemon in the test's process, on the loopback interface.
// Whatever the daemon does, the user's networks stay as they are, corvane leaves at most one
// network of its own, the getters answer at once from what the library last learnt, the link
// values of one poll agree, and a daemon that is gone is an unplug.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "fake_supplicant.h"
#include "support/scratch_dir.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlansim_control.h"
#include "wpa/network_config.h"

namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

// The library needs an interface that exists; what it reads of it here is the daemon's.
constexpr char kInterface[] = "lo";
constexpr char kOwnTag[] = "\"corvane\"";

const std::map<std::string, std::string> kUsersNetwork = {
    {"ssid", "\"home\""}, {"key_mgmt", "NONE"}, {"priority", "5"}};

constexpr char kScanning[] = "wpa_state=SCANNING\naddress=02:00:00:00:00:99\n";

using test::Eventually;

// Everything one status poll of the program reads.
struct Seen {
    int state = -1;
    int auth = -1;
    int signal = -1;
    int quality = -1;
    int rateKnown = -1;
    int channel = -1;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{state " << s.state << ", auth " << s.auth << ", signal " << s.signal << "/"
               << s.quality << ", rate known " << s.rateKnown << ", channel " << s.channel << "}";
}

Seen See() {
    Seen s;
    int mode = 0;
    char ssid[WLANDLL_LINK_SSID_SIZE];
    unsigned char bssid[6];
    API_GetStatusLinkInfo(&s.state, &mode, ssid, bssid);
    s.auth = API_GetStatusAuthStatus();
    API_GetStatusSignalInfo(&s.signal, &s.quality);
    int rate = 0;
    int index = 0;
    s.rateKnown = API_GetTxRate(&rate, &index);
    s.channel = API_GetChannel();
    return s;
}

// What an adapter shows that is still starting: scanning, no link, the channel it was given.
const Seen kNotYetKnown = {WLANDLL_LINK_SCANNING, WLANDLL_AUTH_NONE, 0, 0, 0, 1};

class FakeDaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        control_ = (dir_.path() / "ctrl").string();
        std::filesystem::create_directory(control_);
        ::chmod(control_.c_str(), 0750);
        StartDaemon();
        // An earlier run's network first, so a late answer about it lands on the user's.
        fake_->AddNetwork({{"id_str", kOwnTag}, {"ssid", "\"Old\""}, {"priority", "6"}}, false);
        userId_ = fake_->AddNetwork(kUsersNetwork);
        ::setenv("CORVANE_WLAN_INTERFACE", kInterface, 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", control_.c_str(), 1);
        ::unsetenv("WLANSIM_JOURNAL");
        WlanSim_Reset();
    }

    void TearDown() override {
        if (fake_) {
            fake_->Settle();
        }
        API_Stop();
        fake_.reset();
        ::unsetenv("CORVANE_WLAN_INTERFACE");
        ::unsetenv("CORVANE_WPA_CTRL_DIR");
        WlanSim_Reset();
    }

    void StartDaemon() { fake_ = std::make_unique<test::FakeSupplicant>(control_, kInterface); }

    // A new daemon where a killed one left its socket file.
    void RestartDaemon() {
        fake_.reset();
        ::unlink((control_ + "/" + kInterface).c_str());
        StartDaemon();
        userId_ = fake_->AddNetwork(kUsersNetwork);
    }

    static int Apply(const char* ssid) {
        API_SetNetworkType(1);
        API_SetPrivacy(0, 64);
        API_SetAuthenticationMode(0);
        return API_SetSSID(ssid);
    }

    std::vector<test::FakeSupplicant::Network> OwnNetworks() const {
        std::vector<test::FakeSupplicant::Network> own;
        for (const auto& n : fake_->Networks()) {
            const auto tag = n.fields.find("id_str");
            if (tag != n.fields.end() && wpa::IsOwnTag(tag->second)) {
                own.push_back(n);
            }
        }
        return own;
    }

    // After the daemon has carried out everything it was sent.
    void ExpectUsersNetworkUntouchedAndOneOwn() {
        EXPECT_THAT(fake_->UserNetworkChanges(), IsEmpty());
        bool found = false;
        for (const auto& n : fake_->Networks()) {
            if (n.id == userId_) {
                found = true;
                EXPECT_EQ(n.fields, kUsersNetwork);
                EXPECT_TRUE(n.enabled);
            }
        }
        EXPECT_TRUE(found) << "the user's network is gone";
        if (!fake_->Dead()) {
            EXPECT_LE(OwnNetworks().size(), 1u) << "a second network of corvane's after "
                                                << ::testing::PrintToString(fake_->Commands());
        }
    }

    // State and authentication of one poll, as the program asks them.
    static std::pair<int, int> Poll() {
        int state = -1;
        int mode = -1;
        char ssid[WLANDLL_LINK_SSID_SIZE];
        unsigned char bssid[6];
        API_GetStatusLinkInfo(&state, &mode, ssid, bssid);
        return {state, API_GetStatusAuthStatus()};
    }

    test::ScratchDir dir_;
    std::string control_;
    std::unique_ptr<test::FakeSupplicant> fake_;
    int userId_ = -1;
};

// ---- late replies ------------------------------------------------------------------------

struct LateCase {
    const char* name;
    const char* command;  // whose replies come late
    std::chrono::milliseconds delay;
    bool inTime;  // within the library's one second
    test::FakeSupplicant::Hold hold = test::FakeSupplicant::Hold::Others;
};

class LateReplies : public FakeDaemonTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateReplies, NeverCostTheUserANetworkNorLeaveTwoOfCorvanes) {
    fake_->Delay(GetParam().command, GetParam().delay, GetParam().hold);
    ASSERT_EQ(API_Initialize(), 1);
    const int committed = Apply("Cafe");
    fake_->Settle();

    ExpectUsersNetworkUntouchedAndOneOwn();
    if (GetParam().inTime) {
        EXPECT_EQ(committed, 1);
        const auto own = OwnNetworks();
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].fields.at("ssid"), "43616665");
        EXPECT_EQ(own[0].fields.at("priority"), "6");  // above the user's 5
        EXPECT_TRUE(own[0].enabled);
    } else {
        EXPECT_EQ(committed, 0) << "committed without knowing which network is whose";
    }
}

const LateCase kLateCases[] = {
    {"NetworkFieldsAfter300ms", "GET_NETWORK", 300ms, true},
    {"NetworkFieldsAfter1100ms", "GET_NETWORK", 1100ms, false},
    {"NetworkFieldsAfter1500ms", "GET_NETWORK", 1500ms, false},
    {"NetworkFieldsAfter2500ms", "GET_NETWORK", 2500ms, false},
    // Only those replies late, the others on time.
    {"OnlyNetworkFieldsAfter1500ms", "GET_NETWORK", 1500ms, false,
     test::FakeSupplicant::Hold::ThisReply},
    {"EarlierRunsNetworkAfter2500ms", "GET_NETWORK 0 ", 2500ms, false,
     test::FakeSupplicant::Hold::ThisReply},
    {"NewNetworkIdAfter1500ms", "ADD_NETWORK", 1500ms, false},
    {"SettingsAfter1500ms", "SET_NETWORK", 1500ms, false},
    {"RemovalAfter1500ms", "REMOVE_NETWORK", 1500ms, false},
};

INSTANTIATE_TEST_SUITE_P(Delays, LateReplies, ::testing::ValuesIn(kLateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every reply late, once the link is known.
class LateStatus : public FakeDaemonTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateStatus, LinkValuesOfAPollAgreeAndADaemonThatMissesPingIsGone) {
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_TRUE(Eventually([] { return Poll().first == WLANDLL_LINK_INFRASTRUCTURE; }));
    fake_->Delay("", GetParam().delay);
    // The program's polls go on while the daemon is slow; a daemon in time stays.
    bool agree = true;
    int polls = 0;
    const bool ended = Eventually([&] {
        const auto [state, auth] = Poll();
        agree = agree && (state == WLANDLL_LINK_INFRASTRUCTURE) == (auth == WLANDLL_AUTH_OK);
        return API_IsUnplug() == 1 || (GetParam().inTime && ++polls == 100);
    });
    EXPECT_TRUE(agree) << "state and authentication of one poll disagree";
    EXPECT_EQ(API_IsUnplug(), GetParam().inTime ? 0 : 1);
    if (GetParam().inTime) {
        EXPECT_EQ(Poll().first, WLANDLL_LINK_INFRASTRUCTURE);
    } else {
        EXPECT_TRUE(ended);
    }
}

const LateCase kLateStatusCases[] = {
    {"After300ms", "", 300ms, true},
    {"After1100ms", "", 1100ms, false},
    {"After1500ms", "", 1500ms, false},
    {"After2500ms", "", 2500ms, false},
};

INSTANTIATE_TEST_SUITE_P(Delays, LateStatus, ::testing::ValuesIn(kLateStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- other faults ------------------------------------------------------------------------

struct FaultCase {
    const char* name;
    std::function<void(test::FakeSupplicant&)> fault;  // before the program starts
    int committed;                                     // API_SetSSID's result
    int unplugged;                                     // API_IsUnplug's after it
};

class DaemonFaults : public FakeDaemonTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DaemonFaults, LeaveTheUsersNetworkAndEndInAKnownState) {
    GetParam().fault(*fake_);
    std::atomic<bool> flooding = true;
    std::thread flood([&] {
        // Scan results with no end while the program starts, applies and polls.
        for (int round = 0; flooding && round < 2000; ++round) {
            fake_->Flood("CTRL-EVENT-BSS-ADDED 3 02:00:00:00:00:07", 4);
            fake_->Flood("CTRL-EVENT-SCAN-RESULTS", 1);
            std::this_thread::sleep_for(1ms);
        }
    });
    const bool started = API_Initialize() == 1;
    const int committed = Apply("Cafe");
    const auto [state, auth] = Poll();
    const bool reached = Eventually([] { return API_IsUnplug() == GetParam().unplugged; });
    flooding = false;
    flood.join();
    fake_->Settle();

    EXPECT_TRUE(started);
    EXPECT_EQ(committed, GetParam().committed);
    EXPECT_EQ(state == WLANDLL_LINK_INFRASTRUCTURE, auth == WLANDLL_AUTH_OK)
        << "state " << state << " with authentication " << auth;
    EXPECT_TRUE(reached) << "unplugged should be " << GetParam().unplugged;
    ExpectUsersNetworkUntouchedAndOneOwn();

    if (fake_->Dead()) {
        // A new daemon where the killed one was: found again, and given one network.
        RestartDaemon();
        API_Stop();
        ASSERT_EQ(API_Initialize(), 1);
        EXPECT_EQ(API_IsUnplug(), 0);
        EXPECT_EQ(Apply("Cafe"), 1);
        fake_->Settle();
        ExpectUsersNetworkUntouchedAndOneOwn();
        EXPECT_EQ(OwnNetworks().size(), 1u);
    }
}

const FaultCase kFaultCases[] = {
    // Each reply is preceded by the one before it, so the second request on a connection
    // gets the answer to the first: a removal is never confirmed and the commit is undone.
    {"RepliesToTheWrongRequest", [](test::FakeSupplicant& d) { d.RepeatPreviousReply(); }, 0, 1},
    {"OnlyAttachAnswered", [](test::FakeSupplicant& d) { d.AnswerOnly({"ATTACH"}); }, 0, 1},
    {"EventFloodOnly", [](test::FakeSupplicant&) {}, 1, 0},
    {"DiesWhileSettingTheNewNetwork", [](test::FakeSupplicant& d) { d.DieAt("SET_NETWORK", 3); }, 0,
     1},
    {"DiesWhileRemovingTheOldNetwork",
     [](test::FakeSupplicant& d) { d.DieAt("REMOVE_NETWORK", 1); }, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DaemonFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeDaemonTest, AReplacedEventConnectionIsAttachedAgainAndItsStatusAskedAfresh) {
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_TRUE(Eventually(
        [] { return Poll() == std::make_pair(WLANDLL_LINK_INFRASTRUCTURE, WLANDLL_AUTH_OK); }));

    // One status request goes unanswered in time, so its connection is replaced; the daemon
    // then reports the link lost, an event the replaced connection never sees.
    fake_->Delay("STATUS", 1500ms);
    fake_->Event("CTRL-EVENT-CONNECTED - Connection to 02:00:00:00:00:01 completed");
    const auto attaches = [this] {
        const auto commands = fake_->Commands();
        return std::count(commands.begin(), commands.end(), "ATTACH");
    };
    ASSERT_TRUE(Eventually([&] {
        const auto [state, auth] = Poll();
        EXPECT_EQ(state == WLANDLL_LINK_INFRASTRUCTURE, auth == WLANDLL_AUTH_OK);
        return attaches() >= 2;
    }));
    fake_->Settle();
    fake_->Delay("STATUS", 0ms);
    fake_->SetStatus(kScanning);
    fake_->Event("CTRL-EVENT-DISCONNECTED bssid=02:00:00:00:00:01 reason=3");

    EXPECT_TRUE(Eventually(
        [] { return Poll() == std::make_pair(WLANDLL_LINK_SCANNING, WLANDLL_AUTH_NONE); }));
    EXPECT_EQ(fake_->Attached(), 1);
    EXPECT_EQ(API_IsUnplug(), 0);
    fake_->Event("CTRL-EVENT-TERMINATING");
    EXPECT_TRUE(Eventually([] { return API_IsUnplug() == 1; }))
        << "the new connection's events are not heard";
}

// A daemon stopped with SIGSTOP reads nothing: its socket's queue fills up (ten datagrams on
// Debian), after which a send that waits would wait until it is continued. Every call comes
// back, and once continued the daemon is found again.
TEST_F(FakeDaemonTest, AStoppedDaemonHoldsNoCall) {
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_EQ(Apply("Cafe"), 1);
    fake_->Stop();
    // As the program goes on: the adapter lost, started again, applied again.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        API_Stop();
        API_Initialize();
        Apply(i % 2 == 0 ? "Home" : "Cafe");  // none of its requests answered
        Poll();
        API_IsUnplug();
    }
    API_Stop();
    fake_->Continue();
    EXPECT_EQ(API_Initialize(), 1);
    EXPECT_EQ(Apply("Home"), 1);
    fake_->Settle();
    ExpectUsersNetworkUntouchedAndOneOwn();
}

TEST_F(FakeDaemonTest, ASocketOthersCouldHavePlacedIsNeverUsed) {
    ::chmod(control_.c_str(), 0777);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(API_Initialize(), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(fake_->Commands(), IsEmpty());
    EXPECT_THAT(said, ::testing::HasSubstr("WlanDll: not using the control socket"));
}

// ---- the window's thread never waits ------------------------------------------------------

// While the daemon holds its replies back, a getter that asked the daemon itself would wait
// for its timeout and come back with nothing; the library answers at once from what it last
// learnt, or with the values of an adapter still starting.
struct NeverWaitCase {
    const char* name;
    bool fromTheStart;  // the replies are held before the first answer came
    std::function<void(test::FakeSupplicant&)> fault;
    bool gone;  // once the replies go through: an unplug; else the new status shows
};

class NeverWait : public FakeDaemonTest, public ::testing::WithParamInterface<NeverWaitCase> {};

TEST_P(NeverWait, GettersAnswerAtOnceFromWhatTheLibraryKnows) {
    Seen expected = kNotYetKnown;
    if (GetParam().fromTheStart) {
        fake_->HoldReplies({""});
        ASSERT_EQ(API_Initialize(), 1) << "opening waited for the daemon's answer";
    } else {
        ASSERT_EQ(API_Initialize(), 1);
        ASSERT_TRUE(Eventually([] { return See().signal > 0; }));
        expected = See();
        ASSERT_EQ(expected.state, WLANDLL_LINK_INFRASTRUCTURE);
        fake_->HoldReplies({"STATUS", "SIGNAL_POLL"});
    }
    if (!GetParam().fromTheStart) {
        // What a getter that asked would see next; the event says the last answer is old.
        fake_->SetStatus(kScanning);
        fake_->Event("CTRL-EVENT-DISCONNECTED bssid=02:00:00:00:00:01 reason=3");
    }
    GetParam().fault(*fake_);

    EXPECT_EQ(See(), expected);
    EXPECT_EQ(See(), expected) << "a second poll";
    if (!GetParam().fromTheStart) {
        EXPECT_EQ(API_IsUnplug(), 0);
    }

    fake_->ReleaseReplies();
    if (GetParam().gone) {
        EXPECT_TRUE(Eventually([] { return API_IsUnplug() == 1; }));
    } else {
        const int now =
            GetParam().fromTheStart ? WLANDLL_LINK_INFRASTRUCTURE : WLANDLL_LINK_SCANNING;
        EXPECT_TRUE(Eventually([now] { return See().state == now; }));
        EXPECT_EQ(API_IsUnplug(), 0);
    }
}

const NeverWaitCase kNeverWaitCases[] = {
    {"BeforeTheFirstAnswer", true, [](test::FakeSupplicant&) {}, false},
    {"RepliesHeld", false, [](test::FakeSupplicant&) {}, false},
    {"RepliesLateBy300ms", false, [](test::FakeSupplicant& d) { d.Delay("", 300ms); }, false},
    {"RepliesLateBy1500ms", false, [](test::FakeSupplicant& d) { d.Delay("", 1500ms); }, true},
    {"RepliesToTheWrongRequest", false, [](test::FakeSupplicant& d) { d.RepeatPreviousReply(); },
     true},
    {"OnlyAttachAnswered", false, [](test::FakeSupplicant& d) { d.AnswerOnly({"ATTACH"}); }, true},
    {"EventFlood", false,
     [](test::FakeSupplicant& d) {
         for (int round = 0; round < 500; ++round) {
             d.Flood("CTRL-EVENT-BSS-ADDED 3 02:00:00:00:00:07", 4);
             d.Flood("CTRL-EVENT-SCAN-RESULTS", 1);
         }
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Daemons, NeverWait, ::testing::ValuesIn(kNeverWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeDaemonTest, TheSignalMonitorsChangesShowWithoutAPoll) {
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_TRUE(Eventually([] { return See().signal > 0; }));
    fake_->HoldReplies({"STATUS", "SIGNAL_POLL"});
    fake_->Event("CTRL-EVENT-SIGNAL-CHANGE above=0 signal=-80 noise=-95 txrate=2000");

    int rate = 0;
    int index = -1;
    EXPECT_TRUE(Eventually([&] {
        API_GetTxRate(&rate, &index);
        return See().signal == 40 && index == 1;  // -80 dBm, 2 Mbit/s
    })) << See()
        << ", rate index " << index;
    EXPECT_EQ(See().state, WLANDLL_LINK_INFRASTRUCTURE);
}

// ---- what the daemon is asked at rest ----------------------------------------------------

// The program's status polls for about as long as rounds of 20 ms take, counting the
// requests the daemon receives meanwhile. Long enough for a thread that asks at every poll
// or every half second to ask again, far shorter than the library's safety refresh (10 s)
// and its signal interval (2 s); nothing to tell when the machine stretched it that far.
constexpr int kQuietRounds = 60;
constexpr auto kQuietLongest = 1900ms;

bool PollRounds(int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        See();
        API_IsUnplug();
        std::this_thread::sleep_for(20ms);
    }
    return std::chrono::steady_clock::now() - start < kQuietLongest;
}

struct EventCase {
    const char* name;
    const char* event;
    bool changesStatus;  // the daemon is asked STATUS once after it
};

class StatusAfterEvents : public FakeDaemonTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(StatusAfterEvents, OnlyEventsThatChangeTheStatusAreFollowedByOne) {
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_TRUE(Eventually([] { return See().signal > 0; }));
    if (!PollRounds(5)) {
        GTEST_SKIP() << "the machine is too slow to tell";
    }
    const int statusBefore = fake_->Count("STATUS");
    fake_->SetStatus(kScanning);
    if (*GetParam().event != '\0') {
        fake_->Event(GetParam().event);
    }
    if (!PollRounds(kQuietRounds)) {
        GTEST_SKIP() << "the machine is too slow to tell";
    }

    EXPECT_EQ(fake_->Count("STATUS") - statusBefore, GetParam().changesStatus ? 1 : 0)
        << ::testing::PrintToString(fake_->Commands());
    EXPECT_EQ(See().state,
              GetParam().changesStatus ? WLANDLL_LINK_SCANNING : WLANDLL_LINK_INFRASTRUCTURE);
    EXPECT_EQ(fake_->Count("PING"), 0) << "the daemon answers; no need to ask whether it is there";
}

const EventCase kEventCases[] = {
    {"Disconnected", "CTRL-EVENT-DISCONNECTED bssid=02:00:00:00:00:01 reason=3", true},
    {"StateChange", "CTRL-EVENT-STATE-CHANGE id=0 state=0 BSSID=00:00:00:00:00:00", true},
    {"AssociationRejected", "CTRL-EVENT-ASSOC-REJECT bssid=02:00:00:00:00:01 status_code=1", true},
    {"TemporarilyDisabled",
     "CTRL-EVENT-SSID-TEMP-DISABLED id=0 ssid=\"Cafe\" auth_failures=1 duration=10", true},
    {"Connected", "CTRL-EVENT-CONNECTED - Connection to 02:00:00:00:00:01 completed", true},
    {"ScanStarted", "CTRL-EVENT-SCAN-STARTED ", false},
    {"BssAdded", "CTRL-EVENT-BSS-ADDED 3 02:00:00:00:00:07", false},
    {"SignalChange", "CTRL-EVENT-SIGNAL-CHANGE above=1 signal=-60 noise=-95 txrate=11000", false},
    {"NoEventAtAll", "", false},
};

INSTANTIATE_TEST_SUITE_P(Events, StatusAfterEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The wired driver, and some virtual ones, cannot tell the signal: asking again at every
// poll only costs the daemon.
TEST_F(FakeDaemonTest, ASignalPollTheDriverRefusesIsAskedAgainOnlyForANewLink) {
    fake_->RefuseSignalPoll();
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_TRUE(Eventually([this] { return See().state == 1 && fake_->Count("SIGNAL_POLL") > 0; }));
    if (!PollRounds(kQuietRounds)) {
        GTEST_SKIP() << "the machine is too slow to tell";
    }
    EXPECT_EQ(fake_->Count("SIGNAL_POLL"), 1);
    EXPECT_EQ(See().signal, 0);

    fake_->Event("CTRL-EVENT-CONNECTED - Connection to 02:00:00:00:00:01 completed");
    EXPECT_TRUE(Eventually([this] { return See().state == 1 && fake_->Count("SIGNAL_POLL") == 2; }))
        << ::testing::PrintToString(fake_->Commands());
}

// A daemon that reports a new link over and over is asked for the signal no more often than
// for the status: each poll is a station query of the driver.
TEST_F(FakeDaemonTest, ASignalPollAfterEveryNewLinkIsCappedLikeTheStatus) {
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_TRUE(Eventually([] { return See().signal > 0; }));
    const int statusBefore = fake_->Count("STATUS"), signalBefore = fake_->Count("SIGNAL_POLL");
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 100; ++round) {
        fake_->Flood("CTRL-EVENT-CONNECTED - Connection to 02:00:00:00:00:01 completed", 10);
        See();
        std::this_thread::sleep_for(20ms);
    }
    fake_->Settle();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int status = fake_->Count("STATUS") - statusBefore;
    const int signal = fake_->Count("SIGNAL_POLL") - signalBefore;
    EXPECT_LE(status, 2 * seconds + 2);
    EXPECT_LE(signal, 2 * seconds + 2) << "after 1000 new links in " << seconds << " s";
    EXPECT_GT(signal, 0) << "a new link's signal is still asked";
}

}  // namespace
