// The kernel's interface counters over netlink, on the loopback interface every network
// namespace has.
#include "wpa/link_counters.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace
