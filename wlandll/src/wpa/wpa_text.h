// The texts of the supplicant daemon's control protocol, turned into the adapter library's
// values and back. Pure functions: everything here is tested without a daemon.
#ifndef WLANDLL_SRC_WPA_WPA_TEXT_H
#define WLANDLL_SRC_WPA_WPA_TEXT_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter_config.h"

namespace wpa {

using Bssid = std::array<uint8_t, 6>;

// One line of SCAN_RESULTS: "bssid<TAB>frequency<TAB>signal level<TAB>flags<TAB>ssid".
struct ScanResult {
    Bssid bssid{};
    int frequency = 0;  // MHz
    int level = 0;      // dBm
    std::string flags;  // "[WPA2-PSK-CCMP][ESS]"
    std::string ssid;   // the exact bytes, decoded
};

// The daemon escapes SSIDs in its texts (backslash, double quote, \n \r \t \e and \xHH for
// other bytes outside printable ASCII). Gives the bytes back; nothing when the text is not a
// valid escape sequence or decodes to more than 32 bytes, since such a text did not come from
// the daemon's own encoder.
std::optional<std::string> DecodeSsid(std::string_view escaped);

// SCAN_RESULTS text; the header line and lines that do not parse are skipped.
std::vector<ScanResult> ParseScanResults(std::string_view text);

// "key=value" lines (STATUS, SIGNAL_POLL); the first '=' splits, later duplicates are ignored.
std::map<std::string, std::string, std::less<>> ParseKeyValues(std::string_view text);

// The network ids of a LIST_NETWORKS text ("id<TAB>ssid<TAB>bssid<TAB>flags" after a
// header line); lines that do not start with a number are skipped.
std::vector<int> ParseNetworkIds(std::string_view text);

// A value in double quotes, as SET_NETWORK takes a text and GET_NETWORK shows one.
std::string Quoted(std::string_view text);

// "aa:bb:cc:dd:ee:ff"; nothing for anything else.
std::optional<Bssid> ParseBssid(std::string_view text);

// A decimal integer filling the whole text.
std::optional<int> ParseInt(std::string_view text);

// 2.4 GHz channels 1 to 14; 0 for frequencies outside the band.
int ChannelFromFrequency(int mhz);
// 0 for channels outside 1 to 14.
int FrequencyFromChannel(int channel);

// Signal as a percentage: 2 x (dBm + 100), clamped to 0..100 (-100 dBm and below is 0,
// -50 dBm and above is 100).
int PercentFromDbm(int dbm);

// Link quality from the signal-to-noise ratio: 40 dB and more is 100 %. Without a noise
// figure, the signal percentage.
int QualityPercent(int dbm, std::optional<int> noiseDbm);

// Index of the 802.11b rate nearest to the given one: 0 = 1, 1 = 2, 2 = 5.5, 3 = 11 Mbit/s.
int RateIndexFromMbps(double mbps);

// What the flags of a scan result say.
struct Security {
    bool privacy = false;  // WEP or WPA
    int kind = 0;          // WLANDLL_SECURITY_...
    bool adHoc = false;
};
Security SecurityFromFlags(std::string_view flags);

// Lower-case hex of every byte, as SET_NETWORK's unquoted ssid form takes it.
std::string HexEncode(std::string_view bytes);

using wlansim::IsHex;

// ISO 3166 code for the daemon's country setting from the library's country codes 0..10;
// regions that are not one country get the world domain "00". Nothing for other codes.
std::optional<std::string_view> CountryForCode(int code);

// The library's link state from the daemon's wpa_state and mode: COMPLETED is 1, or 2 in an
// IBSS; every other state is 0 (scanning).
int LinkStateFor(std::string_view wpaState, std::string_view mode);

// A control-protocol command must stay one line: the daemon would read a line break as the
// end of the command and anything after it as part of the value.
bool SafeArgument(std::string_view text);

// Whether a datagram has the form of the daemon's reply to this command (PONG to PING, a
// wpa_state line in STATUS, the header of LIST_NETWORKS, a bare number from ADD_NETWORK, one
// line without a break from GET_NETWORK, OK or a refusal from a command that changes
// something). Replies name no request, so one that does not fit shows that the connection
// has fallen out of step. Commands this does not know take any reply.
bool ReplyFits(std::string_view command, std::string_view reply);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_WPA_TEXT_H
