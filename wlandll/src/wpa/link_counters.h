// The kernel's counters of one network interface, asked over a kept route-netlink socket: one
// request and one answer a poll, in the caller's network namespace, whatever /sys shows. The
// request names the interface by its index and asks for the 64-bit counters alone.
#ifndef WLANDLL_SRC_WPA_LINK_COUNTERS_H
#define WLANDLL_SRC_WPA_LINK_COUNTERS_H

#include <linux/if_link.h>

#include <cstddef>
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
    // One request of `type` with `body`, and the counters of its answer; `error` is the
    // kernel's refusal, if it refused.
    std::optional<rtnl_link_stats64> Exchange(uint16_t type, const void* body, size_t size,
                                              int& error);

    int fd_ = -1;
    uint32_t sequence_ = 0;
    std::vector<char> buffer_;
    std::string name_;
    unsigned index_ = 0;  // of name_; 0 until looked up
    bool statsRequestWorks_ = true;
};

}  // namespace wpa

#endif
