// The network an apply sequence becomes in the supplicant daemon, and what scan results say
// about a configuration before the daemon tries it. Pure functions.
#ifndef WLANDLL_SRC_WPA_NETWORK_CONFIG_H
#define WLANDLL_SRC_WPA_NETWORK_CONFIG_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wpa/wpa_text.h"

namespace wpa {

// The daemon's network that corvane created carries this id_str, alone while it is being
// made, then followed by ":" and TagDigest; no other network is touched.
inline constexpr char kNetworkTag[] = "corvane";

// Whether an id_str as GET_NETWORK answers it (quoted) is corvane's.
bool IsOwnTag(std::string_view idStr);

// The id_str of a complete network of these fields (NetworkFields): the tag, ":" and a digest
// of every field, keys included, so that a later start recognises its own unchanged network
// and leaves its link alone. The daemon never hands keys back. The digest is a slow key
// derivation, so the id_str, which members of the daemon's group can read, costs a guesser of
// the passphrase more than the network's own handshake does.
std::string CompleteTag(const std::vector<std::pair<std::string, std::string>>& fields);

// What an apply sequence configures: the simulated adapter's record.
using wlansim::AdapterConfig;

// The SET_NETWORK "name value" pairs of a network for this configuration and SSID, corvane's
// id_str first; empty
// when the combination cannot be expressed (ad hoc with the any-network SSID, WPA-PSK in ad
// hoc mode). The priority puts a named network above the user's own.
std::vector<std::pair<std::string, std::string>> NetworkFields(const AdapterConfig& c,
                                                               const std::string& ssid,
                                                               int priority);

// The authentication status of a refusal that the scan results show before any attempt: 2
// when every network with this SSID needs WEP and none is configured, 4 when they need
// WPA-PSK, 5 when they are all open and encryption is configured; 0 otherwise.
int RefusalFromScan(const std::vector<ScanResult>& results, const std::string& ssid,
                    const AdapterConfig& c);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_NETWORK_CONFIG_H
