/*
 * Converts between the daemon's control-protocol texts and the values the library works with:
 * numbers, raw SSID bytes, percentages and link or security codes. The list parsers cut a reply
 * with Lines and Split, whose views point into the caller's text, and copy what they keep into
 * owned strings. Malformed input yields an empty optional or costs only the line it stands on, so
 * one bad scan entry does not lose the rest. ReplyFits extracts nothing; it checks the form of a
 * whole reply against the verb of the command. Nothing here keeps state between calls.
 */
#include "wpa/wpa_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "wlandll/wlandll.h"

namespace wpa {

namespace {

constexpr size_t kSsidMax = 32;

// Takes both letter cases. The -1 must be tested before two digits are combined, or it would
// silently spoil the byte.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Empty parts are kept, so field counts are exact: "a::b" gives three parts and an empty text
// gives one empty part. The views are valid only as long as the text behind them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Drops only the empty piece after a final line break: "a\nb\n" gives two lines, an empty text
// none. Blank lines in between stay.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

}  // namespace

std::optional<std::string> DecodeSsid(std::string_view escaped) {
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            out.push_back(c);
        } else if (++i == escaped.size()) {
            return std::nullopt;
        } else {
            switch (escaped[i]) {
                case '\\':
                case '"':
                    out.push_back(escaped[i]);
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'e':
                    out.push_back('\033');
                    break;
                case 'x': {
                    // Here i stands on the 'x', and both digits must lie inside the text: "\x4"
                    // has size 3 and i is 1, so 1 + 2 reaches the end and is refused.
                    if (i + 2 >= escaped.size()) {
                        return std::nullopt;
                    }
                    const int high = HexValue(escaped[i + 1]);
                    const int low = HexValue(escaped[i + 2]);
                    if (high < 0 || low < 0) {
                        return std::nullopt;
                    }
                    out.push_back(static_cast<char>(high * 16 + low));
                    // Moves to the second digit; the loop's own increment then steps past it.
                    i += 2;
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // Tested after each decoded byte, not on the escaped length: 32 bytes written as \xHH take
        // 128 characters and are still accepted.
        if (out.size() > kSsidMax) {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end check refuses trailing text such as "12x", and ec reports overflow. A leading minus
    // is accepted, as signal levels need; a plus sign or a space is not.
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Bssid> ParseBssid(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, ':');
    if (parts.size() != 6) {
        return std::nullopt;
    }
    Bssid bssid{};
    for (size_t i = 0; i < 6; ++i) {
        // The length is tested first because Split can return empty parts, which have no
        // characters to index.
        if (parts[i].size() != 2 || HexValue(parts[i][0]) < 0 || HexValue(parts[i][1]) < 0) {
            return std::nullopt;
        }
        bssid[i] = static_cast<uint8_t>(HexValue(parts[i][0]) * 16 + HexValue(parts[i][1]));
    }
    return bssid;
}

std::vector<ScanResult> ParseScanResults(std::string_view text) {
    std::vector<ScanResult> results;
    for (std::string_view line : Lines(text)) {
        // The SSID is last and its tabs are escaped, so exactly five fields.
        const std::vector<std::string_view> fields = Split(line, '\t');
        // A network with an empty SSID still has its fourth tab, so it makes five fields and is
        // kept. The header has no tabs and drops out here.
        if (fields.size() != 5) {
            continue;
        }
        const std::optional<Bssid> bssid = ParseBssid(fields[0]);
        const std::optional<int> frequency = ParseInt(fields[1]);
        const std::optional<int> level = ParseInt(fields[2]);
        std::optional<std::string> ssid = DecodeSsid(fields[4]);
        if (!bssid || !frequency || !level || !ssid) {
            continue;
        }
        results.push_back({*bssid, *frequency, *level, std::string(fields[3]), std::move(*ssid)});
    }
    return results;
}

std::vector<int> ParseNetworkIds(std::string_view text) {
    std::vector<int> ids;
    const std::vector<std::string_view> lines = Lines(text);
    // Starts after the header; an empty text has no lines, so the loop does not run.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (const std::optional<int> id = ParseInt(lines[i].substr(0, lines[i].find('\t')))) {
            ids.push_back(*id);
        }
    }
    return ids;
}

// Adds the outer quotes only; quotes and backslashes inside the text pass unchanged.
std::string Quoted(std::string_view text) {
    // Appended in order: GCC 12 at -O3 misreads "\"" + std::string as an overlapping copy.
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::map<std::string, std::string, std::less<>> ParseKeyValues(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    for (std::string_view line : Lines(text)) {
        const size_t equals = line.find('=');
        // Only the first '=' counts, so "ssid=a=b" gives the value "a=b". Values stay as sent,
        // with any escapes undecoded.
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        values.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return values;
}

int ChannelFromFrequency(int mhz) {
    // Channel 14 lies off the 5 MHz raster of the others, so the formula below cannot give it.
    if (mhz == 2484) {
        return 14;
    }
    // 2437 gives 30 / 5 = channel 6, while 2438 is between channels and gives 0.
    if (mhz >= 2412 && mhz <= 2472 && (mhz - 2407) % 5 == 0) {
        return (mhz - 2407) / 5;
    }
    return 0;
}

int FrequencyFromChannel(int channel) {
    if (channel == 14) {
        return 2484;
    }
    return channel >= 1 && channel <= 13 ? 2407 + 5 * channel : 0;
}

int PercentFromDbm(int dbm) {
    return 2 * (std::clamp(dbm, -100, -50) + 100);
}

int QualityPercent(int dbm, std::optional<int> noiseDbm) {
    // Drivers that know no noise floor report a placeholder far below any real one.
    if (!noiseDbm || *noiseDbm >= 0 || *noiseDbm <= -200) {
        return PercentFromDbm(dbm);
    }
    // A signal of -65 over noise of -95 is 30 dB, and 30 * 100 / 40 gives 75. Multiplying first
    // keeps the integer division from losing the fraction; the inner clamp keeps the subtraction
    // from overflowing.
    return std::clamp(std::clamp(dbm, -200, 0) - *noiseDbm, 0, 40) * 100 / 40;
}

int RateIndexFromMbps(double mbps) {
    static constexpr double kRates[] = {1.0, 2.0, 5.5, 11.0};
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        // The strict comparison leaves a tie with the lower rate: 1.5 gives index 0. Rates above
        // 11 give index 3.
        if (std::fabs(mbps - kRates[i]) < std::fabs(mbps - kRates[best])) {
            best = i;
        }
    }
    return best;
}

Security SecurityFromFlags(std::string_view flags) {
    Security s;
    s.adHoc = flags.find("[IBSS]") != std::string_view::npos;
    // Tested before WEP, so flags naming both count as WPA. Neither match leaves the defaults, an
    // open network.
    if (flags.find("WPA") != std::string_view::npos ||
        flags.find("RSN") != std::string_view::npos) {
        s.privacy = true;
        s.kind = WLANDLL_SECURITY_WPA_PSK;
    } else if (flags.find("[WEP]") != std::string_view::npos) {
        s.privacy = true;
        s.kind = WLANDLL_SECURITY_WEP;
    }
    return s;
}

std::string HexEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative, and the shift would index
        // outside the digits.
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::optional<std::string_view> CountryForCode(int code) {
    // Same order as the country list of the settings: Africa, Asia, Australia, Canada,
    // Europe, France, Israel, Japan, Mexico, South America, United States.
    static constexpr std::string_view kCountries[] = {"00", "00", "AU", "CA", "00", "FR",
                                                      "IL", "JP", "MX", "00", "US"};
    if (code < 0 || code >= static_cast<int>(std::size(kCountries))) {
        return std::nullopt;
    }
    return kCountries[code];
}

int LinkStateFor(std::string_view wpaState, std::string_view mode) {
    // An empty state, as before any status is known, also ends here. The mode matters only once
    // the link is complete.
    if (wpaState != "COMPLETED") {
        return WLANDLL_LINK_SCANNING;
    }
    return mode == "IBSS" ? WLANDLL_LINK_ADHOC : WLANDLL_LINK_INFRASTRUCTURE;
}

bool SafeArgument(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

namespace {

// "FAIL\n", "FAIL-BUSY\n" or the answer to a command the daemon does not know.
bool IsRefusal(std::string_view reply) {
    // The only line break must be the last character, so a longer text that merely begins with
    // FAIL is no refusal.
    return reply == "UNKNOWN COMMAND\n" ||
           (reply.rfind("FAIL", 0) == 0 && reply.find('\n') == reply.size() - 1);
}

bool IsKeyValueText(std::string_view reply) {
    const std::vector<std::string_view> lines = Lines(reply);
    return !lines.empty() && !reply.empty() && reply.back() == '\n' &&
           std::all_of(lines.begin(), lines.end(), [](std::string_view line) {
               return line.find('=') != std::string_view::npos && line.front() != '=';
           });
}

// Matches at line starts only, so "ssid=wpa_state=" does not pass for a state line.
bool HasLine(std::string_view text, std::string_view prefix) {
    const std::vector<std::string_view> lines = Lines(text);
    return std::any_of(lines.begin(), lines.end(),
                       [&](std::string_view line) { return line.rfind(prefix, 0) == 0; });
}

}  // namespace

bool ReplyFits(std::string_view command, std::string_view reply) {
    const std::string_view verb = command.substr(0, command.find(' '));
    if (verb == "PING") {
        return reply == "PONG\n";
    }
    if (verb == "STATUS") {
        return IsKeyValueText(reply) && HasLine(reply, "wpa_state=");
    }
    if (verb == "SIGNAL_POLL") {
        // STATUS answers are key=value text too; the wpa_state line tells a stray one from a
        // signal answer.
        return IsRefusal(reply) || (IsKeyValueText(reply) && !HasLine(reply, "wpa_state="));
    }
    if (verb == "LIST_NETWORKS") {
        return reply.rfind("network id / ssid / bssid / flags\n", 0) == 0;
    }
    if (verb == "SCAN_RESULTS") {
        return reply.rfind("bssid / frequency / signal level / flags / ssid\n", 0) == 0;
    }
    if (verb == "ADD_NETWORK") {
        // The size test requires exactly one line break, at the end: "3\n" is 1 + 1 characters and
        // fits, "3" alone does not.
        const std::string_view digits = reply.substr(0, reply.find('\n'));
        return IsRefusal(reply) ||
               (reply.size() == digits.size() + 1 && ParseInt(digits).value_or(-1) >= 0);
    }
    if (verb == "GET_NETWORK" || verb == "GET") {
        // A value comes without a line break, so a stray "OK\n" does not fit; a refusal has one
        // and needs its own test.
        return IsRefusal(reply) || reply.find('\n') == std::string_view::npos;
    }
    if (verb == "ATTACH" || verb == "DETACH" || verb == "SET" || verb == "SET_NETWORK" ||
        verb == "ENABLE_NETWORK" || verb == "DISABLE_NETWORK" || verb == "REMOVE_NETWORK" ||
        verb == "REASSOCIATE" || verb == "SCAN") {
        return reply == "OK\n" || IsRefusal(reply);
    }
    return true;
}

}  // namespace wpa
