// CAdapter and the adapter library against a real supplicant daemon. in_netns.sh runs this
// program in a private network namespace; each test makes a veth pair there and starts the
// daemon with its wired driver on one end, which takes networks, reports its status and
// completes an open or ad hoc association without a radio.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "adapter/adapter.h"
#include "platform/system.h"
#include "settings/language_table.h"
#include "settings/profile_store.h"
#include "support/scratch_dir.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlansim_control.h"
#include "wpa/control_socket.h"
#include "wpa/network_config.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the daemon
// inherits the test's environment.
extern char** environ;

namespace {

constexpr char kInterface[] = "cvwpa0";
constexpr char kPeer[] = "cvwpa1";

// Returns 0 when the command succeeded. Its output is discarded, so a failure shows only in the
// result, which callers ignore where failing is acceptable.
int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Polls about every 20 ms and returns whether the condition came true in time. The condition is
// tested before the deadline, so it runs at least once, and one slow call can overrun the limit.
// The wait uses the standard library's sleep, which the empty hook set in SetUp does not affect.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Returns the first line without its line end, or an empty string when the file cannot be read,
// for instance because the interface is gone.
std::string SysFile(const std::string& name) {
    std::ifstream in("/sys/class/net/" + std::string(kInterface) + "/" + name);
    std::string value;
    std::getline(in, value);
    return value;
}

// Gives each test a new veth pair and a new daemon, and points the library at both through
// environment variables. Library and adapter state is global to the process, so it is reset before
// and after each test.
class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes a pair left by a run that was cut short. Usually there is none, so the result is
        // ignored. Deleting one end of a veth pair removes the other too.
        Shell(std::string("ip link del ") + kInterface);
        ASSERT_EQ(Shell(std::string("ip link add ") + kInterface + " type veth peer name " + kPeer),
                  0);
        // Both ends have to be up, because a veth end has no carrier while its peer is down.
        Shell(std::string("ip link set ") + kInterface + " up");
        Shell(std::string("ip link set ") + kPeer + " up");
        // Must be set before StartDaemon, which passes this directory to the daemon and looks for
        // the socket in it.
        control_ = (dir_.path() / "ctrl").string();
        StartDaemon();
        ::setenv("CORVANE_WLAN_INTERFACE", kInterface, 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", control_.c_str(), 1);
        ::unsetenv("WLANSIM_JOURNAL");
        WlanSim_Reset();
        g_adapterReady = 0;
        g_linkStatus = {};
        // Makes the program's own platform sleeps return at once, so that they do not slow the
        // tests.
        platform::testing::SetSleepHook([](DWORD) {});
    }

    void TearDown() override {
        // The library lets go of the daemon first; only then do the daemon and the interface go
        // away.
        g_adapter.Stop();
        StopDaemon(SIGTERM);
        Shell(std::string("ip link del ") + kInterface);
        ::unsetenv("CORVANE_WLAN_INTERFACE");
        ::unsetenv("CORVANE_WPA_CTRL_DIR");
        // Ends the journal that a test may have directed into its scratch directory.
        WlanSim_SetJournal(nullptr);
        WlanSim_Reset();
        platform::testing::SetSleepHook(nullptr);
    }

    // Starts the daemon and returns once it answers. A test may call it again after StopDaemon. A
    // control interface string set by a derived fixture replaces the plain directory on the
    // command line, but the socket is still looked for under control_.
    void StartDaemon() {
        const std::string log = (dir_.path() / "daemon.log").string();
        const std::string ctrl = ctrlInterface_.empty() ? control_ : ctrlInterface_;
        std::vector<std::string> args = {"wpa_supplicant", "-D", "wired", "-i",
                                         kInterface,       "-C", ctrl};
        // The pointers lead into the strings of args, which therefore must not change or go away
        // before the spawn. The null pointer added at the end marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Appending keeps the first daemon's output when a test starts a second one. Standard
        // output is opened first, since standard error is then made a copy of it.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Returns an error number instead of setting errno; 0 means that the process was started.
        ASSERT_EQ(posix_spawnp(&daemon_, "wpa_supplicant", &actions, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        // A started process may not have created its socket yet. Ask returns an empty string until
        // then, so this keeps trying until the daemon answers.
        ASSERT_TRUE(WaitFor([&] { return Ask("PING") == "PONG\n"; }))
            << "the daemon never answered";
    }

    void StopDaemon(int signal) {
        // Lets TearDown call this after a test has already stopped the daemon. The check matters:
        // kill with -1 would signal every process the test has permission to signal.
        if (daemon_ > 0) {
            ::kill(daemon_, signal);
            ::waitpid(daemon_, nullptr, 0);
            daemon_ = -1;
        }
    }

    // The daemon's answer on a connection of the test's own.
    std::string Ask(const std::string& command) {
        wpa::ControlSocket socket;
        if (!socket.Open(control_ + "/" + kInterface)) {
            // A failed connection and a missing answer both give an empty string, so callers can
            // poll with a plain comparison.
            return {};
        }
        return socket.Request(command, 1000).value_or(std::string());
    }

    std::vector<int> NetworkIds() {
        std::istringstream lines(Ask("LIST_NETWORKS"));
        std::string line;
        // The first line holds the column titles. Each later line starts with the network's id,
        // and atoi stops at the tab after it. With no answer the list is empty.
        std::getline(lines, line);
        std::vector<int> ids;
        while (std::getline(lines, line)) {
            ids.push_back(std::atoi(line.c_str()));
        }
        return ids;
    }

    // The id of the network corvane created, -1 when there is none; fails on two.
    int OwnNetwork() {
        int own = -1;
        for (int id : NetworkIds()) {
            // The id_str field tells corvane's network from the user's. A second match is reported
            // as a failure, but the loop goes on and the last match is returned.
            if (wpa::IsOwnTag(Field(id, "id_str"))) {
                EXPECT_EQ(own, -1) << "two networks carry corvane's tag";
                own = id;
            }
        }
        return own;
    }

    // Returns the daemon's answer unchanged: a text SSID keeps its quotes, as in "Cafe", a key is
    // shown as *, and a field that is not set gives FAIL with a line end.
    std::string Field(int id, const std::string& name) {
        return Ask("GET_NETWORK " + std::to_string(id) + " " + name);
    }

    LinkStatus Link() {
        LinkStatus status{};
        // Each call refreshes the status anew, which lets WaitFor poll it.
        g_adapter.RefreshLinkStatus(&status);
        return status;
    }

    // The plain starting profile: an open infrastructure network on channel 6. Tests change what
    // they need and build a new record for the next apply.
    static ProfileRecord Open(const std::string& ssid) {
        ProfileRecord r;
        r.networkMode = kInfrastructure;
        r.ssid = ssid;
        r.channel = 6;
        r.encryptionMode = kEncryptionOff;
        r.authenticationMode = kOpenSystem;
        r.keyLength = 64;
        r.defaultKey = 1;
        r.autoRate = 1;
        return r;
    }

    test::ScratchDir dir_;
    std::string control_;
    std::string ctrlInterface_;  // the daemon's ctrl_interface when not just the directory
    pid_t daemon_ = -1;
};

TEST_F(DaemonTest, OpensTheInterfaceAndReportsItsDetails) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    EXPECT_EQ(API_IsUnplug(), 0);
    EXPECT_EQ(API_GetWlanStandard(), 1);

    unsigned char mac[6] = {};
    ASSERT_EQ(API_GetMacAddress(mac), 1);
    // Six pairs of hex digits, five colons and the terminating zero make 18. Lower case matches
    // the way the kernel writes the address.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    EXPECT_EQ(text, SysFile("address"));

    char description[WLANDLL_DESCRIPTION_SIZE];
    char version[WLANDLL_DRIVER_VERSION_SIZE];
    ASSERT_EQ(API_GetDriverDescription(description, version), 1);
    EXPECT_STREQ(description, "cvwpa0 (virtual)");
    // The daemon's version follows once it has answered.
    EXPECT_TRUE(WaitFor([&] {
        API_GetDriverDescription(description, version);
        return std::string(version).rfind("wpa_supplicant 2.", 0) == 0;
    })) << version;
    EXPECT_EQ(API_IsXPConfig(), 0);  // no network manager in the namespace
}

TEST_F(DaemonTest, StatisticsAreTheKernelCounters) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    const struct {
        int index;
        const char* file;
    } rows[] = {{WLANDLL_STAT_TX_PACKETS, "tx_packets"},
                {WLANDLL_STAT_TX_BYTES, "tx_bytes"},
                {WLANDLL_STAT_RX_PACKETS, "rx_packets"},
                {WLANDLL_STAT_RX_BYTES, "rx_bytes"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // The daemon may send a frame meanwhile: the value lies between two readings.
        const unsigned long before =
            std::stoul("0" + SysFile(std::string("statistics/") + row.file));
        uint32_t counters[WLANDLL_STATISTICS_COUNT];
        ASSERT_EQ(API_GetStatistics(counters), 1);
        // The leading 0 turns an unreadable file into 0 instead of an exception from stoul. The
        // number is still read as decimal.
        const unsigned long after =
            std::stoul("0" + SysFile(std::string("statistics/") + row.file));
        EXPECT_GE(counters[row.index], before);
        EXPECT_LE(counters[row.index], after);
        // Without traffic the readings would all be 0 and the two comparisons above would prove
        // nothing.
        EXPECT_GT(after, 0u) << "no traffic to compare";
        EXPECT_EQ(counters[WLANDLL_STAT_TX_RETRIES], 0u);
    }
}

// What each kind of apply sequence leaves in the daemon.
struct ApplyCase {
    const char* name;
    // Changes the record that Open("Cafe") built, before it is applied.
    std::function<void(ProfileRecord&)> configure;
    std::vector<std::pair<const char*, const char*>> fields;  // GET_NETWORK name, value
    int linkState;  // reached with the wired driver; -1 when it cannot link
};

// Runs the one test below for each ApplyCase, each time with a new interface and daemon from
// DaemonTest.
class ApplySequence : public DaemonTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplySequence, CommitsOneNetworkTheDaemonHolds) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord record = Open("Cafe");
    GetParam().configure(record);
    g_adapter.ApplySettings(record);

    const int id = OwnNetwork();
    // Stops here, because without an id the field queries below would have no network to ask
    // about.
    ASSERT_GE(id, 0) << "no network committed";
    for (const auto& [name, value] : GetParam().fields) {
        EXPECT_EQ(Field(id, name), value) << name;
    }
    // WEP, WPA and the any-network entry cannot link over the wired driver, so for those cases
    // just the stored fields are checked.
    if (GetParam().linkState >= 0) {
        EXPECT_TRUE(WaitFor([&] { return Link().linkState == GetParam().linkState; }))
            << "link state " << Link().linkState;
        EXPECT_EQ(API_GetStatusAuthStatus(), WLANDLL_AUTH_OK);
    }
    // The wired driver has no frequency: the configured channel, never 0, which would hide
    // the window.
    EXPECT_EQ(API_GetChannel(), record.channel);
}

// The expected fields are the daemon's raw answers. An asterisk proves that a key was stored
// without showing it, and FAIL proves that a field was left unset.
const ApplyCase kApplyCases[] = {
    {"OpenNetwork",
     [](ProfileRecord&) {},
     {{"ssid", "\"Cafe\""}, {"key_mgmt", "NONE"}, {"auth_alg", "OPEN"}, {"mode", "0"}},
     WLANDLL_LINK_INFRASTRUCTURE},
    {"Wep64SharedKey",
     [](ProfileRecord& r) {
         r.encryptionMode = kWep;
         r.authenticationMode = kSharedKey;
         r.keyLength = 64;
         // Key 3 counted from 1 becomes wep_tx_keyidx 2 counted from 0.
         r.defaultKey = 3;
         // An empty string leaves its slot unset: wep_key0 and wep_key2 answer with an asterisk,
         // wep_key1 with FAIL.
         r.wepKeys64 = {"0102030405", "", "a1b2c3d4e5", ""};
     },
     {{"key_mgmt", "NONE"},
      {"auth_alg", "SHARED"},
      {"wep_key0", "*"},
      {"wep_key1", "FAIL\n"},
      {"wep_key2", "*"},
      {"wep_tx_keyidx", "2"}},
     -1},
    {"Wep128Automatic",
     [](ProfileRecord& r) {
         r.encryptionMode = kWep;
         r.authenticationMode = kAuthAuto;
         r.keyLength = 128;
         // The key is in the first slot, which matches the default key 1 from Open and so index 0
         // in the daemon.
         r.wepKeys128 = {std::string(26, 'A'), "", "", ""};
     },
     {{"auth_alg", "OPEN SHARED"}, {"wep_key0", "*"}, {"wep_tx_keyidx", "0"}},
     -1},
    {"WpaPsk",
     [](ProfileRecord& r) {
         r.encryptionMode = kAes;
         r.authenticationMode = kWpaPsk;
         r.wpaPassphrase = "correct horse battery";
     },
     {{"key_mgmt", "WPA-PSK"}, {"psk", "*"}},
     -1},
    {"AdHocOnChannel11",
     [](ProfileRecord& r) {
         r.networkMode = kAdHoc;
         // The daemon wants a frequency: 2407 + 5 * 11 = 2462 MHz.
         r.channel = 11;
         r.ssid = "Party";
     },
     {{"ssid", "\"Party\""}, {"mode", "1"}, {"frequency", "2462"}, {"beacon_int", "100"}},
     WLANDLL_LINK_ADHOC},
    {"AnyNetwork",
     [](ProfileRecord& r) {
         // Built from the language table, so that the text matches the entry in whichever language
         // is loaded. The network is committed without an SSID and with priority 0.
         r.ssid =
             "ANY " + g_languageTable.Lookup("Configuration Tab", "(First Available Access Point)");
     },
     {{"ssid", "FAIL\n"}, {"key_mgmt", "NONE"}, {"priority", "0"}},
     -1},
};

// The case name becomes the end of the test's name. GoogleTest accepts just letters, digits and
// underscores there, so case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, ApplySequence, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaemonTest, AnSsidFromTheAirReachesTheDaemonByteForByte) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    // Holds quotes, a backslash, a byte above 127 and a control character, 16 bytes in all, which
    // give the 32 hex digits expected below.
    const std::string ssid = "a\"b\\c\xff\x01 \"quoted\"";
    // The network type and the SSID are enough for the library to commit a network.
    ASSERT_EQ(API_SetNetworkType(1), 1);
    ASSERT_EQ(API_SetSSID(ssid.c_str()), 1);
    const int id = OwnNetwork();
    ASSERT_GE(id, 0);
    // Not printable, so the daemon shows it in hex.
    EXPECT_EQ(Field(id, "ssid"), "6122625c63ff01202271756f74656422");

    ASSERT_TRUE(WaitFor([&] { return Link().linkState == WLANDLL_LINK_INFRASTRUCTURE; }));
    int state = 0;
    int mode = 0;
    char linked[WLANDLL_LINK_SSID_SIZE];
    unsigned char bssid[6];
    ASSERT_EQ(API_GetStatusLinkInfo(&state, &mode, linked, bssid), 1);
    // strnlen keeps the read inside the buffer even if no zero byte follows the SSID.
    EXPECT_EQ(std::string(linked, strnlen(linked, sizeof linked)), ssid);
}

TEST_F(DaemonTest, TheUsersOwnNetworksStayAsTheyAre) {
    const std::string user = Ask("ADD_NETWORK");
    // ADD_NETWORK answers with the id of the new network.
    const int userId = std::atoi(user.c_str());
    // The quotes are part of the daemon's syntax; without them it would read the value as hex
    // digits.
    ASSERT_EQ(Ask("SET_NETWORK " + std::to_string(userId) + " ssid \"home\""), "OK\n");
    ASSERT_EQ(Ask("SET_NETWORK " + std::to_string(userId) + " key_mgmt NONE"), "OK\n");
    ASSERT_EQ(Ask("SET_NETWORK " + std::to_string(userId) + " priority 5"), "OK\n");
    ASSERT_EQ(Ask("ENABLE_NETWORK " + std::to_string(userId)), "OK\n");

    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord first = Open("First");
    g_adapter.ApplySettings(first);
    ProfileRecord second = Open("Second");
    g_adapter.ApplySettings(second);

    // The user's network and one of corvane's: the second apply replaced the first one's network
    // instead of adding a third.
    EXPECT_EQ(NetworkIds().size(), 2u);
    EXPECT_EQ(Field(userId, "ssid"), "\"home\"");
    EXPECT_EQ(Field(userId, "priority"), "5");
    // Selecting a network in the daemon disables the others, so this flag would mean that the
    // user's network had been shut out.
    EXPECT_EQ(Ask("LIST_NETWORKS").find("[DISABLED]"), std::string::npos);
    const int own = OwnNetwork();
    EXPECT_EQ(Field(own, "ssid"), "\"Second\"");
    EXPECT_EQ(Field(own, "priority"), "6");  // preferred over the user's while in range
}

TEST_F(DaemonTest, TheSameSettingsAgainKeepTheNetworkAndItsLink) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord record = Open("Cafe");
    g_adapter.ApplySettings(record);
    const int id = OwnNetwork();
    ASSERT_TRUE(WaitFor([&] { return Link().linkState == WLANDLL_LINK_INFRASTRUCTURE; }));
    // Built anew because applying may have changed the record.
    record = Open("Cafe");
    g_adapter.ApplySettings(record);
    EXPECT_EQ(OwnNetwork(), id);
    // Checked at once, without WaitFor, so that a link that dropped and came back later is not
    // mistaken for one that was kept.
    EXPECT_EQ(Link().linkState, WLANDLL_LINK_INFRASTRUCTURE);
}

// Every start applies the current profile: unchanged, it must not drop the link, though the
// new run remembers nothing and the daemon hands no key back.
TEST_F(DaemonTest, AnUnchangedNetworkOfAnEarlierRunKeepsItsLinkAndAChangedOneIsReplaced) {
    struct Run {
        const char* what;
        std::function<void(ProfileRecord&)> configure;
        // Whether the network must have the same id as after the run before it.
        bool kept;
    };
    // Makes a configure function for one passphrase. It keeps the pointer, not the text, so it
    // must be given a string that lives on, such as a literal.
    const auto psk = [](const char* passphrase) {
        return [passphrase](ProfileRecord& r) {
            r.encryptionMode = kAes;
            r.authenticationMode = kWpaPsk;
            r.wpaPassphrase = passphrase;
        };
    };
    // The order matters, since each run is compared with the network the previous one left. The
    // same passphrase keeps the network because it follows a run that used it; the first run
    // starts from id -1 and so counts as a change.
    const Run runs[] = {
        {"the first run", [](ProfileRecord&) {}, false},
        {"the same open network", [](ProfileRecord&) {}, true},
        {"another channel", [](ProfileRecord& r) { r.channel = 11; }, true},  // no field for it
        {"a passphrase", psk("correct horse battery"), false},
        {"the same passphrase", psk("correct horse battery"), true},
        {"another passphrase", psk("correct horse staple"), false},
    };
    int id = -1;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        g_adapter.Stop();
        WlanSim_Reset();  // a new run of the program
        g_adapterReady = 0;
        ASSERT_EQ(g_adapter.CheckAdapter(), 1);
        ProfileRecord record = Open("Cafe");
        run.configure(record);
        g_adapter.ApplySettings(record);
        const int now = OwnNetwork();
        EXPECT_EQ(now == id, run.kept) << "network " << id << " became " << now;
        EXPECT_EQ(NetworkIds().size(), 1u);
        // The wired driver cannot complete a WPA link, so just the open runs wait for one.
        if (record.authenticationMode != kWpaPsk) {
            EXPECT_TRUE(WaitFor([&] { return Link().linkState == WLANDLL_LINK_INFRASTRUCTURE; }));
        }
        id = now;
    }
}

TEST_F(DaemonTest, ANetworkFromAnEarlierRunIsReplacedNotDuplicated) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord record = Open("Cafe");
    g_adapter.ApplySettings(record);
    g_adapter.Stop();
    WlanSim_Reset();  // a new run of the program
    g_adapterReady = 0;
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    record = Open("Library");
    g_adapter.ApplySettings(record);
    // The new run must recognise the old network as its own; otherwise Cafe and Library would both
    // be listed.
    EXPECT_EQ(NetworkIds().size(), 1u);
    EXPECT_EQ(Field(OwnNetwork(), "ssid"), "\"Library\"");
}

TEST_F(DaemonTest, WhatTheDaemonCannotDoIsRejectedAndCommitsNothing) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord record = Open("Cafe");
    g_adapter.ApplySettings(record);
    // Remembered to show further down that a failed sequence leaves this network in place.
    const int id = OwnNetwork();

    EXPECT_EQ(API_SetTxPower(6, 50), 0);
    EXPECT_EQ(API_GetTxPower(6), 0);
    EXPECT_EQ(API_SetPreambleMode(0), 0);
    EXPECT_EQ(API_SetFragmentationThreshold(512), 0);
    EXPECT_EQ(API_SetRTSThreshold(512), 0);
    EXPECT_EQ(API_SetPowerSaveMode(1), 0);
    EXPECT_EQ(API_SetTxRate(0, 1), 0);
    EXPECT_EQ(API_SetPrivacy(1, 256), 0);

    // WPA-None in ad hoc mode has no counterpart in the daemon: the whole sequence fails.
    ProfileRecord adHocWpa = Open("Cell");
    adHocWpa.networkMode = kAdHoc;
    adHocWpa.encryptionMode = kTkip;
    adHocWpa.authenticationMode = kWpaNone;
    adHocWpa.wpaPassphrase = "passphrase";
    g_adapter.ApplySettings(adHocWpa);
    // The same id and SSID as before: the failed sequence neither removed nor altered the
    // committed network.
    EXPECT_EQ(OwnNetwork(), id);
    EXPECT_EQ(Field(id, "ssid"), "\"Cafe\"");

    // A key that is not hexadecimal never reaches the daemon.
    EXPECT_EQ(API_SetWEPKey(0, 64, "01020304zz"), 0);
    // Five characters, while a WPA passphrase needs at least eight.
    EXPECT_EQ(API_SetWPAPSKKey(2, "short", "Cafe"), 0);
}

TEST_F(DaemonTest, TheCountryBecomesTheDaemonsCountry) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    // Country 5 is France, hence the FR below. Number 11 is refused with 0.
    EXPECT_EQ(g_adapter.SetChannelPlanByCountry(5), 1);
    // Set by the library's thread: the window does not wait for it.
    EXPECT_TRUE(WaitFor([&] { return Ask("GET country") == "FR"; })) << Ask("GET country");
    EXPECT_EQ(g_adapter.SetChannelPlanByCountry(11), 0);
}

TEST_F(DaemonTest, SurveyEndsWithinItsTimeOnADriverThatCannotScan) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    WlanSurveyEntry entries[WLANDLL_SURVEY_CAPACITY];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(API_SiteSurvey(entries), 0);
    // Bounds the wait for scan results that this driver will not deliver.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(7));
}

TEST_F(DaemonTest, RemovingTheInterfaceIsAnUnplug) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ASSERT_EQ(Shell(std::string("ip link del ") + kInterface), 0);
    EXPECT_TRUE(WaitFor([] { return API_IsUnplug() == 1; }));
    API_Stop();
    // With the interface gone there is nothing to open. The delete command in TearDown then fails
    // too, which is ignored.
    EXPECT_EQ(API_Initialize(), 0);
}

TEST_F(DaemonTest, AKilledDaemonIsAnUnplugAndANewOneIsFoundAgain) {
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    // SIGKILL gives the daemon no chance to say goodbye or to remove its socket, so the library
    // has to notice the loss by itself.
    StopDaemon(SIGKILL);
    EXPECT_TRUE(WaitFor([] { return API_IsUnplug() == 1; }));
    API_Stop();
    EXPECT_EQ(API_Initialize(), 0);

    ::unlink((control_ + "/" + kInterface).c_str());  // what a killed daemon leaves behind
    StartDaemon();
    EXPECT_EQ(API_Initialize(), 1);
    EXPECT_EQ(API_IsUnplug(), 0);
}

TEST_F(DaemonTest, TheJournalKeepsNoSecret) {
    const std::string journal = (dir_.path() / "journal.txt").string();
    // Set before the adapter is opened, so that the journal covers the whole run, with a WPA and a
    // WEP sequence.
    ASSERT_EQ(WlanSim_SetJournal(journal.c_str()), 1);
    ASSERT_EQ(g_adapter.CheckAdapter(), 1);
    ProfileRecord record = Open("Cafe");
    record.encryptionMode = kAes;
    record.authenticationMode = kWpaPsk;
    record.wpaPassphrase = "correct horse battery";
    g_adapter.ApplySettings(record);
    record = Open("Cafe");
    record.encryptionMode = kWep;
    // The open profile's key length is 64, so this is the key set that gets sent.
    record.wepKeys64 = {"0a0b0c0d0e", "", "", ""};
    g_adapter.ApplySettings(record);

    const std::string text = test::ReadFile(journal);
    EXPECT_EQ(text.find("correct horse"), std::string::npos);
    EXPECT_EQ(text.find("0a0b0c0d0e"), std::string::npos);
    // Shows that the passphrase call was written down with its secret masked; an empty journal
    // would pass the two checks above.
    EXPECT_NE(text.find("API_SetWPAPSKKey(2, \"(hidden)\""), std::string::npos) << text;
}

// Who may put a socket in the daemon's directory decides whether the library trusts it.
struct TrustCase {
    const char* name;
    std::function<void(const std::string& control)> change;  // after the daemon started
    bool trusted;
};

// Repeats the daemon setup with group access, then changes one permission or owner per case. The
// library's answer is checked twice, as the test's own user and as a plain member of the group.
class ControlSocketTrust : public DaemonTest, public ::testing::WithParamInterface<TrustCase> {
protected:
    // The daemon's usual setup: its directory and socket open to one group.
    void SetUp() override {
        const group* netdev = ::getgrnam("netdev");
        // Falls back to a number when the system has no such group. The group is passed to the
        // daemon as a number, so it needs no name.
        group_ = netdev != nullptr ? netdev->gr_gid : 65534;
        ::chmod(dir_.path().c_str(), 0755);
        // Must be set before the base SetUp, which starts the daemon with it. This is the daemon's
        // own syntax for a directory and its group.
        ctrlInterface_ =
            "DIR=" + (dir_.path() / "ctrl").string() + " GROUP=" + std::to_string(group_);
        DaemonTest::SetUp();
    }

    // A member of that group who is not root: asks the daemon through the library's client.
    bool GroupMemberGetsAnAnswer() {
        // A child process gives up its rights, so the test keeps its own for the clean-up. It
        // leaves through _exit, which skips the exit handlers copied from the parent.
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {group_};
            bool answered = false;
            // The user id changes last, because after that the process may no longer set its
            // groups. Membership comes from the supplementary group alone; the main group is
            // 65534.
            if (::setgroups(1, groups) == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {
                wpa::ControlSocket socket;
                answered = socket.Open(control_ + "/" + kInterface) &&
                           socket.Request("PING", 1000) == "PONG\n";
            }
            ::_exit(answered ? 0 : 1);
        }
        // This starting value does not read as a normal exit, so a failed waitpid gives false.
        int status = 1;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    gid_t group_ = 0;
};

TEST_P(ControlSocketTrust, TheDaemonsOwnSetupIsUsedAndOneOthersMayChangeIsNot) {
    struct stat st {};
    ASSERT_EQ(::stat(control_.c_str(), &st), 0);
    // If the daemon had not applied the group, the cases below would say nothing about a group
    // setup.
    ASSERT_EQ(st.st_gid, group_) << "the daemon did not take its group";
    GetParam().change(control_);
    // The adapter library and the socket client in the child must come to the same decision.
    EXPECT_EQ(API_Initialize(), GetParam().trusted ? 1 : 0);
    EXPECT_EQ(GroupMemberGetsAnAnswer(), GetParam().trusted);
}

// The first case changes nothing and must be accepted although the group can write to the
// directory. The second opens the directory to all users, with the sticky bit set. The third gives
// the socket to another user; -1 leaves its group unchanged.
const TrustCase kTrustCases[] = {
    {"GroupWritableDirectoryOfRoot", [](const std::string&) {}, true},
    {"DirectoryWritableByEveryone",
     [](const std::string& control) { ::chmod(control.c_str(), 01777); }, false},
    {"SocketOfAnotherUser",
     [](const std::string& control) {
         ::chown((control + "/" + kInterface).c_str(), 65533, static_cast<gid_t>(-1));
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Setups, ControlSocketTrust, ::testing::ValuesIn(kTrustCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
