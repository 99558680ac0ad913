// The simulated radio environment: the adapter's own properties and the networks in range,
// as read from an INI text.
#ifndef WLANDLL_SRC_ENVIRONMENT_H
#define WLANDLL_SRC_ENVIRONMENT_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wlansim {

using MacAddress = std::array<uint8_t, 6>;

enum class BssMode { Infrastructure, AdHoc };
enum class Security { None, Wep, WpaPsk };

struct Network {
    int number = 0;    // N of its [Network-N] section
    std::string ssid;  // raw bytes, at most 32
    MacAddress bssid{};
    int channel = 0;
    int signal = 50;  // mean percentage
    BssMode mode = BssMode::Infrastructure;
    Security security = Security::None;
    std::string key;  // WEP key in hex, or the WPA-PSK passphrase
    int trafficKbps = 64;

    bool operator==(const Network&) const = default;
};

struct AdapterProperties {
    bool present = true;
    MacAddress mac{0x02, 0x4B, 0x58, 0x36, 0x0E, 0x01};
    std::string description = "VORLANX KX4036E 802.11b USB Wireless LAN Adapter";
    std::string driverVersion = "2.4.1.7";
    bool osManager = false;
    // The system has a wireless manager of its own (OSManager=1 implies it).
    bool systemManager = false;
    bool refuseHandOver = false;  // the system's manager refuses to give or take the adapter
    int scanMs = 1000;
    int associateMs = 1000;
    int hopMs = 200;
    int initFailures = 0;
    std::optional<int> surveyCount;
    bool unterminatedSsid = false;
    bool statisticsFail = false;
    uint32_t counterStart = 0;
    uint32_t seed = 1;
};

struct Environment {
    AdapterProperties adapter;
    std::vector<Network> networks;  // in section-number order
};

// Never fails: unknown sections and keys are skipped, a malformed value leaves its default,
// and a network without a channel from 1 to 14 is left out.
Environment ParseEnvironment(std::string_view text);

// The environment the library runs on when no file is given.
const Environment& DefaultEnvironment();

// "\xHH" becomes that byte and "\\" one backslash; any other backslash stays as written.
std::string DecodeEscapes(std::string_view text);

// Six hex bytes joined by "-" (or ":").
std::optional<MacAddress> ParseMac(std::string_view text);

}  // namespace wlansim

#endif  // WLANDLL_SRC_ENVIRONMENT_H
