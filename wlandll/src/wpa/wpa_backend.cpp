#include "wpa/wpa_backend.h"

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "copy_text.h"
#include "wpa/interfaces.h"
#include "wpa/system_bus.h"

namespace wpa {

namespace {

using wlansim::CopyText;
using wlansim::ValidPassphrase;

constexpr char kApiVersion[] = "corvane 1.0 over wpa_supplicant";
constexpr int kStandard80211b = 1;
constexpr int kRequestMs = 1000;
// Scan results come in floods; the refusal they may show is looked at no more often.
constexpr int kScanCheckMs = 500;
// The interface is looked up at most this often: a card pulled out is seen within a second.
constexpr int kAliveMs = 1000;
// How long a hand-over waits for the manager to take its supplicant interface away.
constexpr int kHandOverMs = 500;
// The driver reports crossings of this signal level with the monitor's events.
constexpr char kSignalMonitor[] = "SIGNAL_MONITOR THRESHOLD=-70 HYSTERESIS=5";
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

// The interface's hardware address as /sys shows it; empty when it cannot be read.
std::string InterfaceAddress(const std::string& interfaceName) {
    const std::string path = "/sys/class/net/" + interfaceName + "/address";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    std::string address(text, n > 0 ? static_cast<size_t>(n) : 0);
    while (!address.empty() && (address.back() == '\n' || address.back() == ' ')) {
        address.pop_back();
    }
    return address;
}

std::string KernelDriver(const std::string& interfaceName) {
    std::error_code ec;
    const std::filesystem::path driver =
        std::filesystem::read_symlink("/sys/class/net/" + interfaceName + "/device/driver", ec);
    return ec ? std::string("virtual") : driver.filename().string();
}

}  // namespace

WpaBackend::WpaBackend(std::string interfaceName, std::string controlDirectory,
                       RefreshTiming timing)
    : interface_(std::move(interfaceName)),
      directory_(std::move(controlDirectory)),
      findsInterface_(interface_.empty()),
      timing_(timing) {
    if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        stopPipe_[0] = stopPipe_[1] = -1;
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    surveyCancel_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

WpaBackend::~WpaBackend() {
    Stop();
    for (const int fd : {stopPipe_[0], stopPipe_[1], wakeFd_, surveyCancel_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Wipe(pending_.wpaPskPassphrase);
    Wipe(committed_.wpaPskPassphrase);
}

// ---- open, close, unplug --------------------------------------------------------------

// Connecting the socket is local: whatever needs the daemon's answers is the thread's, and
// the getters answer "scanning, no link" until they come.
int WpaBackend::Initialize() {
    if (open_ && !lost_) {
        return 1;
    }
    StopThread();
    if ((findsInterface_ && !FindInterface()) || stopPipe_[0] < 0 || wakeFd_ < 0 ||
        !InterfaceExists()) {
        return 0;
    }
    // An interface the daemon does not serve, and that no manager holds (it let go, or the
    // daemon restarted), is given to the system's supplicant service.
    if (!SomeoneListens(SocketPath()) && WhoHolds(interface_) == Holder::Nobody) {
        AddInterfaceToSupplicantService(interface_);
    }
    if (!socket_.Open(SocketPath())) {
        socket_.Close();
        return 0;
    }
    open_ = true;
    lost_ = false;
    interfaceSeenAt_.reset();
    {
        std::lock_guard lock(mutex_);
        known_ = {};
        networkId_ = -1;
    }
    askedAt_ = Clock::now().time_since_epoch().count();  // the program's first poll follows
    sleepsForGood_ = false;
    statusStale_ = false;
    socket_.SetInterrupt(stopPipe_[0]);
    socket_.SetWake(wakeFd_);
    thread_ = std::thread([this] { Run(); });
    return 1;
}

// Looked for at every start, as a card may be plugged in later. Without one, that is said
// once: a machine without a card may be one where the simulation was meant.
bool WpaBackend::FindInterface() {
    const std::vector<std::string> names = WirelessInterfaces(NetClassDirectory());
    if (names.empty()) {
        static std::once_flag told;
        std::call_once(told, [] {
            std::fprintf(stderr,
                         "corvane: no wireless network interface found; waiting for one. To try "
                         "corvane on its simulated adapter, start it with WLANSIM=1.\n");
        });
        return false;
    }
    interface_ = names.front();
    return true;
}

void WpaBackend::StopThread() {
    if (thread_.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    char drained[16];
    while (stopPipe_[0] >= 0 && ::read(stopPipe_[0], drained, sizeof drained) > 0) {
    }
}

int WpaBackend::IsUnplug() {
    if (!open_) {
        return InterfaceExists() ? 0 : 1;
    }
    Asked();  // the thread's refreshes show whether the daemon still answers
    if (!lost_ && !InterfaceStillThere()) {
        Lost();
    }
    return lost_ ? 1 : 0;
}

int WpaBackend::Stop() {
    // A survey waiting for its scan on another thread ends now: the program may be leaving.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(surveyCancel_, &one, sizeof one);
    StopThread();
    if (socket_.Connected() && !lost_) {
        socket_.SendOnly("DETACH");  // its answer is nobody's concern
    }
    socket_.Close();
    open_ = false;
    lost_ = false;
    return 1;
}

bool WpaBackend::InterfaceExists() const {
    return if_nametoindex(interface_.c_str()) != 0;
}

// Looked up at most once per kAliveMs while open: a card pulled out, or a daemon killed
// between the thread's requests, is seen within a second without asking the daemon.
bool WpaBackend::InterfaceStillThere() {
    const auto now = Clock::now();
    if (interfaceSeenAt_ && now - *interfaceSeenAt_ < std::chrono::milliseconds(kAliveMs)) {
        return true;
    }
    if (!InterfaceExists() || !SomeoneListens(SocketPath())) {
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

// The lock is held on return: the getters read what the thread keeps without copying it. A
// thread that has a deadline looks at the time of asking when it comes; only one that sleeps
// for good, nobody having asked for a while, is woken.
std::unique_lock<std::mutex> WpaBackend::Asked() {
    askedAt_ = Clock::now().time_since_epoch().count();
    if (sleepsForGood_ && sleepsForGood_.exchange(false)) {
        ++getterWakes_;
        Wake();
    }
    return std::unique_lock(mutex_);
}

bool WpaBackend::AskedWithin(Clock::time_point now) const {
    const Clock::time_point at{Clock::duration(askedAt_.load())};
    return now - at < timing_.asked;
}

void WpaBackend::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

// ---- the thread -----------------------------------------------------------------------

void WpaBackend::Run() {
    bool attachedOnce = false;
    // The first answers are due at once, and again whenever the events of a gap were lost.
    bool statusWanted = true;
    bool signalRefused = false;  // the driver answers SIGNAL_POLL with FAIL: until a new link
    uint64_t generation = socket_.Generation();
    std::optional<Clock::time_point> statusAt;
    constexpr Clock::time_point kNever = Clock::time_point::min();
    Clock::time_point signalAt = kNever;
    bool signalSoon = false;  // a new link: its signal is polled as soon as the cap allows
    std::optional<Clock::time_point> scanCheckedAt;
    bool scanCheckWanted = false;
    const auto take = [&](const std::string& event) {
        const EventEffect effect = HandleEvent(event);
        statusWanted = statusWanted || effect.status;
        if (effect.newLink) {
            signalRefused = false;
            signalSoon = true;
        }
        scanCheckWanted = scanCheckWanted || effect.scanResults;
    };
    while (!lost_ && !socket_.Interrupted()) {
        ++rounds_;
        if (!attachedOnce) {
            // ATTACH first, so no event after the first answers is missed.
            if (!socket_.Attach(kRequestMs)) {
                if (socket_.Interrupted()) {
                    break;
                }
                if (socket_.Broken() || !Ask("PING")) {
                    Lost();
                    break;
                }
                // A daemon that refuses ATTACH but answers: try again a second later.
                pollfd stop{stopPipe_[0], POLLIN, 0};
                ::poll(&stop, 1, kRequestMs);
                continue;
            }
            attachedOnce = true;
            Ask(kSignalMonitor);  // a driver without the monitor is polled alone
            if (std::optional<std::string> version = Ask("GET version");
                version && version->rfind("FAIL", 0) != 0) {
                std::lock_guard lock(mutex_);
                known_.version = std::move(version);
            }
            FindOwnNetwork();
            generation = socket_.Generation();
        }
        // Events first: however many there are, the thread reads them all before it asks.
        while (!lost_) {
            const std::optional<std::string> event = socket_.NextEvent(0);
            if (!event) {
                break;
            }
            take(*event);
        }
        if (socket_.Broken()) {
            Lost();
        }
        if (lost_ || socket_.Interrupted()) {
            break;
        }
        std::optional<std::string> country;
        {
            std::lock_guard lock(mutex_);
            country = std::move(country_);
            country_.reset();
        }
        if (country) {
            Ask("SET country " + *country);
        }
        // A connection that was replaced after a timeout lost the events of the gap; a commit
        // changed the network: the status is asked again.
        if (socket_.Generation() != generation) {
            generation = socket_.Generation();
            statusWanted = true;
        }
        if (statusStale_.exchange(false)) {
            statusWanted = true;
        }
        const bool asked = AskedWithin(Clock::now());
        std::optional<Clock::time_point> due;
        const auto dueAt = [&due](Clock::time_point at) { due = due ? std::min(*due, at) : at; };
        if (asked) {
            const auto statusDue = [&] {
                return *statusAt + (statusWanted ? timing_.statusAtMost : timing_.statusSafety);
            };
            if (!statusAt || Clock::now() >= statusDue()) {
                statusAt = Clock::now();
                // An unanswered STATUS is asked again at the next chance; a daemon that does
                // not answer is found gone by Ask.
                statusWanted = !RefreshStatus();
            }
            bool linked = false;
            {
                std::lock_guard lock(mutex_);
                linked = Field(known_.status, "wpa_state") == "COMPLETED";
            }
            // A new link's signal is asked at once, but no more often than the status is,
            // however many links the daemon reports: each poll is a query of the driver.
            if (linked && !signalRefused) {
                const std::chrono::milliseconds every =
                    signalSoon ? timing_.statusAtMost : timing_.signal;
                if (Clock::now() >= signalAt + every) {
                    signalAt = Clock::now();
                    signalSoon = false;
                    PollSignal(signalRefused);
                }
                if (!signalRefused) {
                    dueAt(signalAt + (signalSoon ? timing_.statusAtMost : timing_.signal));
                }
            } else if (!linked) {
                signalAt = kNever;  // the next link is polled at once
            }
            dueAt(statusDue());
        }
        if (scanCheckWanted) {
            if (!scanCheckedAt ||
                Clock::now() >= *scanCheckedAt + std::chrono::milliseconds(kScanCheckMs)) {
                scanCheckWanted = false;
                CheckRefusalFromScan();
                scanCheckedAt = Clock::now();
            } else {
                dueAt(*scanCheckedAt + std::chrono::milliseconds(kScanCheckMs));
            }
        }
        if (lost_) {
            break;
        }

        // Sleep until an event comes, the next question is due, or, without a deadline, someone
        // asks after a quiet time.
        int waitMs = -1;
        if (due) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
            if (left.count() <= 0) {
                continue;
            }
            waitMs = static_cast<int>(std::min<int64_t>(left.count(), 60'000));
        } else {
            sleepsForGood_ = true;
            // A getter that asked before the flag was up did not wake the thread.
            if (AskedWithin(Clock::now())) {
                sleepsForGood_ = false;
                continue;
            }
        }
        const std::optional<std::string> event = socket_.NextEvent(waitMs);
        sleepsForGood_ = false;
        if (event) {
            take(*event);
        }
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &wakes, sizeof wakes);
    }
}

// A request of the thread. A daemon that lets a request go unanswered and then a PING as
// well is gone.
std::optional<std::string> WpaBackend::Ask(std::string_view command) {
    std::optional<std::string> reply = socket_.Request(command, kRequestMs);
    if (!reply && !socket_.Broken() && !socket_.Interrupted() && command != "PING" &&
        !socket_.Request("PING", kRequestMs)) {
        Lost();
    }
    if (socket_.Broken()) {
        Lost();
    }
    return reply;
}

// The link state and authentication of a poll come from one answer. Without a link the signal
// values go.
bool WpaBackend::RefreshStatus() {
    const std::optional<std::string> status = Ask("STATUS");
    if (!status) {
        return false;
    }
    KeyValues values = ParseKeyValues(*status);
    std::lock_guard lock(mutex_);
    if (Field(values, "wpa_state") != "COMPLETED") {
        known_.signal.clear();
    }
    known_.status = std::move(values);
    return true;
}

// A driver that cannot tell (the wired one, some virtual ones) answers FAIL: it is not asked
// again until the next link.
void WpaBackend::PollSignal(bool& refused) {
    const std::optional<std::string> poll = Ask("SIGNAL_POLL");
    if (!poll) {
        return;
    }
    refused = poll->rfind("FAIL", 0) == 0;
    KeyValues values = refused ? KeyValues() : ParseKeyValues(*poll);
    std::lock_guard lock(mutex_);
    known_.signal = std::move(values);
}

WpaBackend::EventEffect WpaBackend::HandleEvent(std::string_view event) {
    const auto starts = [event](std::string_view prefix) { return event.rfind(prefix, 0) == 0; };
    EventEffect effect;
    effect.status = starts("CTRL-EVENT-CONNECTED") || starts("CTRL-EVENT-DISCONNECTED") ||
                    starts("CTRL-EVENT-STATE-CHANGE") || starts("CTRL-EVENT-ASSOC-REJECT") ||
                    starts("CTRL-EVENT-SSID-TEMP-DISABLED") || starts("CTRL-EVENT-TERMINATING");
    effect.newLink = starts("CTRL-EVENT-CONNECTED");
    effect.scanResults = starts("CTRL-EVENT-SCAN-RESULTS");
    std::lock_guard lock(mutex_);
    if (starts("CTRL-EVENT-TERMINATING")) {
        Lost();
    } else if (starts("CTRL-EVENT-SIGNAL-CHANGE ")) {
        // "above=1 signal=-60 noise=-95 txrate=11000": the values of the next SIGNAL_POLL,
        // the rate in kbit/s.
        std::string words(event.substr(event.find(' ') + 1));
        std::replace(words.begin(), words.end(), ' ', '\n');
        const KeyValues values = ParseKeyValues(words);
        if (const auto rssi = values.find("signal"); rssi != values.end()) {
            known_.signal["RSSI"] = rssi->second;
        }
        if (const auto noise = values.find("noise"); noise != values.end()) {
            known_.signal["NOISE"] = noise->second;
        }
        if (const auto rate = values.find("txrate"); rate != values.end()) {
            if (const std::optional<int> kbps = ParseInt(rate->second); kbps && *kbps > 0) {
                known_.signal["LINKSPEED"] = std::to_string(*kbps / 1000);
            }
        }
    } else if (starts("CTRL-EVENT-CONNECTED")) {
        known_.refusal = WLANDLL_AUTH_NONE;
    } else if (starts("CTRL-EVENT-SSID-TEMP-DISABLED id=" + std::to_string(networkId_) + " ") &&
               event.find(" reason=WRONG_KEY") != std::string_view::npos) {
        known_.refusal = WLANDLL_AUTH_KEY_MISMATCH;
    }
    return effect;
}

void WpaBackend::CheckRefusalFromScan() {
    wlansim::AdapterConfig committed;
    {
        std::lock_guard lock(mutex_);
        if (networkId_ < 0 || Field(known_.status, "wpa_state") == "COMPLETED") {
            return;
        }
        committed = committed_;
    }
    const std::optional<std::string> results = Ask("SCAN_RESULTS");
    const int refusal =
        results ? RefusalFromScan(ParseScanResults(*results), committed.ssid, committed) : 0;
    Wipe(committed.wpaPskPassphrase);
    if (!results) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (refusal != WLANDLL_AUTH_NONE || known_.refusal != WLANDLL_AUTH_KEY_MISMATCH) {
        known_.refusal = refusal;
    }
}

// Which network an earlier run left; unknown when the daemon does not say, and then the next
// commit looks again.
void WpaBackend::FindOwnNetwork() {
    uint64_t commits = 0;
    {
        std::lock_guard lock(mutex_);
        commits = commits_;
    }
    const std::optional<Networks> networks = ListNetworks(false);
    std::lock_guard lock(mutex_);
    if (networks && !networks->own.empty() && commits == commits_) {
        networkId_ = networks->own.back();
    }
}

// ---- connections of their own ---------------------------------------------------------

// A connection for the requests that change the daemon's networks or settings, or decide
// which network is corvane's: opened for them and closed after, so nothing that another
// request left behind can answer them. A daemon that cannot be reached any more is gone.
// Taking back a half-made network of corvane's is tried also when the thread has meanwhile
// found the daemon gone: it may only be slow.
bool WpaBackend::OpenAlone(ControlSocket& alone, bool evenIfLost) {
    if (lost_ && !evenIfLost) {
        return false;
    }
    if (!alone.Open(SocketPath())) {
        Lost();
        return false;
    }
    alone.SetInterrupt(stopPipe_[0]);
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
        if (IsOwnTag(*tag)) {
            networks.own.push_back(id);
            networks.ownTags.push_back(*tag);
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
bool WpaBackend::RemoveIfOwn(int id, bool evenIfLost) {
    ControlSocket alone;
    if (!OpenAlone(alone, evenIfLost)) {
        return false;
    }
    const std::string number = std::to_string(id);
    const std::optional<std::string> tag =
        alone.Request("GET_NETWORK " + number + " id_str", kRequestMs);
    const bool own = tag && IsOwnTag(*tag);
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

// The daemon's address once it said it, the interface's own before.
int WpaBackend::GetMacAddress(unsigned char* mac) {
    const auto lock = Asked();
    const Known& known = known_;
    std::optional<Bssid> parsed = ParseBssid(Field(known.status, "address"));
    if (!parsed && Alive()) {
        parsed = ParseBssid(InterfaceAddress(interface_));
    }
    const Bssid value = parsed.value_or(Bssid{});
    if (mac != nullptr) {
        std::memcpy(mac, value.data(), value.size());
    }
    return parsed ? 1 : 0;
}

int WpaBackend::GetDriverDescription(char* description, char* driverVersion) {
    const auto lock = Asked();
    const Known& known = known_;
    const bool ok = Alive();
    CopyText(ok ? interface_ + " (" + KernelDriver(interface_) + ")" : std::string(), description,
             WLANDLL_DESCRIPTION_SIZE);
    // The version follows once the daemon has told it.
    CopyText(!ok             ? std::string()
             : known.version ? "wpa_supplicant " + *known.version
                             : std::string("wpa_supplicant"),
             driverVersion, WLANDLL_DRIVER_VERSION_SIZE);
    return ok ? 1 : 0;
}

// ---- link and signal ------------------------------------------------------------------

int WpaBackend::GetStatusSignalInfo(int* signalStrength, int* linkQuality) {
    const auto lock = Asked();
    const Known& known = known_;
    int signal = 0;
    int quality = 0;
    bool ok = Alive();
    if (ok && Field(known.status, "wpa_state") == "COMPLETED") {
        const std::optional<int> dbm = ParseInt(Field(known.signal, "RSSI"));
        ok = dbm.has_value();
        if (dbm) {
            signal = PercentFromDbm(*dbm);
            const std::string_view noise = Field(known.signal, "NOISE");
            quality = QualityPercent(*dbm, noise.empty() ? std::nullopt : ParseInt(noise));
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
    const auto lock = Asked();
    const Known& known = known_;
    const bool ok = Alive();
    int state = ok ? LinkStateFor(Field(known.status, "wpa_state"), Field(known.status, "mode"))
                   : WLANDLL_LINK_SCANNING;
    std::string linkSsid;
    Bssid linkBssid{};
    if (state != WLANDLL_LINK_SCANNING) {
        linkSsid = DecodeSsid(Field(known.status, "ssid")).value_or(std::string());
        linkBssid = ParseBssid(Field(known.status, "bssid")).value_or(Bssid{});
    } else if (ok && known.refusal != WLANDLL_AUTH_NONE) {
        state = WLANDLL_LINK_REFUSED;
    }
    const bool infrastructure = committed_.infrastructure;
    if (linkState != nullptr) {
        *linkState = state;
    }
    if (networkMode != nullptr) {
        *networkMode = infrastructure ? 1 : 0;
    }
    if (ssid != nullptr) {
        std::memset(ssid, 0, WLANDLL_LINK_SSID_SIZE);
        std::memcpy(ssid, linkSsid.data(), std::min<size_t>(linkSsid.size(), 32));
    }
    if (bssid != nullptr) {
        std::memcpy(bssid, linkBssid.data(), linkBssid.size());
    }
    return ok ? 1 : 0;
}

int WpaBackend::GetTxRate(int* rateHalfMbps, int* rateIndex) {
    const auto lock = Asked();
    const Known& known = known_;
    int index = 0;
    bool rateKnown = false;
    if (Alive()) {
        if (const std::optional<int> mbps = ParseInt(Field(known.signal, "LINKSPEED"))) {
            index = RateIndexFromMbps(*mbps);
            rateKnown = true;
        }
    }
    if (rateHalfMbps != nullptr) {
        *rateHalfMbps = rateKnown ? kHalfMbps[index] : 0;
    }
    if (rateIndex != nullptr) {
        *rateIndex = index;
    }
    return rateKnown ? 1 : 0;
}

int WpaBackend::GetChannel() {
    if (!Alive()) {
        return 0;
    }
    const auto lock = Asked();
    const Known& known = known_;
    // The program reads 0 as an adapter that does not work; a card that is scanning, or linked
    // outside the 2.4 GHz band, reports the channel it was given instead.
    const std::optional<int> frequency = ParseInt(Field(known.status, "freq"));
    const int channel = frequency ? ChannelFromFrequency(*frequency) : 0;
    return channel != 0 ? channel : committed_.channel;
}

int WpaBackend::GetPrivacy(int* privacyMode, int* keyLength) {
    std::lock_guard lock(mutex_);
    if (privacyMode != nullptr) {
        *privacyMode = open_ ? committed_.privacyMode : 0;
    }
    if (keyLength != nullptr) {
        *keyLength = open_ ? committed_.keyLength : 0;
    }
    return open_ ? 1 : 0;
}

int WpaBackend::GetStatusAuthStatus() {
    const auto lock = Asked();
    const Known& known = known_;
    if (!Alive()) {
        return WLANDLL_AUTH_NONE;
    }
    return Field(known.status, "wpa_state") == "COMPLETED" ? WLANDLL_AUTH_OK : known.refusal;
}

int WpaBackend::GetStatistics(uint32_t* counters) {
    if (counters == nullptr) {
        return 0;
    }
    std::memset(counters, 0, sizeof(uint32_t) * WLANDLL_STATISTICS_COUNT);
    if (!Alive()) {
        return 0;
    }
    const std::optional<rtnl_link_stats64> kernel = linkCounters_.Read(interface_);
    if (!kernel) {
        return 0;
    }
    // Retries, duplicates, outgoing multicast and fragments have no kernel counter: 0. The
    // library's counters are 32 bits wide and wrap.
    counters[WLANDLL_STAT_TX_PACKETS] = static_cast<uint32_t>(kernel->tx_packets);
    counters[WLANDLL_STAT_TX_FAILURES] = static_cast<uint32_t>(kernel->tx_errors);
    counters[WLANDLL_STAT_RX_PACKETS] = static_cast<uint32_t>(kernel->rx_packets);
    counters[WLANDLL_STAT_RX_CRC_ERRORS] = static_cast<uint32_t>(kernel->rx_crc_errors);
    counters[WLANDLL_STAT_RX_MULTICAST] = static_cast<uint32_t>(kernel->multicast);
    counters[WLANDLL_STAT_TX_BYTES] = static_cast<uint32_t>(kernel->tx_bytes);
    counters[WLANDLL_STAT_RX_BYTES] = static_cast<uint32_t>(kernel->rx_bytes);
    return 1;
}

// ---- the system's own manager ---------------------------------------------------------

// Answered from the bus thread's kept state: no round trip per poll. Until the manager has
// answered, the card counts as its own. When the manager takes the card, what corvane put in
// the daemon leaves it.
int WpaBackend::IsXPConfig() {
    const Holder holder = WhoHolds(interface_);
    if (holder == Holder::Manager && !managerHeld_ && open_) {
        RemoveOwnNetworks();
    }
    managerHeld_ = holder == Holder::Manager;
    return holder != Holder::Nobody ? 1 : 0;
}

int WpaBackend::EnableZeroConfig(int enable) {
    const Holder holder = WhoHolds(interface_);
    if (enable != 0) {
        if (holder == Holder::Manager) {
            return 1;
        }
        if (open_) {
            RemoveOwnNetworks();
        }
        return SetNetworkManagerManages(interface_, true) ? 1 : Rejected();
    }
    if (holder == Holder::Nobody) {
        return 1;  // nobody else holds the adapter
    }
    if (!SetNetworkManagerManages(interface_, false)) {
        return Rejected();
    }
    // The manager takes its interface out of the supplicant service just after it answers
    // (or, with a connection it only took over, not at all): the service is asked for one of
    // its own once that one is gone, or a moment later.
    const auto gone = Clock::now() + std::chrono::milliseconds(kHandOverMs);
    while (SomeoneListens(SocketPath()) && Clock::now() < gone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!AddInterfaceToSupplicantService(interface_)) {
        return Rejected();
    }
    // The connection moves to the service's socket, so the hand-over is not taken for an
    // unplugged card.
    managerHeld_ = false;
    if (open_) {
        Stop();
        return Initialize();
    }
    return 1;
}

void WpaBackend::RemoveOwnNetworks() {
    if (const std::optional<Networks> networks = ListNetworks(false)) {
        for (const int id : networks->own) {
            RemoveIfOwn(id);
        }
    }
    std::lock_guard lock(mutex_);
    networkId_ = -1;
    ++commits_;
}

// ---- configuration --------------------------------------------------------------------

int WpaBackend::SetChannelPlanByCountry(int countryCode) {
    const std::optional<std::string_view> country = CountryForCode(countryCode);
    if (!country || !Alive() || WhoHolds(interface_) != Holder::Nobody) {
        return Rejected();
    }
    // Set by the thread: the daemon's answer changes nothing the program does next.
    {
        std::lock_guard lock(mutex_);
        country_ = std::string(*country);
    }
    Wake();
    return 1;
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
    if (!Alive() || ssid == nullptr || refused || std::strlen(ssid) > 32) {
        return Rejected();
    }
    // While the system's manager holds the card, or may, the daemon is the manager's.
    if (WhoHolds(interface_) != Holder::Nobody) {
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
    const std::string complete = CompleteTag(fields);
    if (complete.empty()) {
        WipeFields(fields);
        return Rejected();
    }
    // The same network again, committed by this process or an earlier one: keep the link.
    if (networks->own.size() == 1 && networks->ownTags[0] == Quoted(complete)) {
        Committed(networks->own[0], std::move(next), std::move(fields));
        return 1;
    }
    // The new network is complete before the old one goes, and carries the tag from its
    // first field on, so a commit that stops half way leaves nothing that is not known to be
    // corvane's; its last field completes the tag. Any step without its answer stops the
    // commit.
    const int id = AddNetwork(networks->ids);
    bool ok = id >= 0;
    for (const auto& [name, value] : fields) {
        std::string command = "SET_NETWORK " + std::to_string(id) + " " + name + " " + value;
        ok = ok && RequestAloneOk(command);
        Wipe(command);
    }
    ok = ok && RequestAloneOk("SET_NETWORK " + std::to_string(id) + " id_str " + Quoted(complete));
    int networkId = -1;
    {
        std::lock_guard lock(mutex_);
        networkId = networkId_;
    }
    for (const int old : networks->own) {
        const bool removed = ok && RemoveIfOwn(old);
        if (removed && old == networkId) {
            std::lock_guard lock(mutex_);
            networkId_ = -1;
            ++commits_;
        }
        ok = removed;
    }
    ok = ok && RequestAloneOk("ENABLE_NETWORK " + std::to_string(id));
    if (!ok) {
        if (id >= 0) {
            RemoveIfOwn(id, true);
        }
        WipeFields(fields);
        return Rejected();
    }
    RequestAloneOk("REASSOCIATE");
    Committed(id, std::move(next), std::move(fields));
    {
        std::lock_guard lock(mutex_);
        known_.refusal = WLANDLL_AUTH_NONE;
    }
    statusStale_ = true;
    Wake();
    return 1;
}

// Network `id` of the daemon is corvane's, made of these fields (which go) for this
// configuration. Its tag tells whether the next apply changes it.
void WpaBackend::Committed(int id, wlansim::AdapterConfig config,
                           std::vector<std::pair<std::string, std::string>> fields) {
    WipeFields(fields);
    std::lock_guard lock(mutex_);
    networkId_ = id;
    ++commits_;
    Wipe(committed_.wpaPskPassphrase);
    committed_ = std::move(config);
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
    uint64_t cancelled = 0;
    [[maybe_unused]] const ssize_t drained = ::read(surveyCancel_, &cancelled, sizeof cancelled);
    scanSocket.SetInterrupt(surveyCancel_);
    if (!Alive() || !scanSocket.Open(SocketPath()) || !scanSocket.Attach(kRequestMs)) {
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
    if (!Alive() || entries == nullptr) {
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
        e.ssidLength = static_cast<uint8_t>(std::min<size_t>(r.ssid.size(), 32));
        std::memcpy(e.ssid, r.ssid.data(), e.ssidLength);
        std::memcpy(e.bssid, r.bssid.data(), r.bssid.size());
        e.signal = static_cast<uint8_t>(PercentFromDbm(r.level));
        e.channel = static_cast<uint8_t>(channel);
        e.wepEnabled = security.privacy ? 1 : 0;
        e.security = security.kind;
    }
    return count;
}

}  // namespace wpa
