#include "wpa/link_counters.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wpa {

namespace {

// A link message with all its attributes fits easily; a bigger one is cut and not used.
constexpr size_t kAnswerSize = 32 * 1024;

struct Request {
    nlmsghdr header;
    ifinfomsg link;
    char attributes[RTA_SPACE(IFNAMSIZ)];
};

// The counters in one link message: the 64-bit ones, else the 32-bit ones.
std::optional<rtnl_link_stats64> CountersIn(const nlmsghdr* message) {
    const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
    int left = static_cast<int>(IFLA_PAYLOAD(message));
    std::optional<rtnl_link_stats64> found;
    for (const rtattr* a = IFLA_RTA(link); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        if (a->rta_type == IFLA_STATS64 && RTA_PAYLOAD(a) >= sizeof(rtnl_link_stats64)) {
            rtnl_link_stats64 stats;
            std::memcpy(&stats, RTA_DATA(a), sizeof stats);
            return stats;
        }
        if (a->rta_type == IFLA_STATS && RTA_PAYLOAD(a) >= sizeof(rtnl_link_stats)) {
            rtnl_link_stats small;
            std::memcpy(&small, RTA_DATA(a), sizeof small);
            rtnl_link_stats64 stats{};
            stats.rx_packets = small.rx_packets;
            stats.tx_packets = small.tx_packets;
            stats.rx_bytes = small.rx_bytes;
            stats.tx_bytes = small.tx_bytes;
            stats.tx_errors = small.tx_errors;
            stats.multicast = small.multicast;
            stats.rx_crc_errors = small.rx_crc_errors;
            found = stats;
        }
    }
    return found;
}

}  // namespace

LinkCounters::~LinkCounters() {
    Close();
}

bool LinkCounters::Open() {
    if (fd_ >= 0)
        return true;
    fd_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd_ < 0)
        return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Close();
        return false;
    }
    buffer_.resize(kAnswerSize);
    return true;
}

void LinkCounters::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::optional<rtnl_link_stats64> LinkCounters::Read(const std::string& interfaceName) {
    if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ || !Open())
        return std::nullopt;

    Request request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = ++sequence_;
    request.link.ifi_family = AF_UNSPEC;
    auto* name = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) +
                                           NLMSG_ALIGN(request.header.nlmsg_len));
    name->rta_type = IFLA_IFNAME;
    name->rta_len = static_cast<unsigned short>(RTA_LENGTH(interfaceName.size() + 1));
    std::memcpy(RTA_DATA(name), interfaceName.c_str(), interfaceName.size() + 1);
    request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_ALIGN(name->rta_len);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd_, &request, request.header.nlmsg_len, 0,
                 reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
        Close();  // a new socket next time
        return std::nullopt;
    }
    // The kernel answers within the request; whatever else waits is an earlier request's late
    // answer or not the kernel's, and is passed over.
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        if (from.nl_pid != 0)
            continue;
        int left = static_cast<int>(n);
        for (auto* m = reinterpret_cast<const nlmsghdr*>(buffer_.data()); NLMSG_OK(m, left);
             m = NLMSG_NEXT(m, left)) {
            if (m->nlmsg_seq != sequence_)
                continue;
            if (m->nlmsg_type == RTM_NEWLINK)
                return CountersIn(m);
            return std::nullopt;  // an error: no such interface
        }
    }
}

}  // namespace wpa
