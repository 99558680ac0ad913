/*
 * Turns INI-style text into an Environment: one set of adapter properties and a list of simulated
 * networks. ParseEnvironment walks the lines with the current section as its state and passes each
 * key to the adapter or to the draft for its network number; drafts become the list only after the
 * last line. A bad number, word or address is skipped without a report, so the field keeps the
 * value it had. Text values are unquoted first and unescaped last. DefaultEnvironment runs the
 * built-in text through the same path once.
 */
#include "environment.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace wlansim {

extern const char kDefaultEnvironmentText[];  // generated from default_environment.ini

namespace {

constexpr size_t kMaxSsidBytes = 32;

// Drops the carriage return too, so CRLF text parses like LF text. The result is a view into the
// argument's characters and must not outlive them.
std::string_view Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Lower(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view s) {
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Stopping early counts as failure, so "12ms" is refused, as is an overflowing number.
    // from_chars takes no leading space or plus sign, and no minus sign for an unsigned T.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) {
        return std::nullopt;
    }
    return value;
}

// A value in double quotes keeps its outer spaces.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Out-of-range numbers are dropped rather than clamped: Channel=15 against 1 to 14 leaves out as
// it was.
void SetInt(std::string_view v, int& out, int lo, int hi) {
    if (auto n = ParseNumber<int>(v); n && *n >= lo && *n <= hi) {
        out = *n;
    }
}

// Any non-zero integer, negative ones included, means true; words such as "yes" do not parse and
// leave out alone.
void SetBool(std::string_view v, bool& out) {
    if (auto n = ParseNumber<int>(v)) {
        out = *n != 0;
    }
}

void ApplyAdapterKey(AdapterProperties& a, std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "Present")) {
        SetBool(value, a.present);
    } else if (EqualsNoCase(key, "MAC")) {
        if (auto mac = ParseMac(value)) {
            a.mac = *mac;
        }
    } else if (EqualsNoCase(key, "Description")) {
        a.description = DecodeEscapes(value);
    } else if (EqualsNoCase(key, "DriverVersion")) {
        a.driverVersion = DecodeEscapes(value);
    } else if (EqualsNoCase(key, "OSManager")) {
        SetBool(value, a.osManager);
    } else if (EqualsNoCase(key, "SystemManager")) {
        SetBool(value, a.systemManager);
    } else if (EqualsNoCase(key, "RefuseHandOver")) {
        SetBool(value, a.refuseHandOver);
    } else if (EqualsNoCase(key, "ScanMs")) {
        SetInt(value, a.scanMs, 0, 60000);
    } else if (EqualsNoCase(key, "AssociateMs")) {
        SetInt(value, a.associateMs, 0, 60000);
    } else if (EqualsNoCase(key, "HopMs")) {
        SetInt(value, a.hopMs, 1, 60000);
    } else if (EqualsNoCase(key, "InitFailures")) {
        SetInt(value, a.initFailures, 0, 1000000);
    } else if (EqualsNoCase(key, "SurveyCount")) {
        if (auto n = ParseNumber<int>(value)) {
            a.surveyCount = *n;
        }
    } else if (EqualsNoCase(key, "UnterminatedSsid")) {
        SetBool(value, a.unterminatedSsid);
    } else if (EqualsNoCase(key, "StatisticsFail")) {
        SetBool(value, a.statisticsFail);
    } else if (EqualsNoCase(key, "CounterStart")) {
        if (auto n = ParseNumber<uint32_t>(value)) {
            a.counterStart = *n;
        }
    } else if (EqualsNoCase(key, "Seed")) {
        if (auto n = ParseNumber<uint32_t>(value)) {
            a.seed = *n;
        }
    }
}

// A network still being read; hasBssid records whether a valid address was given, so that one can
// be derived afterwards if not.
struct NetworkDraft {
    Network network;
    bool hasBssid = false;
};

void ApplyNetworkKey(NetworkDraft& d, std::string_view key, std::string_view value) {
    Network& n = d.network;
    if (EqualsNoCase(key, "SSID")) {
        n.ssid = DecodeEscapes(value);
        // The limit counts decoded bytes: the four characters \x41 use up one of the 32.
        if (n.ssid.size() > kMaxSsidBytes) {
            n.ssid.resize(kMaxSsidBytes);
        }
    } else if (EqualsNoCase(key, "BSSID")) {
        if (auto mac = ParseMac(value)) {
            n.bssid = *mac;
            d.hasBssid = true;
        }
    } else if (EqualsNoCase(key, "Channel")) {
        SetInt(value, n.channel, 1, 14);
    } else if (EqualsNoCase(key, "Signal")) {
        SetInt(value, n.signal, 0, 100);
    } else if (EqualsNoCase(key, "Mode")) {
        if (EqualsNoCase(value, "Ad-Hoc") || EqualsNoCase(value, "AdHoc")) {
            n.mode = BssMode::AdHoc;
        } else if (EqualsNoCase(value, "Infrastructure")) {
            n.mode = BssMode::Infrastructure;
        }
    } else if (EqualsNoCase(key, "Privacy")) {
        if (EqualsNoCase(value, "None")) {
            n.security = Security::None;
        } else if (EqualsNoCase(value, "WEP")) {
            n.security = Security::Wep;
        } else if (EqualsNoCase(value, "WPA-PSK") || EqualsNoCase(value, "WPA")) {
            // Both spellings select the same value; an unknown word leaves security as it was.
            n.security = Security::WpaPsk;
        }
    } else if (EqualsNoCase(key, "Key")) {
        n.key = DecodeEscapes(value);
    } else if (EqualsNoCase(key, "Traffic")) {
        SetInt(value, n.trafficKbps, 0, 100000);
    }
}

// "Network-N" with N from 1 upward.
std::optional<int> NetworkSectionNumber(std::string_view section) {
    constexpr std::string_view kPrefix = "Network-";
    if (section.size() <= kPrefix.size() ||
        !EqualsNoCase(section.substr(0, kPrefix.size()), kPrefix)) {
        return std::nullopt;
    }
    auto n = ParseNumber<int>(section.substr(kPrefix.size()));
    if (!n || *n < 1) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

// Two escapes are known, a doubled backslash and \x with two hex digits: \x2d gives 2 * 16 + 13 =
// 45, a hyphen. Anything else, such as \x4 at the end or a final backslash, is kept literally.
std::string DecodeEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            if (text[i + 1] == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
                HexDigit(text[i + 3]) >= 0) {
                out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<MacAddress> ParseMac(std::string_view text) {
    text = Trim(text);
    // Six pairs of digits and five separators make 17. Octet i starts at i * 3, so the last pair
    // sits at 15 and 16 and has no separator after it.
    if (text.size() != 17) {
        return std::nullopt;
    }
    MacAddress mac{};
    for (size_t i = 0; i < 6; ++i) {
        const int hi = HexDigit(text[i * 3]);
        const int lo = HexDigit(text[i * 3 + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        if (i < 5 && text[i * 3 + 2] != '-' && text[i * 3 + 2] != ':') {
            return std::nullopt;
        }
        mac[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return mac;
}

Environment ParseEnvironment(std::string_view text) {
    Environment env;
    // Keyed by section number: a repeated section continues the same draft, and the networks come
    // out in ascending number whatever their order in the text. Map elements stay put on
    // insertion, so the draft pointer remains valid.
    std::map<int, NetworkDraft> drafts;
    enum class Section { None, Adapter, Network } section = Section::None;
    NetworkDraft* draft = nullptr;

    // Lines are split before any escape is decoded, so a value cannot start a new line.
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = Trim(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Cleared before the header is judged, so keys below a malformed or unknown header are
            // ignored instead of landing in the previous section.
            section = Section::None;
            draft = nullptr;
            if (line.back() != ']') {
                continue;
            }
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            if (EqualsNoCase(name, "Adapter")) {
                section = Section::Adapter;
            } else if (auto n = NetworkSectionNumber(name)) {
                section = Section::Network;
                draft = &drafts[*n];
                draft->network.number = *n;
            }
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        // Splits at the first equals sign, so SSID=a=b yields "a=b".
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Unquote(Trim(line.substr(eq + 1)));
        if (section == Section::Adapter) {
            ApplyAdapterKey(env.adapter, key, value);
        } else if (section == Section::Network) {
            ApplyNetworkKey(*draft, key, value);
        }
    }

    for (auto& [number, d] : drafts) {
        // The text cannot set zero, as SetInt accepts 1 to 14 here, so a draft still at zero got
        // no valid Channel and is left out.
        if (d.network.channel == 0) {
            continue;
        }
        // The section number fills the last three bytes: 258 gives 0, 1, 2.
        if (!d.hasBssid) {
            // Locally administered and unique per section, so it never collides with a real one.
            d.network.bssid = {0x02,
                               0x57,
                               0x53,
                               static_cast<uint8_t>(number >> 16),
                               static_cast<uint8_t>(number >> 8),
                               static_cast<uint8_t>(number)};
        }
        env.networks.push_back(d.network);
    }
    return env;
}

const Environment& DefaultEnvironment() {
    // Parsed on the first call; initialisation of a local static is thread-safe, and the reference
    // stays valid until program exit. The array needs its terminating zero, which the string_view
    // conversion looks for.
    static const Environment env = ParseEnvironment(kDefaultEnvironmentText);
    return env;
}

}  // namespace wlansim
