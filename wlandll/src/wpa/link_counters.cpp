/*
 * Reads one interface's 64-bit traffic counters from the kernel over a route-netlink socket that
 * is opened on first use and kept. Read finds the interface's index, picks the request the kernel
 * supports and hands it to Exchange, which sends it and parses the matching answer. The index and
 * the choice of request are remembered between calls, so a usual poll costs one exchange. Those
 * members and the shared buffer have no lock, so calls on one object must not overlap.
 */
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
// Both requests' bodies are smaller.
constexpr size_t kMaxRequestBody = 64;

// Walks the attributes, `left` being the bytes that remain. A payload longer than the struct is
// accepted, since newer kernels append fields to it.
std::optional<rtnl_link_stats64> Stats64In(const rtattr* first, int left, unsigned short type) {
    for (const rtattr* a = first; RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        if (a->rta_type == type && RTA_PAYLOAD(a) >= sizeof(rtnl_link_stats64)) {
            rtnl_link_stats64 stats;
            // Copied, not cast: attributes are aligned to 4 bytes, while the struct holds 64-bit
            // members.
            std::memcpy(&stats, RTA_DATA(a), sizeof stats);
            return stats;
        }
    }
    return std::nullopt;
}

// The two answers carry the same struct behind different fixed headers, so the message type
// decides where the attributes start. The length is checked first, as a shorter message would make
// the subtraction below go negative.
std::optional<rtnl_link_stats64> CountersIn(const nlmsghdr* message) {
    if (message->nlmsg_type == RTM_NEWSTATS &&
        message->nlmsg_len >= NLMSG_LENGTH(sizeof(if_stats_msg))) {
        const auto* first = reinterpret_cast<const rtattr*>(
            static_cast<const char*>(NLMSG_DATA(message)) + NLMSG_ALIGN(sizeof(if_stats_msg)));
        return Stats64In(first, int(message->nlmsg_len - NLMSG_LENGTH(sizeof(if_stats_msg))),
                         IFLA_STATS_LINK_64);
    }
    if (message->nlmsg_type == RTM_NEWLINK &&
        message->nlmsg_len >= NLMSG_LENGTH(sizeof(ifinfomsg))) {
        const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
        return Stats64In(IFLA_RTA(link), int(IFLA_PAYLOAD(message)), IFLA_STATS64);
    }
    return std::nullopt;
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
    // With nl_pid left at 0 the kernel assigns the port id, so several of these sockets can live
    // in one process.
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
    // A cached index belongs to one name; another name must drop it or the old interface's
    // counters would be returned.
    if (interfaceName != name_) {
        name_ = interfaceName;
        index_ = 0;
    }
    // The index is looked up again when the kernel no longer knows it: the interface was
    // removed, and perhaps made again under its name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Two attempts allow one recovery per call, from a stale index or from an unsupported
        // request. If both happen in one call it returns nothing, and the next call starts with
        // what was learned.
        if (index_ == 0 && (index_ = if_nametoindex(name_.c_str())) == 0)
            return std::nullopt;
        int error = 0;
        std::optional<rtnl_link_stats64> stats;
        if (statsRequestWorks_) {
            // The interface's 64-bit counters alone: the kernel fills nothing else.
            if_stats_msg request{};
            request.family = AF_UNSPEC;
            request.ifindex = index_;
            request.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
            stats = Exchange(RTM_GETSTATS, &request, sizeof request, error);
        } else {
            ifinfomsg request{};  // the whole link
            request.ifi_family = AF_UNSPEC;
            request.ifi_index = static_cast<int>(index_);
            stats = Exchange(RTM_GETLINK, &request, sizeof request, error);
        }
        // No counters and no error means that the kernel refused nothing: the send failed or no
        // usable answer was waiting. Another attempt is left to the next call.
        if (stats || error == 0)
            return stats;
        if (error == ENODEV) {
            index_ = 0;
        } else if (statsRequestWorks_ && (error == EOPNOTSUPP || error == EINVAL)) {
            // Stays false for the object's life, so the refused request is not repeated at every
            // poll.
            statsRequestWorks_ = false;  // an older kernel: the whole link it is
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The kernel answers within the request; whatever else waits is an earlier request's late
// answer or not the kernel's, and is passed over.
std::optional<rtnl_link_stats64> LinkCounters::Exchange(uint16_t type, const void* body,
                                                        size_t size, int& error) {
    error = 0;
    alignas(nlmsghdr) char request[NLMSG_SPACE(kMaxRequestBody)] = {};
    if (size > kMaxRequestBody)
        return std::nullopt;
    auto* header = reinterpret_cast<nlmsghdr*>(request);
    header->nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(size));
    header->nlmsg_type = type;
    header->nlmsg_flags = NLM_F_REQUEST;
    // A new number for each request is what tells its answer from a late one to an earlier
    // request.
    header->nlmsg_seq = ++sequence_;
    std::memcpy(NLMSG_DATA(header), body, size);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd_, request, header->nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
        // `error` is still 0 here, so Read gives up at once and its next call opens the socket
        // again.
        Close();  // a new socket next time
        return std::nullopt;
    }
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromSize = sizeof from;
        // Not waiting is enough because the answer is queued before sendto returns; an empty queue
        // therefore ends the loop with nothing.
        const ssize_t n = ::recvfrom(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        // Port id 0 is the kernel's own; other processes can send to this socket too.
        if (from.nl_pid != 0)
            continue;
        int left = static_cast<int>(n);
        for (auto* m = reinterpret_cast<const nlmsghdr*>(buffer_.data()); NLMSG_OK(m, left);
             m = NLMSG_NEXT(m, left)) {
            if (m->nlmsg_seq != sequence_)
                continue;
            if (m->nlmsg_type == NLMSG_ERROR && m->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
                // The kernel reports a negative errno: -19 becomes 19, which Read compares with
                // ENODEV.
                error = -static_cast<const nlmsgerr*>(NLMSG_DATA(m))->error;
                return std::nullopt;
            }
            return CountersIn(m);
        }
    }
}

}  // namespace wpa
