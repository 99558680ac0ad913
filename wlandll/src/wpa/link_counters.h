// The kernel's counters of one network interface, asked over a kept route-netlink socket: one
// request and one answer a poll, in the caller's network namespace, whatever /sys shows.
#ifndef WLANDLL_SRC_WPA_LINK_COUNTERS_H
#define WLANDLL_SRC_WPA_LINK_COUNTERS_H

#include <linux/if_link.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wpa {

class LinkCounters {
public:
    LinkCounters() = default;
    ~LinkCounters();
    LinkCounters(const LinkCounters&) = delete;
    LinkCounters& operator=(const LinkCounters&) = delete;

    // Nothing when there is no such interface or the kernel does not answer.
    std::optional<rtnl_link_stats64> Read(const std::string& interfaceName);

private:
    bool Open();
    void Close();

    int fd_ = -1;
    uint32_t sequence_ = 0;
    std::vector<char> buffer_;
};

}  // namespace wpa

#endif
