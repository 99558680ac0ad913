// What the program configures through the API_Set... functions, and the checks of its keys,
// shared by the simulated adapter and the daemon backend.
#ifndef WLANDLL_SRC_ADAPTER_CONFIG_H
#define WLANDLL_SRC_ADAPTER_CONFIG_H

#include <array>
#include <string>
#include <string_view>

namespace wlansim {

struct AdapterConfig {
    bool infrastructure = true;
    std::string ssid = "ANY";
    int channel = 1;
    int countryCode = 10;
    int privacyMode = 0;  // 0 off, 1 WEP, 2 TKIP, 3 AES
    int keyLength = 64;
    int authMode = 0;  // 0 open, 1 shared, 2 auto, 3 WPA, 4 WPA-PSK, 5 WPA-None
    std::array<std::string, 4> wepKeys;
    std::array<int, 4> wepKeyBits{};
    int defaultKey = 0;
    std::string wpaPskPassphrase;
    std::string wpaNonePassphrase;
    int preamble = 1;
    int fragmentationThreshold = 2432;
    int rtsThreshold = 2432;
    int powerSave = 0;
    int ieeeMode = 0;
    bool automaticRate = true;
    int rateIndex = 3;
    std::array<int, 14> txPowerPercent;
    int beaconInterval = 100;

    AdapterConfig() { txPowerPercent.fill(100); }
};

// A non-empty, even number of hexadecimal digits.
bool IsHex(std::string_view text);

// A WPA pre-shared key as the program gives it: 8 to 63 printable ASCII characters of
// passphrase, or the 256-bit key itself as 64 hexadecimal digits.
bool ValidPassphrase(std::string_view passphrase);

}  // namespace wlansim

#endif  // WLANDLL_SRC_ADAPTER_CONFIG_H
