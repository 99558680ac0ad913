// The kernel's interface counters over netlink, on the loopback interface every network
// namespace has.
#include "wpa/link_counters.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void SendToLoopback(int datagrams) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);  // discard: nobody needs to listen
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < datagrams; ++i)
        ::sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

TEST(LinkCounters, FollowTheInterfacesTraffic) {
    wpa::LinkCounters counters;
    const auto before = counters.Read("lo");
    ASSERT_TRUE(before.has_value());
    SendToLoopback(5);
    const auto after = counters.Read("lo");  // the same socket, asked again
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(after->tx_packets, before->tx_packets + 5);
    EXPECT_GE(after->rx_packets, before->rx_packets + 5);
    EXPECT_GT(after->tx_bytes, before->tx_bytes);
}

TEST(LinkCounters, NothingForAnInterfaceThatIsNotThere) {
    wpa::LinkCounters counters;
    for (const char* name : {"cvnone0", "", "a-name-too-long-for-any-interface"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(counters.Read(name).has_value());
    }
    EXPECT_TRUE(counters.Read("lo").has_value()) << "a refusal leaves the socket usable";
}

// The reader keeps the interface's index; an interface removed and made again under its name
// has a new one. In a network namespace of its own (a child process: needs root and veth).
TEST(LinkCountersDeathTest, FollowAnInterfaceMadeAgainUnderItsName) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a network namespace needs root";
    const auto steps = [] {
        if (::unshare(CLONE_NEWNET) != 0 ||
            std::system("ip link add cvlc0 type veth peer name cvlc1 2>/dev/null") != 0)
            std::_Exit(9);  // no namespace or no veth here: nothing to tell
        wpa::LinkCounters counters;
        if (!counters.Read("cvlc0"))
            std::_Exit(1);
        if (std::system("ip link del cvlc0") != 0 || counters.Read("cvlc0"))
            std::_Exit(2);
        if (std::system("ip link add cvlc0 type veth peer name cvlc1") != 0 ||
            !counters.Read("cvlc0"))
            std::_Exit(3);
        std::_Exit(0);
    };
    EXPECT_EXIT(steps(), ::testing::ExitedWithCode(0), "")
        << "1: not read at first, 2: read once removed, 3: not read when made again";
}

}  // namespace
