// The client of the daemon's control socket on its own: which socket it trusts, which
// datagram it takes for a reply, and what a request that goes unanswered does to its
// connection.
#include "wpa/control_socket.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "fake_supplicant.h"
#include "support/scratch_dir.h"
#include "wpa/wpa_text.h"

namespace {

using namespace std::chrono_literals;

// ---- which datagram answers which command ------------------------------------------------

struct FitCase {
    const char* name;
    const char* command;
    // The line end is part of the form. For ADD_NETWORK, "12\n" is a new id but "5" is not,
    // because a value read by GET_NETWORK comes without a newline; for the same reason "4\n" does
    // not answer GET_NETWORK.
    const char* reply;
    bool fits;
};

class ReplyFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(ReplyFits, OnlyTheFormOfThisCommandsReply) {
    // The wpa:: prefix is needed: inside this test the bare name means the fixture class.
    EXPECT_EQ(wpa::ReplyFits(GetParam().command, GetParam().reply), GetParam().fits);
}

// Most of the false rows pair a command with a well-formed reply to some other command, as a late
// or repeated datagram would. A refusal such as FAIL counts as an answer where the command can
// fail, so the caller learns of it instead of waiting for the timeout.
const FitCase kFitCases[] = {
    {"PongAnswersPing", "PING", "PONG\n", true},
    {"StatusDoesNotAnswerPing", "PING", "wpa_state=COMPLETED\n", false},
    {"OkDoesNotAnswerPing", "PING", "OK\n", false},
    {"StatusWithItsState", "STATUS", "bssid=02:00:00:00:00:01\nwpa_state=COMPLETED\n", true},
    {"SignalDoesNotAnswerStatus", "STATUS", "RSSI=-60\nLINKSPEED=11\n", false},
    {"PongDoesNotAnswerStatus", "STATUS", "PONG\n", false},
    {"SignalValues", "SIGNAL_POLL", "RSSI=-60\nLINKSPEED=11\nNOISE=-95\n", true},
    {"SignalRefused", "SIGNAL_POLL", "FAIL\n", true},
    {"StatusDoesNotAnswerSignal", "SIGNAL_POLL", "wpa_state=SCANNING\naddress=02:00:00:00:00:99\n",
     false},
    {"NetworkList", "LIST_NETWORKS", "network id / ssid / bssid / flags\n0\thome\tany\t\n", true},
    {"QuotedValueDoesNotAnswerList", "LIST_NETWORKS", "\"corvane\"", false},
    {"NewNetworkId", "ADD_NETWORK", "12\n", true},
    {"PriorityDoesNotAnswerAdd", "ADD_NETWORK", "5", false},
    {"NegativeIdIsNoId", "ADD_NETWORK", "-1\n", false},
    {"TagValue", "GET_NETWORK 3 id_str", "\"corvane\"", true},
    {"UnsetValue", "GET_NETWORK 3 id_str", "FAIL\n", true},
    {"OkDoesNotAnswerGet", "GET_NETWORK 3 id_str", "OK\n", false},
    {"NewIdDoesNotAnswerGet", "GET_NETWORK 3 priority", "4\n", false},
    {"ListDoesNotAnswerGet", "GET_NETWORK 3 priority", "network id / ssid / bssid / flags\n",
     false},
    {"SettingAccepted", "SET_NETWORK 3 ssid \"x\"", "OK\n", true},
    {"SettingRefused", "SET_NETWORK 3 ssid \"x\"", "FAIL\n", true},
    {"QuotedValueDoesNotAnswerSet", "SET_NETWORK 3 ssid \"x\"", "\"corvane\"", false},
    {"PongDoesNotAnswerRemove", "REMOVE_NETWORK 3", "PONG\n", false},
    {"BusyScan", "SCAN freq=2412-2484", "FAIL-BUSY\n", true},
    {"ScanResults", "SCAN_RESULTS", "bssid / frequency / signal level / flags / ssid\n", true},
    {"OkDoesNotAnswerScanResults", "SCAN_RESULTS", "OK\n", false},
    {"UnknownCommandRefused", "SET country FR", "UNKNOWN COMMAND\n", true},
};

INSTANTIATE_TEST_SUITE_P(Replies, ReplyFits, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a request without its reply ---------------------------------------------------------

class ControlSocketTest : public ::testing::Test {
protected:
    // The directory is made before the fake daemon puts its socket there. Its mode is then set
    // outright, since the umask shapes what create_directory makes, and it leaves out group write,
    // which is refused for a directory that root does not own.
    void SetUp() override {
        control_ = (dir_.path() / "ctrl").string();
        std::filesystem::create_directory(control_);
        ::chmod(control_.c_str(), 0750);
        fake_ = std::make_unique<test::FakeSupplicant>(control_, "cvfake0");
        // Networks are numbered from 0 in the order added, so 0 is tagged corvane and 1 mine. The
        // tests tell by the tag whose answer they got.
        fake_->AddNetwork({{"id_str", "\"corvane\""}}, false);
        fake_->AddNetwork({{"id_str", "\"mine\""}});
    }

    // Declared first so that it is destroyed last, after the fake daemon whose socket lies inside
    // it.
    test::ScratchDir dir_;
    std::string control_;
    std::unique_ptr<test::FakeSupplicant> fake_;
};

TEST_F(ControlSocketTest, ALateReplyNeverAnswersTheNextRequest) {
    wpa::ControlSocket socket;
    ASSERT_TRUE(socket.Open(fake_->path()));
    // The reply comes 500 ms after the first request has given up at 1000 ms, well within the 2000
    // ms the second one waits. Both replies have the same form, so ReplyFits could not tell them
    // apart; only a new connection keeps the late one out.
    fake_->Delay("GET_NETWORK 0", 1500ms);
    EXPECT_EQ(socket.Request("GET_NETWORK 0 id_str", 1000), std::nullopt);
    EXPECT_FALSE(socket.Connected());
    // Network 0's answer arrives while this one waits; it must not pass for network 1's.
    EXPECT_EQ(socket.Request("GET_NETWORK 1 id_str", 2000), "\"mine\"");
    EXPECT_FALSE(socket.Broken());
}

TEST_F(ControlSocketTest, AReplyToAnotherRequestIsRefusedAndTheConnectionStartsOver) {
    fake_->RepeatPreviousReply();
    wpa::ControlSocket socket;
    ASSERT_TRUE(socket.Open(fake_->path()));
    EXPECT_EQ(socket.Request("PING", 1000), "PONG\n");
    // The daemon sends PING's answer again before STATUS's.
    EXPECT_EQ(socket.Request("STATUS", 1000), std::nullopt);
    // PONG does not fit STATUS, so the connection is dropped rather than read further. The next
    // request connects again by itself, with no call to Open.
    EXPECT_FALSE(socket.Connected());
    const std::optional<std::string> status = socket.Request("STATUS", 1000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(wpa::ParseKeyValues(*status)["wpa_state"], "COMPLETED");
}

TEST_F(ControlSocketTest, AReplacedConnectionIsAttachedAgainAndSaysSo) {
    wpa::ControlSocket socket;
    ASSERT_TRUE(socket.Open(fake_->path()));
    ASSERT_TRUE(socket.Attach(1000));
    // A caller compares this number with one it saved to learn that the connection was replaced
    // and events may have been missed.
    const uint64_t before = socket.Generation();
    fake_->Delay("STATUS", 1500ms);
    EXPECT_EQ(socket.Request("STATUS", 1000), std::nullopt);
    EXPECT_NE(socket.Generation(), before) << "events of the gap are lost without a word";
    fake_->Settle();
    fake_->Delay("STATUS", 0ms);

    // This request brings up the new connection. The event is sent only afterwards, and it arrives
    // without a second call to Attach, so the socket must have attached again on its own.
    ASSERT_TRUE(socket.Request("PING", 1000).has_value());
    fake_->Event("CTRL-EVENT-TERMINATING");
    EXPECT_EQ(socket.NextEvent(1000), "CTRL-EVENT-TERMINATING");
}

// ---- which socket is trusted -------------------------------------------------------------

enum class Owner { Root, Caller, Stranger };

struct TrustCase {
    const char* name;
    Owner directoryOwner;
    unsigned directoryMode;
    Owner socketOwner;
    unsigned socketMode;
    const char* refusal;  // part of the reason, or nullptr when trusted
    // Plain unless a row says otherwise. The link shapes put a symbolic link in place of the
    // socket or of its directory, and RegularFile puts an ordinary file where the socket should
    // be.
    enum { Plain, SocketLink, DirectoryLink, RegularFile } shape = Plain;
};

// The user the check runs as, and another one, when the test can make files of others.
constexpr uid_t kCaller = 65534;
// Must differ from kCaller and from 0, or a stranger's files would count as the caller's own or
// root's.
constexpr uid_t kStranger = 65533;

class SocketTrust : public ::testing::TestWithParam<TrustCase> {
protected:
    // Decides how much can be set up: only root can give files to other users and then ask as one
    // of them.
    bool root_ = ::geteuid() == 0;

    uid_t Uid(Owner o) const {
        // Without root every owner comes down to the user running the test, which is why the test
        // skips rows that name anyone but the caller.
        if (!root_) {
            return ::geteuid();
        }
        return o == Owner::Root ? 0 : o == Owner::Caller ? kCaller : kStranger;
    }

    // Leaves a socket file with nobody behind it: bind creates the file and closing the descriptor
    // does not remove it. That is enough for a check that looks at files only.
    static void MakeSocket(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The structure starts zeroed and the last byte is left alone, so the path is always
        // terminated.
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
        ::close(fd);
    }

    // The reason, asked as the caller: as root, in a child that has become another user.
    std::optional<std::string> DistrustAsCaller(const std::string& path) const {
        if (!root_) {
            return wpa::SocketDistrust(path);
        }
        int out[2];
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            // The exit code carries the verdict: 0 for accepted, 1 for refused with the reason in
            // the pipe, 2 when the check could not be made or its reason not passed on.
            int code = 2;
            // The order matters: once the effective user is no longer root, the groups can no
            // longer be changed. Doing this in a child leaves the test itself root, to clean up
            // afterwards.
            if (::setgroups(0, nullptr) == 0 && ::setegid(kCaller) == 0 &&
                ::seteuid(kCaller) == 0) {
                const std::optional<std::string> reason = wpa::SocketDistrust(path);
                code = reason ? 1 : 0;
                if (reason && ::write(out[1], reason->data(), reason->size()) < 0) {
                    code = 2;
                }
            }
            ::_exit(code);
        }
        ::close(out[1]);
        std::string reason;
        char buffer[256];
        // Reads until the child's end closes, which works only because the parent has already
        // closed its own copy of the write end. Reading before waitpid also means the child cannot
        // get stuck on a full pipe while the parent waits for it.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
            reason.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "the check did not run";
        return WEXITSTATUS(status) == 1 ? std::optional(reason) : std::nullopt;
    }

    test::ScratchDir dir_;
};

TEST_P(SocketTrust, RefusesWhatAnotherUserCouldHavePutInTheDaemonsPlace) {
    const TrustCase& c = GetParam();
    if (!root_ && (c.directoryOwner != Owner::Caller || c.socketOwner != Owner::Caller)) {
        GTEST_SKIP() << "files of root or another user can only be made as root";
    }
    // The caller must be able to look into the scratch directory.
    ::chmod(dir_.path().c_str(), 0755);
    const std::string real = (dir_.path() / "ctrl").string();
    std::filesystem::create_directory(real);
    // Files are always made under the real directory; only the path handed to the check goes
    // through the link.
    const std::string directory =
        c.shape == TrustCase::DirectoryLink ? (dir_.path() / "link").string() : real;
    if (c.shape == TrustCase::DirectoryLink) {
        std::filesystem::create_directory_symlink(real, directory);
    }
    const std::string path = real + "/wlan0";
    if (c.shape == TrustCase::RegularFile) {
        test::WriteFile(path, "");
    } else if (c.shape == TrustCase::SocketLink) {
        // The link leads to a real socket in the same directory, so the link itself is what must
        // be refused and not its target.
        MakeSocket(real + "/elsewhere");
        std::filesystem::create_symlink(real + "/elsewhere", path);
    } else {
        MakeSocket(path);
    }
    ASSERT_EQ(::lchown(path.c_str(), Uid(c.socketOwner), 0), 0);
    // chmod follows links and would change the target, so the mode is not applied in this shape.
    if (c.shape != TrustCase::SocketLink) {
        ASSERT_EQ(::chmod(path.c_str(), c.socketMode), 0);
    }
    // The daemon's group is the caller's, as netdev is for a user allowed to use it.
    ASSERT_EQ(::chown(real.c_str(), Uid(c.directoryOwner), root_ ? kCaller : ::getegid()), 0);
    ASSERT_EQ(::chmod(real.c_str(), c.directoryMode), 0);

    const std::optional<std::string> reason = DistrustAsCaller(directory + "/wlan0");
    if (c.refusal == nullptr) {
        EXPECT_EQ(reason, std::nullopt);
    } else {
        ASSERT_TRUE(reason.has_value()) << "trusted";
        // Looks for the row's words in the reason, so a setup refused on some other ground fails
        // the test.
        EXPECT_NE(reason->find(c.refusal), std::string::npos) << *reason;
    }
}

// Mode 0770 on the directory is accepted when root owns it but refused when the caller does. The
// sticky bit earns no exception: 01777 is refused in the same words as 0777. The socket itself may
// be writable by its group, but not by everyone.
const TrustCase kTrustCases[] = {
    {"DaemonsSetupWithAGroup", Owner::Root, 0770, Owner::Root, 0770, nullptr},
    {"DaemonsSetupWithoutAGroup", Owner::Root, 0750, Owner::Root, 0770, nullptr},
    {"CallersOwnDaemon", Owner::Caller, 0700, Owner::Caller, 0700, nullptr},
    {"DirectoryOfAnotherUser", Owner::Stranger, 0755, Owner::Root, 0770, "belongs to user"},
    {"DirectoryWritableByEveryone", Owner::Root, 0777, Owner::Root, 0770, "writable by every user"},
    {"StickyDirectoryWritableByEveryone", Owner::Root, 01777, Owner::Root, 0770,
     "writable by every user"},
    {"GroupWritableDirectoryNotRoots", Owner::Caller, 0770, Owner::Caller, 0700,
     "writable by its group"},
    {"SocketOfAnotherUser", Owner::Root, 0770, Owner::Stranger, 0770, "belongs to user"},
    {"SocketWritableByEveryone", Owner::Root, 0750, Owner::Root, 0777, "writable by every user"},
    {"SocketIsALink", Owner::Root, 0750, Owner::Root, 0770, "symbolic link", TrustCase::SocketLink},
    {"DirectoryIsALink", Owner::Root, 0750, Owner::Root, 0770, "symbolic link",
     TrustCase::DirectoryLink},
    {"NotASocket", Owner::Root, 0750, Owner::Root, 0660, "not a socket", TrustCase::RegularFile},
};

INSTANTIATE_TEST_SUITE_P(Setups, SocketTrust, ::testing::ValuesIn(kTrustCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlSocketTest, AnUntrustedSocketIsNeitherOpenedNorSentToAndSaidOnce) {
    ::chmod(control_.c_str(), 0777);
    ::testing::internal::CaptureStderr();
    wpa::ControlSocket socket;
    EXPECT_FALSE(socket.Open(fake_->path()));
    // errno is read straight after Open, before another call can change it.
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(socket.Open(fake_->path()));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Compares everything written to standard error, so a second line from the second Open would
    // fail here.
    EXPECT_EQ(said, "WlanDll: not using the control socket " + fake_->path() + ": its directory " +
                        control_ + " is writable by every user\n");
    EXPECT_TRUE(fake_->Commands().empty());
}

// A member of the daemon's group swaps her own socket with the daemon's, over and over. What
// is connected must be what was checked: she receives no command.
TEST(SocketSwap, AMembersSocketSwappedInAfterTheCheckReceivesNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a socket of another user can only be made as root";
    }
    test::ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string control = (dir.path() / "ctrl").string();
    std::filesystem::create_directory(control);
    ::chmod(control.c_str(), 0770);
    const std::string daemonPath = control + "/wlan0", memberPath = control + "/mine";
    // Returns the descriptor still open, unlike MakeSocket, because both sockets must be able to
    // receive.
    const auto bound = [](const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
        return fd;
    };
    const int daemon = bound(daemonPath), member = bound(memberPath);
    // Only the file changes owner. The descriptor stays with this process, which can later count
    // what was sent to that socket.
    ASSERT_EQ(::lchown(memberPath.c_str(), 65533, 65533), 0);
    // 20,000 microseconds, or 20 ms: recvfrom has to return now and then to look at stop, or
    // joining the thread could wait forever.
    timeval tick{0, 20'000};
    ::setsockopt(daemon, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);

    std::atomic<bool> stop{false};
    std::thread answering([&] {
        char buffer[256];
        while (!stop) {
            sockaddr_un from{};
            socklen_t length = sizeof from;
            if (::recvfrom(daemon, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                           &length) > 0)
                ::sendto(daemon, "PONG\n", 5, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    });
    // The exchange is atomic, so both names exist at every moment, and each file keeps its owner
    // as it moves. The daemon's path therefore leads in turn to a socket that should be accepted
    // and to one that should be refused.
    std::thread swapping([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, daemonPath.c_str(), AT_FDCWD, memberPath.c_str(),
                        RENAME_EXCHANGE);
    });
    ::testing::internal::CaptureStderr();  // the refusals of her socket
    // On a busy machine the swapping may win many times over: the tries go on until one has
    // reached the daemon, within a bound.
    int answered = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At least 400 tries are made, even if the first is answered, to give the swap many chances to
    // fall between check and connection. After that the loop goes on only while nothing has been
    // answered and the 20 seconds last.
    for (int i = 0; i < 400 || (answered == 0 && std::chrono::steady_clock::now() < giveUp); ++i) {
        // A new object for each try, so that the check and the connection are made afresh every
        // time.
        wpa::ControlSocket socket;
        if (socket.Open(daemonPath) && socket.Request("PING", 50) == "PONG\n")
            ++answered;
    }
    ::testing::internal::GetCapturedStderr();
    stop = true;
    swapping.join();
    answering.join();

    int stolen = 0;
    char buffer[256];
    // Datagrams wait in the socket's queue, so they can be counted after the threads have ended;
    // MSG_DONTWAIT ends the loop once the queue is empty.
    while (::recv(member, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
        ++stolen;
    ::close(daemon);
    ::close(member);
    EXPECT_EQ(stolen, 0) << "commands that reached the member's socket";
    // Without this, a client that refused every socket would pass, since nothing would be stolen
    // then either.
    EXPECT_GT(answered, 0) << "the daemon was reached when its socket was checked";
}

}  // namespace
