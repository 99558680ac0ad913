#include "wpa/wpa_backend.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "copy_text.h"
#include "wpa/system_bus.h"

namespace wpa {

namespace {

using wlansim::CopyText;
using wlansim::ValidPassphrase;

constexpr char kApiVersion[] = "corvane 1.0 over wpa_supplicant";
constexpr int kStandard80211b = 1;
constexpr int kRequestMs = 1000;
constexpr int kReplyCacheMs = 100;
// The channel timer ticks every 100 ms, the status poll every 500 ms: the channel is taken
// from the poll's answer rather than asked ten times a second.
constexpr int kChannelCacheMs = 500;
// An answer this recent shows the daemon alive without a PING, and the interface is looked
// up at most this often; both within the program's poll interval.
constexpr int kAliveMs = 1000;
constexpr int kManagerCacheMs = 2000;
constexpr int kHalfMbps[] = {2, 4, 11, 22};

bool IsOk(const std::optional<std::string>& reply) {
    return reply && reply->rfind("OK", 0) == 0;
}

// A value of a key=value answer; empty when the answer has none.
std::string_view Field(const std::map<std::string, std::string, std::less<>>& values,
                       std::string_view key) {
    const auto found = values.find(key);
    return found != values.end() ? std::string_view(found->second) : std::string_view();
}

// A secret leaves memory when the command that carried it is done.
void Wipe(std::string& s) {
    explicit_bzero(s.data(), s.size());
    s.clear();
}

void WipeFields(std::vector<std::pair<std::string, std::string>>& fields) {
    for (auto& [name, value] : fields) {
        Wipe(value);
    }
    fields.clear();
}

bool ValidWepKey(int keyLength, std::string_view hexKey) {
    const size_t digits = keyLength == 64 ? 10 : keyLength == 128 ? 26 : 0;
    return hexKey.empty() || (hexKey.size() == digits && IsHex(hexKey));
}

// The kernel's counters of the interface from the interface list, which is always the
// caller's network namespace.
std::optional<rtnl_link_stats> KernelCounters(const std::string& interfaceName) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::optional<rtnl_link_stats> found;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_PACKET &&
            a->ifa_data != nullptr && interfaceName == a->ifa_name) {
            found = *static_cast<const rtnl_link_stats*>(a->ifa_data);
            break;
        }
    }
    ::freeifaddrs(list);
    return found;
}

// Read directly rather than through getifaddrs(), which lists every interface and address of
// the system. /sys shows the network namespace it was mounted in, so when its files cannot
// be read the interface list is asked instead.
std::optional<rtnl_link_stats> SysfsCounters(const std::string& interfaceName) {
    const std::string directory = "/sys/class/net/" + interfaceName + "/statistics/";
    std::string path;
    const auto read = [&](const char* name, uint32_t& value) {
        path.assign(directory).append(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        char text[32];
        const ssize_t n = ::read(fd, text, sizeof text);
        ::close(fd);
        uint64_t number = 0;
        if (n <= 0 || std::from_chars(text, text + n, number).ec != std::errc()) {
            return false;
        }
        value = static_cast<uint32_t>(number);  // wraps as the kernel's 32-bit counters do
        return true;
    };
    rtnl_link_stats stats{};
    if (!read("tx_packets", stats.tx_packets) || !read("tx_errors", stats.tx_errors) ||
        !read("rx_packets", stats.rx_packets) || !read("rx_crc_errors", stats.rx_crc_errors) ||
        !read("multicast", stats.multicast) || !read("tx_bytes", stats.tx_bytes) ||
        !read("rx_bytes", stats.rx_bytes)) {
        return std::nullopt;
    }
    return stats;
}

std::string KernelDriver(const std::string& interfaceName) {
    std::error_code ec;
    const std::filesystem::path driver =
        std::filesystem::read_symlink("/sys/class/net/" + interfaceName + "/device/driver", ec);
    return ec ? std::string("virtual") : driver.filename().string();
}

}  // namespace

WpaBackend::WpaBackend(std::string interfaceName, std::string controlDirectory)
    : interface_(std::move(interfaceName)), directory_(std::move(controlDirectory)) {}

WpaBackend::~WpaBackend() {
    Wipe(pending_.wpaPskPassphrase);
    Wipe(committed_.wpaPskPassphrase);
    WipeFields(committedFields_);
}

// ---- open, close, unplug --------------------------------------------------------------

int WpaBackend::Initialize() {
    if (open_ && !lost_) {
        return 1;
    }
    if (!InterfaceExists() || !socket_.Open(SocketPath()) || !socket_.Attach(kRequestMs)) {
        socket_.Close();
        return 0;
    }
    open_ = true;
    lost_ = false;
    answeredAt_.reset();
    interfaceSeenAt_.reset();
    generation_ = socket_.Generation();
    ForgetReplies();
    refusal_ = WLANDLL_AUTH_NONE;
    // Unknown when the daemon does not say: the next commit looks again.
    const std::optional<Networks> networks = ListNetworks(false);
    networkId_ = networks && !networks->own.empty() ? networks->own.back() : -1;
    return 1;
}

int WpaBackend::IsUnplug() {
    if (!open_) {
        return InterfaceExists() ? 0 : 1;
    }
    // A recent answer on the events' connection already shows the daemon alive.
    const bool answered = answeredAt_ && std::chrono::steady_clock::now() - *answeredAt_ <
                                             std::chrono::milliseconds(kAliveMs);
    if (!lost_ && (!InterfaceStillThere() || (!answered && !Request("PING")))) {
        Lost();
    }
    PumpEvents();
    return lost_ ? 1 : 0;
}

int WpaBackend::Stop() {
    if (socket_.Connected() && !lost_) {
        Request("DETACH");
    }
    socket_.Close();
    open_ = false;
    lost_ = false;
    return 1;
}

void WpaBackend::Lost() {
    lost_ = true;
}

bool WpaBackend::InterfaceExists() const {
    return if_nametoindex(interface_.c_str()) != 0;
}

// Looked up at most once per kAliveMs while open: a card pulled out is seen within a second.
bool WpaBackend::InterfaceStillThere() {
    const auto now = std::chrono::steady_clock::now();
    if (interfaceSeenAt_ && now - *interfaceSeenAt_ < std::chrono::milliseconds(kAliveMs)) {
        return true;
    }
    if (!InterfaceExists()) {
        return false;
    }
    interfaceSeenAt_ = now;
    return true;
}

std::string WpaBackend::SocketPath() const {
    return directory_ + "/" + interface_;
}

int WpaBackend::RefuseSequence() {
    sequenceRefused_ = sequenceRefused_ || open_;
    return Rejected();
}

// ---- requests and events --------------------------------------------------------------

std::optional<std::string> WpaBackend::Request(std::string_view command, int timeoutMs) {
    if (!open_ || lost_) {
        return std::nullopt;
    }
    std::optional<std::string> reply = socket_.Request(command, timeoutMs);
    if (reply) {
        answeredAt_ = std::chrono::steady_clock::now();
    } else {
        answeredAt_.reset();  // the next unplug check asks the daemon itself
    }
    if (socket_.Broken()) {
        Lost();
    }
    if (socket_.Generation() != generation_) {
        // The connection that carries the events was replaced: what they would have said is
        // asked again.
        generation_ = socket_.Generation();
        ForgetReplies();
    }
    return reply;
}

// A connection for the requests that change the daemon's networks or settings, or decide
// which network is corvane's: opened for them and closed after, so nothing that another
// request left behind can answer them. A daemon that cannot be reached any more is gone.
bool WpaBackend::OpenAlone(ControlSocket& alone) {
    if (!open_ || lost_) {
        return false;
    }
    if (!alone.Open(SocketPath())) {
        Lost();
        return false;
    }
    return true;
}

std::optional<std::string> WpaBackend::RequestAlone(std::string_view command) {
    ControlSocket alone;
    if (!OpenAlone(alone)) {
        return std::nullopt;
    }
    std::optional<std::string> reply = alone.Request(command, kRequestMs);
    if (alone.Broken()) {
        Lost();
    }
    return reply;
}

bool WpaBackend::RequestAloneOk(std::string_view command) {
    return IsOk(RequestAlone(command));
}

void WpaBackend::PumpEvents() {
    while (open_ && !lost_) {
        const std::optional<std::string> event = socket_.NextEvent(0);
        if (!event) {
            break;
        }
        HandleEvent(*event);
    }
    if (socket_.Broken()) {
        Lost();
    }
}

void WpaBackend::HandleEvent(std::string_view event) {
    ForgetReplies();  // whatever happened, the next question gets a fresh answer
    if (event.rfind("CTRL-EVENT-TERMINATING", 0) == 0) {
        Lost();
    } else if (event.rfind("CTRL-EVENT-CONNECTED", 0) == 0) {
        refusal_ = WLANDLL_AUTH_NONE;
    } else if (event.rfind("CTRL-EVENT-SSID-TEMP-DISABLED id=" + std::to_string(networkId_) + " ",
                           0) == 0 &&
               event.find(" reason=WRONG_KEY") != std::string_view::npos) {
        refusal_ = WLANDLL_AUTH_KEY_MISMATCH;
    } else if (event.rfind("CTRL-EVENT-SCAN-RESULTS", 0) == 0) {
        CheckRefusalFromScan();
    }
}

void WpaBackend::CheckRefusalFromScan() {
    if (networkId_ < 0 || Field(Status(), "wpa_state") == "COMPLETED") {
        return;
    }
    const std::optional<std::string> results = Request("SCAN_RESULTS");
    if (!results) {
        return;
    }
    const int refusal = RefusalFromScan(ParseScanResults(*results), committed_.ssid, committed_);
    if (refusal != WLANDLL_AUTH_NONE || refusal_ != WLANDLL_AUTH_KEY_MISMATCH) {
        refusal_ = refusal;
    }
}

const WpaBackend::KeyValues& WpaBackend::Status(int maxAgeMs) {
    return CachedRequest("STATUS", status_, maxAgeMs);
}

const WpaBackend::KeyValues& WpaBackend::Status() {
    return Status(kReplyCacheMs);
}

const WpaBackend::KeyValues& WpaBackend::SignalPoll() {
    return CachedRequest("SIGNAL_POLL", signalPoll_, kReplyCacheMs);
}

// One status poll of the program asks for the link, signal, rate and channel in turn: they
// share one answer of the daemon instead of a round trip each.
// Without an answer the values are empty.
const WpaBackend::KeyValues& WpaBackend::CachedRequest(std::string_view command, CachedReply& cache,
                                                       int maxAgeMs) {
    const auto now = std::chrono::steady_clock::now();
    if (cache.reply && now - cache.at < std::chrono::milliseconds(maxAgeMs)) {
        return cache.values;
    }
    cache.reply = Request(command);
    cache.values = cache.reply ? ParseKeyValues(*cache.reply) : KeyValues{};
    // Counted from the answer, so a slow daemon's answer still serves the whole poll.
    cache.at = std::chrono::steady_clock::now();
    return cache.values;
}

void WpaBackend::ForgetReplies() {
    status_ = {};
    signalPoll_ = {};
}

// The daemon's networks and which of them carry corvane's tag. Nothing when an answer is
// missing: a network whose tag is unknown may be the user's as well as corvane's.
std::optional<WpaBackend::Networks> WpaBackend::ListNetworks(bool withPriorities) {
    const std::optional<std::string> list = RequestAlone("LIST_NETWORKS");
    if (!list) {
        return std::nullopt;
    }
    Networks networks;
    networks.ids = ParseNetworkIds(*list);
    for (const int id : networks.ids) {
        const std::string prefix = "GET_NETWORK " + std::to_string(id) + " ";
        const std::optional<std::string> tag = RequestAlone(prefix + "id_str");
        if (!tag) {
            return std::nullopt;
        }
        if (*tag == Quoted(kNetworkTag)) {
            networks.own.push_back(id);
        } else if (withPriorities) {
            const std::optional<std::string> value = RequestAlone(prefix + "priority");
            const std::optional<int> priority = value ? ParseInt(*value) : std::nullopt;
            if (!priority) {
                return std::nullopt;
            }
            networks.highestOtherPriority = std::max(networks.highestOtherPriority, *priority);
        }
    }
    return networks;
}

// The id of a network just added, or -1. The daemon never gives a new network the id of one
// it listed, so such an answer is not acted on.
int WpaBackend::AddNetwork(const std::vector<int>& known) {
    const std::optional<std::string> added = RequestAlone("ADD_NETWORK");
    const std::optional<int> id =
        added ? ParseInt(added->substr(0, added->find('\n'))) : std::nullopt;
    if (!id || *id < 0 || std::find(known.begin(), known.end(), *id) != known.end()) {
        return -1;
    }
    return *id;
}

// Only a network the daemon has just said, on a connection of its own, to carry corvane's
// tag is removed, by the next request on that connection.
bool WpaBackend::RemoveIfOwn(int id) {
    ControlSocket alone;
    if (!OpenAlone(alone)) {
        return false;
    }
    const std::string number = std::to_string(id);
    const bool own =
        alone.Request("GET_NETWORK " + number + " id_str", kRequestMs) == Quoted(kNetworkTag);
    const bool removed = own && IsOk(alone.Request("REMOVE_NETWORK " + number, kRequestMs));
    if (alone.Broken()) {
        Lost();
    }
    return removed;
}

// ---- adapter information --------------------------------------------------------------

int WpaBackend::GetWlanStandard() {
    return open_ ? kStandard80211b : 0;
}

int WpaBackend::GetAPIVersion(char* version) {
    CopyText(kApiVersion, version, WLANDLL_API_VERSION_SIZE);
    return 1;
}

int WpaBackend::GetMacAddress(unsigned char* mac) {
    Bssid value{};
    const KeyValues& status = Status();
    const auto address = status.find("address");
    const std::optional<Bssid> parsed =
        address != status.end() ? ParseBssid(address->second) : std::nullopt;
    if (parsed) {
        value = *parsed;
    }
    if (mac != nullptr) {
        std::memcpy(mac, value.data(), value.size());
    }
    return parsed ? 1 : 0;
}

int WpaBackend::GetDriverDescription(char* description, char* driverVersion) {
    const std::optional<std::string> version = Request("GET version");
    const bool ok = version.has_value() && version->rfind("FAIL", 0) != 0;
    CopyText(ok ? interface_ + " (" + KernelDriver(interface_) + ")" : std::string(), description,
             WLANDLL_DESCRIPTION_SIZE);
    CopyText(ok ? "wpa_supplicant " + *version : std::string(), driverVersion,
             WLANDLL_DRIVER_VERSION_SIZE);
    return ok ? 1 : 0;
}

// ---- link and signal ------------------------------------------------------------------

int WpaBackend::GetStatusSignalInfo(int* signalStrength, int* linkQuality) {
    PumpEvents();
    int signal = 0;
    int quality = 0;
    bool ok = open_ && !lost_;
    if (ok && Field(Status(), "wpa_state") == "COMPLETED") {
        const KeyValues& values = SignalPoll();
        const auto rssi = values.find("RSSI");
        const auto noise = values.find("NOISE");
        const std::optional<int> dbm = rssi != values.end() ? ParseInt(rssi->second) : std::nullopt;
        ok = dbm.has_value();
        if (dbm) {
            signal = PercentFromDbm(*dbm);
            quality = QualityPercent(
                *dbm, noise != values.end() ? ParseInt(noise->second) : std::nullopt);
        }
    }
    if (signalStrength != nullptr) {
        *signalStrength = signal;
    }
    if (linkQuality != nullptr) {
        *linkQuality = quality;
    }
    return ok ? 1 : 0;
}

int WpaBackend::GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid,
                                  unsigned char* bssid) {
    PumpEvents();
    const KeyValues& status = Status();
    int state = LinkStateFor(Field(status, "wpa_state"), Field(status, "mode"));
    std::string linkSsid;
    Bssid linkBssid{};
    if (state != WLANDLL_LINK_SCANNING) {
        linkSsid = DecodeSsid(Field(status, "ssid")).value_or(std::string());
        linkBssid = ParseBssid(Field(status, "bssid")).value_or(Bssid{});
    } else if (refusal_ != WLANDLL_AUTH_NONE) {
        state = WLANDLL_LINK_REFUSED;
    }
    if (linkState != nullptr) {
        *linkState = state;
    }
    if (networkMode != nullptr) {
        *networkMode = committed_.infrastructure ? 1 : 0;
    }
    if (ssid != nullptr) {
        std::memset(ssid, 0, WLANDLL_LINK_SSID_SIZE);
        std::memcpy(ssid, linkSsid.data(), std::min<size_t>(linkSsid.size(), 32));
    }
    if (bssid != nullptr) {
        std::memcpy(bssid, linkBssid.data(), linkBssid.size());
    }
    return open_ && !lost_ ? 1 : 0;
}

int WpaBackend::GetTxRate(int* rateHalfMbps, int* rateIndex) {
    int index = 0;
    bool known = false;
    if (open_ && !lost_) {
        const KeyValues& values = SignalPoll();
        const auto speed = values.find("LINKSPEED");
        if (speed != values.end()) {
            if (const std::optional<int> mbps = ParseInt(speed->second)) {
                index = RateIndexFromMbps(*mbps);
                known = true;
            }
        }
    }
    if (rateHalfMbps != nullptr) {
        *rateHalfMbps = known ? kHalfMbps[index] : 0;
    }
    if (rateIndex != nullptr) {
        *rateIndex = index;
    }
    return known ? 1 : 0;
}

int WpaBackend::GetChannel() {
    if (!open_ || lost_) {
        return 0;
    }
    // The program reads 0 as an adapter that does not work; a card that is scanning, or linked
    // outside the 2.4 GHz band, reports the channel it was given instead.
    const std::optional<int> frequency = ParseInt(Field(Status(kChannelCacheMs), "freq"));
    const int channel = frequency ? ChannelFromFrequency(*frequency) : 0;
    return channel != 0 ? channel : committed_.channel;
}

int WpaBackend::GetPrivacy(int* privacyMode, int* keyLength) {
    if (privacyMode != nullptr) {
        *privacyMode = open_ ? committed_.privacyMode : 0;
    }
    if (keyLength != nullptr) {
        *keyLength = open_ ? committed_.keyLength : 0;
    }
    return open_ ? 1 : 0;
}

int WpaBackend::GetStatusAuthStatus() {
    PumpEvents();
    if (!open_ || lost_) {
        return WLANDLL_AUTH_NONE;
    }
    return Field(Status(), "wpa_state") == "COMPLETED" ? WLANDLL_AUTH_OK : refusal_;
}

int WpaBackend::GetStatistics(uint32_t* counters) {
    if (counters == nullptr) {
        return 0;
    }
    std::memset(counters, 0, sizeof(uint32_t) * WLANDLL_STATISTICS_COUNT);
    if (!open_ || lost_) {
        return 0;
    }
    std::optional<rtnl_link_stats> kernel = SysfsCounters(interface_);
    if (!kernel) {
        kernel = KernelCounters(interface_);
    }
    if (!kernel) {
        return 0;
    }
    // Retries, duplicates, outgoing multicast and fragments have no kernel counter: 0. The
    // kernel's 32-bit counters wrap as the library's do.
    counters[WLANDLL_STAT_TX_PACKETS] = kernel->tx_packets;
    counters[WLANDLL_STAT_TX_FAILURES] = kernel->tx_errors;
    counters[WLANDLL_STAT_RX_PACKETS] = kernel->rx_packets;
    counters[WLANDLL_STAT_RX_CRC_ERRORS] = kernel->rx_crc_errors;
    counters[WLANDLL_STAT_RX_MULTICAST] = kernel->multicast;
    counters[WLANDLL_STAT_TX_BYTES] = kernel->tx_bytes;
    counters[WLANDLL_STAT_RX_BYTES] = kernel->rx_bytes;
    return 1;
}

// ---- the system's own manager ---------------------------------------------------------

int WpaBackend::IsXPConfig() {
    // Asked at every status poll; the manager's hold changes seldom, and a bus round trip
    // each time would wake the manager too.
    const auto now = std::chrono::steady_clock::now();
    if (!managed_ || now - managedAt_ > std::chrono::milliseconds(kManagerCacheMs)) {
        managed_ = NetworkManagerManages(interface_);
        managedAt_ = now;
    }
    return *managed_ ? 1 : 0;
}

int WpaBackend::EnableZeroConfig(int enable) {
    managed_.reset();
    if (!NetworkManagerManages(interface_) && enable == 0) {
        return 1;  // nobody else holds the adapter
    }
    if (!SetNetworkManagerManages(interface_, enable != 0)) {
        return Rejected();
    }
    // An unmanaged interface leaves the system's supplicant service; bring it back so the
    // control socket exists for corvane.
    return enable != 0 || AddInterfaceToSupplicantService(interface_) ? 1 : 0;
}

// ---- configuration --------------------------------------------------------------------

int WpaBackend::SetChannelPlanByCountry(int countryCode) {
    const std::optional<std::string_view> country = CountryForCode(countryCode);
    if (!country) {
        return Rejected();
    }
    return RequestAloneOk("SET country " + std::string(*country)) ? 1 : 0;
}

int WpaBackend::SetNetworkType(int infrastructure) {
    if (!open_) {
        return Rejected();
    }
    pending_.infrastructure = infrastructure != 0;
    return 1;
}

int WpaBackend::SetPrivacy(int encryptionMode, int keyLength) {
    // The daemon's WEP keys are 40 or 104 bits; 256-bit WEP has no counterpart.
    const bool valid = encryptionMode >= 0 && encryptionMode <= 3 &&
                       (encryptionMode != 1 || keyLength == 64 || keyLength == 128);
    if (!open_ || !valid) {
        return RefuseSequence();
    }
    pending_.privacyMode = encryptionMode;
    pending_.keyLength = keyLength;
    return 1;
}

int WpaBackend::SetAuthenticationMode(int mode) {
    // WPA with a server needs credentials corvane does not have; WPA-None left the daemon.
    if (!open_ || (mode != 0 && mode != 1 && mode != 2 && mode != 4)) {
        return RefuseSequence();
    }
    pending_.authMode = mode;
    return 1;
}

int WpaBackend::SetWEPKey(int keyIndex, int keyLength, const char* hexKey) {
    if (!open_ || keyIndex < 0 || keyIndex > 3 || hexKey == nullptr ||
        !ValidWepKey(keyLength, hexKey)) {
        return Rejected();
    }
    Wipe(pending_.wepKeys[static_cast<size_t>(keyIndex)]);
    pending_.wepKeys[static_cast<size_t>(keyIndex)] = hexKey;
    return 1;
}

int WpaBackend::SetDefaultKeyID(int keyIndex) {
    if (!open_ || keyIndex < 0 || keyIndex > 3) {
        return Rejected();
    }
    pending_.defaultKey = keyIndex;
    return 1;
}

int WpaBackend::SetWPAPSKKey(int keyType, const char* passphrase, const char*) {
    if (!open_ || keyType != 2 || passphrase == nullptr || !ValidPassphrase(passphrase)) {
        return RefuseSequence();
    }
    Wipe(pending_.wpaPskPassphrase);
    pending_.wpaPskPassphrase = passphrase;
    return 1;
}

int WpaBackend::SetWPANoneKey(int, const char*, const char*) {
    return RefuseSequence();
}

int WpaBackend::SetTxRate(int automatic, int) {
    // The daemon leaves the rate to the driver: automatic is what it does, a fixed rate is not.
    return open_ && automatic != 0 ? 1 : Rejected();
}

int WpaBackend::SetChannel(int channel) {
    if (!open_ || FrequencyFromChannel(channel) == 0) {
        return Rejected();
    }
    pending_.channel = channel;
    return 1;
}

int WpaBackend::SetBeaconInterval(int interval) {
    if (!open_ || interval < 1 || interval > 65535) {
        return Rejected();
    }
    pending_.beaconInterval = interval;
    return 1;
}

int WpaBackend::SetSSID(const char* ssid) {
    const bool refused = sequenceRefused_;
    sequenceRefused_ = false;  // the next apply sequence starts clean
    if (!open_ || lost_ || ssid == nullptr || refused || std::strlen(ssid) > 32) {
        return Rejected();
    }
    wlansim::AdapterConfig next = pending_;
    const std::string wanted = ssid;
    next.ssid = wanted;
    const std::optional<Networks> networks = ListNetworks(true);
    if (!networks) {
        return Rejected();
    }
    auto fields = NetworkFields(next, wanted, networks->highestOtherPriority + 1);
    const bool safe = std::all_of(fields.begin(), fields.end(),
                                  [](const auto& field) { return SafeArgument(field.second); });
    if (fields.empty() || !safe) {
        WipeFields(fields);
        return Rejected();
    }
    if (networks->own == std::vector<int>{networkId_} && fields == committedFields_) {
        WipeFields(fields);
        return 1;  // the same network again: keep the link
    }
    // The new network is complete before the old one goes, and carries the tag from its
    // first field on, so a commit that stops half way leaves nothing that is not known to be
    // corvane's. Any step without its answer stops the commit.
    const int id = AddNetwork(networks->ids);
    bool ok = id >= 0;
    for (const auto& [name, value] : fields) {
        std::string command = "SET_NETWORK " + std::to_string(id) + " " + name + " " + value;
        ok = ok && RequestAloneOk(command);
        Wipe(command);
    }
    for (const int old : networks->own) {
        const bool removed = ok && RemoveIfOwn(old);
        if (removed && old == networkId_) {
            networkId_ = -1;
            WipeFields(committedFields_);
        }
        ok = removed;
    }
    ok = ok && RequestAloneOk("ENABLE_NETWORK " + std::to_string(id));
    if (!ok) {
        if (id >= 0) {
            RemoveIfOwn(id);
        }
        WipeFields(fields);
        return Rejected();
    }
    RequestAloneOk("REASSOCIATE");
    networkId_ = id;
    ForgetReplies();
    Wipe(committed_.wpaPskPassphrase);
    committed_ = std::move(next);
    WipeFields(committedFields_);
    committedFields_ = std::move(fields);
    refusal_ = WLANDLL_AUTH_NONE;
    return 1;
}

// ---- survey ---------------------------------------------------------------------------

namespace {

// The survey's own attached connection: the wait for the daemon's results event reads
// nothing of the backend.
class ScanWait : public wlansim::Backend::SurveyWait {
public:
    ControlSocket socket;
    bool scanning = false;

    void Wait() override {
        if (!scanning) {
            return;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kSurveyWaitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || socket.Broken()) {
                return;
            }
            const std::optional<std::string> event = socket.NextEvent(static_cast<int>(left));
            if (!event) {
                return;
            }
            if (event->rfind("CTRL-EVENT-SCAN-RESULTS", 0) == 0 ||
                event->rfind("CTRL-EVENT-SCAN-FAILED", 0) == 0) {
                return;
            }
        }
    }
};

}  // namespace

std::unique_ptr<wlansim::Backend::SurveyWait> WpaBackend::BeginSurvey() {
    auto wait = std::make_unique<ScanWait>();
    ControlSocket& scanSocket = wait->socket;
    if (!open_ || lost_ || !scanSocket.Open(SocketPath()) || !scanSocket.Attach(kRequestMs)) {
        return nullptr;
    }
    // FAIL-BUSY means a scan is already running: its results event serves as well. Any other
    // refusal leaves the results the daemon already has.
    // The adapter shows the 2.4 GHz band only, and scanning that band alone is shorter; a
    // daemon that cannot narrow the scan does a full one.
    std::optional<std::string> reply = scanSocket.Request("SCAN freq=2412-2484", kRequestMs);
    if (reply && reply->rfind("FAIL", 0) == 0 && reply->rfind("FAIL-BUSY", 0) != 0) {
        reply = scanSocket.Request("SCAN", kRequestMs);
    }
    wait->scanning = reply && (reply->rfind("OK", 0) == 0 || reply->rfind("FAIL-BUSY", 0) == 0);
    return wait;
}

int WpaBackend::EndSurvey(SurveyWait& wait, WlanSurveyEntry* entries) {
    ControlSocket& scanSocket = static_cast<ScanWait&>(wait).socket;
    const std::optional<std::string> text = scanSocket.Request("SCAN_RESULTS", kRequestMs);
    if (scanSocket.Connected()) {
        scanSocket.Request("DETACH", kRequestMs);
    }
    scanSocket.Close();
    if (!open_ || lost_ || entries == nullptr) {
        return -1;
    }
    if (!text) {
        return 0;
    }
    const std::vector<ScanResult> results = ParseScanResults(*text);
    int count = 0;
    for (const ScanResult& r : results) {
        if (count == WLANDLL_SURVEY_CAPACITY) {
            break;
        }
        const int channel = ChannelFromFrequency(r.frequency);
        if (channel == 0) {
            continue;  // an 802.11b adapter shows the 2.4 GHz band only
        }
        const Security security = SecurityFromFlags(r.flags);
        WlanSurveyEntry& e = entries[count++];
        std::memset(&e, 0, sizeof e);
        e.bssType = security.adHoc ? 0 : 1;
        std::memcpy(e.ssid, r.ssid.data(), std::min<size_t>(r.ssid.size(), 32));
        std::memcpy(e.bssid, r.bssid.data(), r.bssid.size());
        e.signal = static_cast<uint8_t>(PercentFromDbm(r.level));
        e.channel = static_cast<uint8_t>(channel);
        e.wepEnabled = security.privacy ? 1 : 0;
        e.security = security.kind;
    }
    return count;
}

}  // namespace wpa
