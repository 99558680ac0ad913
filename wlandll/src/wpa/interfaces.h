// The wireless interfaces the kernel lists, for a machine where no interface is named.
#ifndef WLANDLL_SRC_WPA_INTERFACES_H
#define WLANDLL_SRC_WPA_INTERFACES_H

#include <string>
#include <vector>

namespace wpa {

// Where the kernel lists the network interfaces; CORVANE_NET_CLASS_DIR names another folder
// laid out the same way (for tests).
std::string NetClassDirectory();

// The wireless interfaces in `directory` (a folder laid out like /sys/class/net): the USB ones
// first, as the adapter this program looks after is one, then the others, each group by name.
std::vector<std::string> WirelessInterfaces(const std::string& directory);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_INTERFACES_H
