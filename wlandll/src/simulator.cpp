/*
 * Runs one simulated adapter as a small state machine driven by the time that callers pass in.
 * Setters check and store a setting, and those that affect which network fits restart the search;
 * Update then waits out the association delay and moves the phase to joined, refused or own cell.
 * The const getters only read that phase and the joined network, so Update must run first for them
 * to reflect the current time. Signal, quality and traffic variation come from hashing the seed,
 * an address and a time slot, so equal inputs give equal readings and no generator state is kept.
 */
#include "simulator.h"

#include "copy_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wlansim {

namespace {

constexpr int kSurveyCapacity = WLANDLL_SURVEY_CAPACITY;
constexpr size_t kMaxSsidBytes = 32;
constexpr char kSsidPadding = '*';
constexpr int kSignalWander = 6;
constexpr int kQualityWander = 5;
constexpr int64_t kWanderPeriodMs = 500;
constexpr int64_t kTrafficPeriodMs = 1000;
// Bounds the loop in AccumulateTraffic: 100000 periods of 1000 ms are about 28 hours, and whatever
// lies beyond them is added in a single step.
constexpr int64_t kMaxTrafficPeriods = 100000;
constexpr char kApiVersion[] = "WlanSim 1.0 simulated 802.11b adapter";
constexpr int kStandard80211b = 1;

// Average frame sizes that turn byte counts into packet counts.
constexpr uint64_t kTxBytesPerPacket = 300;
constexpr uint64_t kRxBytesPerPacket = 1100;

// The SplitMix64 step used as a stateless hash. Unsigned arithmetic wraps by definition, so the
// overflowing additions and multiplications are intended.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The salt keeps independent noise streams for the same station: 1 is signal, 2 is quality, 3 is
// received and 4 is sent traffic. Reusing a salt would make two readings move in step.
uint64_t NoiseKey(uint32_t seed, const MacAddress& mac, uint64_t salt) {
    uint64_t k = seed;
    for (uint8_t b : mac) {
        k = (k << 8) ^ b;
    }
    return Mix(k ^ Mix(salt));
}

// Rounds toward minus infinity, where plain division rounds toward zero. FloorDiv(-1, 500) is -1,
// not 0, so time slots keep equal length on both sides of zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Maps a hash to an integer in [-amplitude, amplitude]. With amplitude 6 the span is 13, the
// remainder is 0 to 12, and subtracting 6 gives -6 to 6.
int Noise(uint64_t key, int64_t bucket, int amplitude) {
    const uint64_t span = static_cast<uint64_t>(2 * amplitude + 1);
    return static_cast<int>(Mix(key ^ Mix(static_cast<uint64_t>(bucket))) % span) - amplitude;
}

// Smooth value noise in [-amplitude, amplitude]: a fresh random point every period, linear
// in between, so consecutive polls see a wandering rather than a jumping value.
int Wander(uint64_t key, int64_t now, int amplitude) {
    // At now = 1250 the bucket is 2 and the fraction 0.5; with points a = -2 and b = 4 the result
    // is -2 + 3 = 1. The end point of one bucket is the start point of the next, so the curve has
    // no jump at the border.
    const int64_t bucket = FloorDiv(now, kWanderPeriodMs);
    const double fraction = static_cast<double>(now - bucket * kWanderPeriodMs) / kWanderPeriodMs;
    const int a = Noise(key, bucket, amplitude);
    const int b = Noise(key, bucket + 1, amplitude);
    return a + static_cast<int>(std::lround((b - a) * fraction));
}

// Per-mille factor from 750 to 1250 for one traffic period.
uint64_t TrafficFactor(uint64_t key, int64_t period) {
    // The 501 possible remainders centre the factor on 1000, so the long-run traffic stays close
    // to the configured rate.
    return 750 + Mix(key ^ Mix(static_cast<uint64_t>(period))) % 501;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size check must come first, because std::equal is given no end for b and would read past a
// shorter string. Only ASCII letters are folded, which is enough for hex keys.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Encryption the configuration asks for: 0 none, 1 WEP, 2 WPA.
int PrivacyClass(int privacyMode) {
    // Modes 2 and 3 both count as WPA. The overload below puts a network's security on the same
    // scale, so the two results can be compared directly.
    return privacyMode == 0 ? 0 : privacyMode == 1 ? 1 : 2;
}

int PrivacyClass(Security s) {
    return s == Security::None ? 0 : s == Security::Wep ? 1 : 2;
}

// An empty name means any network only in infrastructure mode. "ANY" is compared case-sensitively
// and works in both modes.
bool IsAny(const AdapterConfig& c) {
    return c.ssid == "ANY" || (c.infrastructure && c.ssid.empty());
}

// Channels the adapter may use, by the country code of API_SetChannelPlanByCountry.
std::vector<int> ChannelRange(int countryCode) {
    // Countries without a case get channels 1 to 13. The result holds at least one channel for
    // every code, which the callers that take front() or divide by the size depend on.
    int first = 1;
    int last = 13;
    switch (countryCode) {
        case 3:   // Canada
        case 10:  // United States
            last = 11;
            break;
        case 5:  // France
            first = 10;
            break;
        case 6:  // Israel
            first = 3;
            last = 9;
            break;
        default:
            break;
    }
    std::vector<int> channels;
    for (int c = first; c <= last; ++c) {
        channels.push_back(c);
    }
    return channels;
}

}  // namespace

Simulator::Simulator() {
    // This counts as the first load, so a later LoadEnvironment is compared with the default
    // environment and acts only on the differences.
    LoadEnvironment(DefaultEnvironment(), 0);
}

void Simulator::LoadEnvironment(const Environment& env, int64_t now) {
    const bool first = !loaded_;
    // A copy, because env_ is overwritten below. The comparison of the networks also has to be
    // made before that assignment.
    const AdapterProperties before = env_.adapter;
    const bool networksChanged = first || env.networks != env_.networks;
    // Settles link and traffic under the old environment first; otherwise the time since the last
    // update would be counted at the new traffic rates.
    Update(now);
    env_ = env;
    loaded_ = true;
    const AdapterProperties& after = env_.adapter;
    if (first || after.initFailures != before.initFailures) {
        initFailuresLeft_ = after.initFailures;
    }
    // Must follow the assignment to env_, since ResetCounters takes the start value from there.
    if (first || after.counterStart != before.counterStart) {
        ResetCounters();
    }
    if (first) {
        present_ = after.present;
        osManager_ = after.osManager;
    } else {
        if (after.present != before.present) {
            SetPresent(after.present, now);
        }
        if (after.osManager != before.osManager) {
            SetOSManager(after.osManager, now);
        }
    }
    if (networksChanged) {
        // Restarts the association delay for a station still searching, refused or in its own
        // cell. An existing link is not delayed; the Update below keeps it or drops it.
        environmentChangedAt_ = now;
    }
    Update(now);
}

void Simulator::SetPresent(bool present, int64_t now) {
    if (present == present_) {
        return;
    }
    // Traffic up to this moment has to be counted while the phase is still Joined, so this comes
    // before the state changes.
    Update(now);
    present_ = present;
    if (!present) {
        if (open_) {
            open_ = false;
            // Plugging the device back in does not clear this flag, so IsUnplug keeps answering 1
            // until Initialize succeeds or Stop is called.
            sessionLost_ = true;
            phase_ = Phase::Closed;
            authStatus_ = WLANDLL_AUTH_NONE;
        }
    } else {
        ResetCounters();  // a newly arrived device counts from the start again
    }
}

void Simulator::SetOSManager(bool active, int64_t now) {
    if (active == osManager_) {
        return;
    }
    // Runs under the configuration in force so far. Flipping osManager_ changes what Effective
    // returns, and the link must then be searched for anew.
    Update(now);
    osManager_ = active;
    StartSearch(now);
}

// Settings made while the manager is active are still stored in config_ and apply once it lets go.
// The returned reference is to a static or a member, so it stays valid, but its choice is outdated
// after SetOSManager.
const AdapterConfig& Simulator::Effective() const {
    // The operating system's manager joins the strongest open access point.
    static const AdapterConfig kOsManagerConfig;
    return osManager_ ? kOsManagerConfig : config_;
}

std::vector<int> Simulator::PlanChannels() const {
    // Reads config_ rather than Effective(), so the country set by the program limits the channels
    // even while the operating system's manager holds the adapter.
    return ChannelRange(config_.countryCode);
}

bool Simulator::InPlan(int channel) const {
    const std::vector<int> plan = PlanChannels();
    return std::find(plan.begin(), plan.end(), channel) != plan.end();
}

bool Simulator::Visible(const Network& n) const {
    return n.signal > 0 && InPlan(n.channel);
}

// Tells whether the network would let this configuration in, and if not, why. The kind of
// encryption is compared before the key, so a wrong kind gets its own status and a key mismatch
// means the kind was right.
int Simulator::Admission(const Network& n, const AdapterConfig& c) const {
    const int wanted = PrivacyClass(c.privacyMode);
    switch (n.security) {
        case Security::None:
            return wanted == 0 ? WLANDLL_AUTH_OK : WLANDLL_AUTH_PRIVACY_MISMATCH;
        case Security::Wep: {
            if (wanted != 1) {
                return WLANDLL_AUTH_WEP_REQUIRED;
            }
            const std::string& key = c.wepKeys[c.defaultKey];
            // The key must have been stored with the length now configured: a 128-bit key in the
            // default slot fails while keyLength is 64, even if its digits match.
            const bool ok = c.authMode <= 2 && !key.empty() &&
                            c.wepKeyBits[c.defaultKey] == c.keyLength && EqualsNoCase(key, n.key);
            return ok ? WLANDLL_AUTH_OK : WLANDLL_AUTH_KEY_MISMATCH;
        }
        case Security::WpaPsk: {
            if (wanted != 2) {
                return WLANDLL_AUTH_WPA_REQUIRED;
            }
            // Ad hoc and infrastructure networks use separate passphrases and authentication
            // modes, 5 and 4. Passphrases are compared exactly, unlike the hex keys above.
            const bool ok = n.mode == BssMode::AdHoc
                                ? c.authMode == 5 && c.wpaNonePassphrase == n.key
                                : c.authMode == 4 && c.wpaPskPassphrase == n.key;
            return ok ? WLANDLL_AUTH_OK : WLANDLL_AUTH_KEY_MISMATCH;
        }
    }
    return WLANDLL_AUTH_KEY_MISMATCH;
}

// Decides whether a network is a candidate at all, before Admission looks at keys.
bool Simulator::Wanted(const Network& n, const AdapterConfig& c) const {
    if (!Visible(n) || (n.mode == BssMode::Infrastructure) != c.infrastructure) {
        return false;
    }
    if (!c.infrastructure && c.ssid.empty()) {
        return false;  // an ad hoc station needs a name to look for
    }
    // Without a name, networks of another encryption kind are passed over silently. With a name
    // they stay candidates, so that Decide can report the mismatch as a refusal.
    if (IsAny(c)) {
        return PrivacyClass(n.security) == PrivacyClass(c.privacyMode);
    }
    return n.ssid == c.ssid;
}

// Picks the strongest admitted network and, separately, the strongest one that refuses. An
// admitted network at signal 40 therefore wins over a refusing one at 80. The returned pointer
// refers into env_.networks, so it must be used before the environment is replaced.
Simulator::Decision Simulator::Decide() const {
    const AdapterConfig& c = Effective();
    const Network* best = nullptr;
    const Network* bestRefusal = nullptr;
    for (const Network& n : env_.networks) {
        if (!Wanted(n, c)) {
            continue;
        }
        const bool admitted = Admission(n, c) == WLANDLL_AUTH_OK;
        const Network*& slot = admitted ? best : bestRefusal;
        // The strict comparison keeps the network listed first when signals are equal.
        if (slot == nullptr || n.signal > slot->signal) {
            slot = &n;
        }
    }
    if (best != nullptr) {
        return {Decision::Join, best, WLANDLL_AUTH_OK};
    }
    if (bestRefusal != nullptr) {
        return {Decision::Refuse, bestRefusal, Admission(*bestRefusal, c)};
    }
    // Reached only when no network fits the name, not even one that refuses: an ad hoc station
    // then opens a cell of its own.
    if (!c.infrastructure && !IsAny(c) && !c.ssid.empty()) {
        return {Decision::StartCell, nullptr, WLANDLL_AUTH_OK};
    }
    return {};
}

bool Simulator::StillJoinable(const Network& n) const {
    const AdapterConfig& c = Effective();
    return Wanted(n, c) && Admission(n, c) == WLANDLL_AUTH_OK;
}

void Simulator::StartSearch(int64_t now) {
    if (!open_) {
        return;
    }
    // Has to run before the phase changes, because traffic is counted only while Joined. The old
    // joined_ value stays behind but is not read until a link or cell exists again.
    AccumulateTraffic(now);
    phase_ = Phase::Searching;
    searchSince_ = now;
    authStatus_ = WLANDLL_AUTH_NONE;
}

void Simulator::ConfigChanged(int64_t now) {
    // The operating system's manager ignores what the program configures meanwhile.
    if (!osManager_) {
        StartSearch(now);
    }
}

void Simulator::ResetCounters() {
    txMilliBytes_ = 0;
    rxMilliBytes_ = 0;
    counterStart_ = env_.adapter.counterStart;
}

// First checks whether the present link still holds, then lets an unjoined station decide. A link
// lost in the first step starts its search at now, so with a positive association delay it is not
// replaced within the same call.
void Simulator::Update(int64_t now) {
    if (phase_ == Phase::Joined) {
        const Network* current = nullptr;
        for (const Network& n : env_.networks) {
            // Signal and traffic rate are left out on purpose: a change in them is the same
            // network, while a change in any field compared here breaks the link.
            if (n.bssid == joined_.bssid && n.ssid == joined_.ssid &&
                n.channel == joined_.channel && n.mode == joined_.mode &&
                n.security == joined_.security && n.key == joined_.key) {
                current = &n;
                break;
            }
        }
        // Comes before joined_ is replaced, so the elapsed time is counted at the old rate.
        AccumulateTraffic(now);
        if (current != nullptr && StillJoinable(*current)) {
            joined_ = *current;  // takes a new mean signal or traffic rate
        } else {
            StartSearch(now);
        }
    }
    if (phase_ == Phase::Searching || phase_ == Phase::Refused || phase_ == Phase::OwnCell) {
        // The delay runs from the later of the two events. A search begun at 1000 with networks
        // changed at 4000 and a delay of 2000 is ready at 6000.
        const int64_t ready =
            std::max(searchSince_, environmentChangedAt_) + env_.adapter.associateMs;
        if (now >= ready) {
            // Refusals and own cells are decided again on every update, so a network that appears
            // or changes later can still be joined.
            const Decision d = Decide();
            if (d.kind == Decision::Join) {
                phase_ = Phase::Joined;
                joined_ = *d.network;
                authStatus_ = WLANDLL_AUTH_OK;
                // The link counts from when it became ready, not from when someone polled. If
                // ready is 6000 and the first poll comes at 9000, the last line of this method
                // adds three seconds of traffic.
                trafficUntil_ = ready;
            } else if (phase_ != Phase::OwnCell) {
                if (d.kind == Decision::Refuse) {
                    phase_ = Phase::Refused;
                    authStatus_ = d.authStatus;
                } else if (d.kind == Decision::StartCell) {
                    const AdapterConfig& c = Effective();
                    phase_ = Phase::OwnCell;
                    authStatus_ = WLANDLL_AUTH_OK;
                    joined_ = Network{};
                    joined_.ssid = c.ssid;
                    joined_.channel = c.channel;
                    joined_.mode = BssMode::AdHoc;
                    joined_.signal = 0;
                    joined_.trafficKbps = 0;
                    const uint64_t h = NoiseKey(env_.adapter.seed, env_.adapter.mac,
                                                std::hash<std::string>{}(c.ssid));
                    // The 0x02 in the first byte marks a locally administered unicast address. The
                    // rest is hashed from seed, adapter address and name, so reopening the same
                    // cell in one run gives the same address.
                    joined_.bssid = {0x02,
                                     static_cast<uint8_t>(h >> 8),
                                     static_cast<uint8_t>(h >> 16),
                                     static_cast<uint8_t>(h >> 24),
                                     static_cast<uint8_t>(h >> 32),
                                     static_cast<uint8_t>(h >> 40)};
                } else {
                    phase_ = Phase::Searching;
                    authStatus_ = WLANDLL_AUTH_NONE;
                }
            }
        }
    }
    AccumulateTraffic(now);
}

// Adds the traffic between trafficUntil_ and now. In any other phase it only moves the mark
// forward, so unlinked time is not counted later.
void Simulator::AccumulateTraffic(int64_t now) {
    if (phase_ != Phase::Joined) {
        trafficUntil_ = now;
        return;
    }
    const uint64_t rxRate = static_cast<uint64_t>(joined_.trafficKbps) * 125;  // bytes per second
    const uint64_t txRate = rxRate / 4;
    const uint64_t rxKey = NoiseKey(env_.adapter.seed, joined_.bssid, 3);
    const uint64_t txKey = NoiseKey(env_.adapter.seed, joined_.bssid, 4);
    int64_t t = trafficUntil_;
    for (int64_t periods = 0; t < now; ++periods) {
        const int64_t period = FloorDiv(t, kTrafficPeriodMs);
        const bool flat = periods >= kMaxTrafficPeriods;  // a huge clock jump: the mean will do
        // Each step ends at a period border, so the factor of a period does not depend on how
        // often the adapter is polled. From 1700 to 3200 the steps are 1700-2000, 2000-3000 and
        // 3000-3200.
        const int64_t end = flat ? now : std::min(now, (period + 1) * kTrafficPeriodMs);
        const auto dt = static_cast<uint64_t>(end - t);
        const uint64_t rxFactor = flat ? 1000 : TrafficFactor(rxKey, period);
        const uint64_t txFactor = flat ? 1000 : TrafficFactor(txKey, period);
        // Bytes per second times milliseconds gives thousandths of a byte, which keeps short polls
        // from rounding to nothing. At 800 kbps, 500 ms with factor 1100 adds 100000 * 500 * 1100
        // / 1000 = 55000000, or 55000 bytes.
        rxMilliBytes_ += rxRate * dt * rxFactor / 1000;
        txMilliBytes_ += txRate * dt * txFactor / 1000;
        t = end;
    }
    // If the clock is behind the mark, the mark stays, so the same stretch of time is not counted
    // twice.
    trafficUntil_ = std::max(trafficUntil_, now);
}

int Simulator::SignalOf(const Network& n, int64_t now) const {
    const int wander = Wander(NoiseKey(env_.adapter.seed, n.bssid, 1), now, kSignalWander);
    return std::clamp(n.signal + wander, 0, 100);
}

int Simulator::QualityOf(const Network& n, int64_t now) const {
    // Transmitting weakly costs acknowledgements, so quality drops with transmit power.
    const int power = config_.txPowerPercent[static_cast<size_t>(n.channel - 1)];
    // With signal 60 and power 50 the base is 70 - 10 = 60. Full power costs nothing, and zero
    // power costs 20 points.
    const int base = std::min(100, n.signal + 10) - (100 - power) / 5;
    const int wander = Wander(NoiseKey(env_.adapter.seed, n.bssid, 2), now, kQualityWander);
    return std::clamp(base + wander, 0, 100);
}

// Yields an index into the rate table of GetTxRate. A fixed rate ignores the signal; an automatic
// one follows it while joined and is 3 otherwise.
int Simulator::CurrentRateIndex(int64_t now) const {
    const AdapterConfig& c = Effective();
    int index = 3;
    if (!c.automaticRate) {
        index = c.rateIndex;
    } else if (phase_ == Phase::Joined) {
        const int s = SignalOf(joined_, now);
        index = s >= 35 ? 3 : s >= 20 ? 2 : s >= 10 ? 1 : 0;
    }
    // This mode caps the result at index 1, which is 2 Mbps, for fixed rates too.
    return c.ieeeMode == 1 ? std::min(index, 1) : index;
}

// Copies at most 32 bytes, so fieldSize must be at least the copied length.
void Simulator::WriteSsid(const std::string& ssid, char* out, size_t fieldSize) const {
    std::memset(out, 0, fieldSize);
    const size_t n = std::min(ssid.size(), kMaxSsidBytes);
    std::memcpy(out, ssid.data(), n);
    if (env_.adapter.unterminatedSsid) {
        // Overwrites the zeros after the name, so the field has no terminator: a four-letter name
        // is followed by asterisks to the end. A survey reader then has to rely on ssidLength.
        std::memset(out + n, kSsidPadding, fieldSize - n);
    }
}

int Simulator::Initialize(int64_t now) {
    // Checked before presence, so an attempt made while the device is unplugged also uses up one
    // of the planned failures.
    if (initFailuresLeft_ > 0) {
        --initFailuresLeft_;
        return 0;
    }
    if (!present_) {
        return 0;
    }
    // On an adapter that is already open the call succeeds without disturbing its link.
    if (!open_) {
        open_ = true;
        sessionLost_ = false;
        StartSearch(now);
    }
    return 1;
}

int Simulator::IsUnplug() const {
    return (!present_ || sessionLost_) ? 1 : 0;
}

// Leaves config_ and the byte counters alone, so a later Initialize continues with the same
// settings and counts.
int Simulator::Stop() {
    open_ = false;
    sessionLost_ = false;
    phase_ = Phase::Closed;
    authStatus_ = WLANDLL_AUTH_NONE;
    return 1;
}

int Simulator::GetWlanStandard() const {
    return open_ ? kStandard80211b : 0;
}

int Simulator::GetAPIVersion(char* version) const {
    CopyText(kApiVersion, version, WLANDLL_API_VERSION_SIZE);
    return 1;
}

int Simulator::GetMacAddress(unsigned char* mac) const {
    // The buffer must hold a whole address. A closed adapter writes zeros, and a null pointer
    // skips only the copy, not the answer whether it is open.
    if (mac != nullptr) {
        MacAddress value{};
        if (open_) {
            value = env_.adapter.mac;
        }
        std::memcpy(mac, value.data(), value.size());
    }
    return open_ ? 1 : 0;
}

int Simulator::GetDriverDescription(char* description, char* driverVersion) const {
    CopyText(open_ ? env_.adapter.description : std::string(), description,
             WLANDLL_DESCRIPTION_SIZE);
    CopyText(open_ ? env_.adapter.driverVersion : std::string(), driverVersion,
             WLANDLL_DRIVER_VERSION_SIZE);
    return open_ ? 1 : 0;
}

int Simulator::GetTxPower(int channel) const {
    if (!open_ || channel < 1 || channel > 14) {
        return 0;
    }
    return config_.txPowerPercent[static_cast<size_t>(channel - 1)];
}

int Simulator::SiteSurvey(WlanSurveyEntry* entries, int64_t now) const {
    if (!open_ || entries == nullptr) {
        return -1;
    }
    std::vector<const Network*> found;
    for (const Network& n : env_.networks) {
        if (Visible(n)) {
            found.push_back(&n);
        }
    }
    const int natural = std::min(static_cast<int>(found.size()), kSurveyCapacity);
    // The environment may report a count that differs from what was found. With three networks and
    // a set count of 10, the call returns 10 but fills three entries; a negative count is returned
    // as it is and fills none.
    const int reported = env_.adapter.surveyCount.value_or(natural);
    const int written = std::clamp(reported, 0, natural);
    for (int i = 0; i < written; ++i) {
        const Network& n = *found[static_cast<size_t>(i)];
        WlanSurveyEntry& e = entries[i];
        std::memset(&e, 0, sizeof e);
        e.bssType = n.mode == BssMode::AdHoc ? 0 : 1;
        WriteSsid(n.ssid, e.ssid, sizeof e.ssid);
        e.ssidLength = static_cast<uint8_t>(std::min(n.ssid.size(), kMaxSsidBytes));
        std::memcpy(e.bssid, n.bssid.data(), n.bssid.size());
        e.signal = static_cast<uint8_t>(SignalOf(n, now));
        e.channel = static_cast<uint8_t>(n.channel);
        // Set for WPA as well as WEP; the security field below tells them apart.
        e.wepEnabled = n.security == Security::None ? 0 : 1;
        e.security = n.security == Security::None  ? WLANDLL_SECURITY_NONE
                     : n.security == Security::Wep ? WLANDLL_SECURITY_WEP
                                                   : WLANDLL_SECURITY_WPA_PSK;
    }
    return reported;
}

int Simulator::GetStatusSignalInfo(int* signalStrength, int* linkQuality, int64_t now) const {
    int signal = 0;
    int quality = 0;
    // An own cell has no partner to hear, so it reports 0 for both values although it counts as
    // linked elsewhere.
    if (open_ && phase_ == Phase::Joined) {
        // A link exists, so something is heard even at the bottom of the wander.
        signal = std::max(1, SignalOf(joined_, now));
        quality = std::max(1, QualityOf(joined_, now));
    }
    if (signalStrength != nullptr) {
        *signalStrength = signal;
    }
    if (linkQuality != nullptr) {
        *linkQuality = quality;
    }
    return open_ ? 1 : 0;
}

int Simulator::GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid,
                                 unsigned char* bssid) const {
    // Also the value written when the adapter is closed; only the return value 0 distinguishes
    // that from a real search.
    int state = WLANDLL_LINK_SCANNING;
    const bool linked = open_ && (phase_ == Phase::Joined || phase_ == Phase::OwnCell);
    if (open_) {
        if (phase_ == Phase::Refused) {
            state = WLANDLL_LINK_REFUSED;
        } else if (linked) {
            state =
                joined_.mode == BssMode::AdHoc ? WLANDLL_LINK_ADHOC : WLANDLL_LINK_INFRASTRUCTURE;
        }
    }
    if (linkState != nullptr) {
        *linkState = state;
    }
    if (networkMode != nullptr) {
        *networkMode = open_ && Effective().infrastructure ? 1 : 0;
    }
    if (ssid != nullptr) {
        if (linked) {
            WriteSsid(joined_.ssid, ssid, WLANDLL_LINK_SSID_SIZE);
        } else {
            std::memset(ssid, 0, WLANDLL_LINK_SSID_SIZE);
        }
    }
    if (bssid != nullptr) {
        MacAddress value{};
        if (linked) {
            value = joined_.bssid;
        }
        std::memcpy(bssid, value.data(), value.size());
    }
    return open_ ? 1 : 0;
}

int Simulator::GetTxRate(int* rateHalfMbps, int* rateIndex, int64_t now) const {
    // In steps of half a megabit, so 22 is 11 Mbps. The index must stay within 0 to 3, a range
    // SetTxRate enforces.
    static constexpr int kHalfMbps[] = {2, 4, 11, 22};
    const int index = open_ ? CurrentRateIndex(now) : 0;
    if (rateHalfMbps != nullptr) {
        *rateHalfMbps = open_ ? kHalfMbps[index] : 0;
    }
    if (rateIndex != nullptr) {
        *rateIndex = index;
    }
    return open_ ? 1 : 0;
}

int Simulator::GetChannel(int64_t now) const {
    if (!open_) {
        return 0;
    }
    if (phase_ == Phase::Joined || phase_ == Phase::OwnCell) {
        return joined_.channel;
    }
    // Without a link the radio appears to step through the plan, moving on every hopMs
    // milliseconds, which must not be zero.
    const std::vector<int> plan = PlanChannels();
    const int64_t hop = FloorDiv(now, env_.adapter.hopMs);
    const auto n = static_cast<int64_t>(plan.size());
    // The remainder is negative for a negative hop, so n is added: hop -1 with 11 channels gives
    // index 10, the last one.
    return plan[static_cast<size_t>(((hop % n) + n) % n)];
}

int Simulator::GetPrivacy(int* privacyMode, int* keyLength) const {
    const AdapterConfig& c = Effective();
    if (privacyMode != nullptr) {
        *privacyMode = open_ ? c.privacyMode : 0;
    }
    if (keyLength != nullptr) {
        *keyLength = open_ ? c.keyLength : 0;
    }
    return open_ ? 1 : 0;
}

int Simulator::GetStatusAuthStatus() const {
    return open_ ? authStatus_ : WLANDLL_AUTH_NONE;
}

int Simulator::GetStatistics(uint32_t* counters) const {
    if (counters == nullptr) {
        return 0;
    }
    // Cleared before the checks, so a failing call leaves zeros rather than old numbers. The array
    // must hold WLANDLL_STATISTICS_COUNT values.
    std::memset(counters, 0, sizeof(uint32_t) * WLANDLL_STATISTICS_COUNT);
    if (!open_ || env_.adapter.statisticsFail) {
        return 0;
    }
    const uint64_t tx = txMilliBytes_ / 1000;
    const uint64_t rx = rxMilliBytes_ / 1000;
    // The packet and error counts all derive from the byte totals: 1100000 received bytes make
    // 1000 packets, 20 CRC errors, 5 duplicates and 100 multicasts.
    const uint64_t txPackets = tx / kTxBytesPerPacket;
    const uint64_t rxPackets = rx / kRxBytesPerPacket;
    const auto u32 = [](uint64_t v) { return static_cast<uint32_t>(v); };  // counters wrap
    counters[WLANDLL_STAT_TX_PACKETS] = u32(txPackets);
    counters[WLANDLL_STAT_TX_RETRIES] = u32(txPackets / 20);
    counters[WLANDLL_STAT_TX_FAILURES] = u32(txPackets / 500);
    counters[WLANDLL_STAT_RX_PACKETS] = u32(rxPackets);
    counters[WLANDLL_STAT_RX_CRC_ERRORS] = u32(rxPackets / 50);
    counters[WLANDLL_STAT_RX_DUPLICATES] = u32(rxPackets / 200);
    counters[WLANDLL_STAT_TX_MULTICAST] = u32(txPackets / 40);
    counters[WLANDLL_STAT_RX_MULTICAST] = u32(rxPackets / 10);
    // Only the byte counters begin at counterStart_. The sum is formed in 64 bits and then cut:
    // start 4294967000 plus 1000 bytes reads 704.
    counters[WLANDLL_STAT_TX_BYTES] = u32(counterStart_ + tx);
    counters[WLANDLL_STAT_TX_FRAGMENTS] = u32(txPackets);
    counters[WLANDLL_STAT_RX_BYTES] = u32(counterStart_ + rx);
    counters[WLANDLL_STAT_RX_FRAGMENTS] = u32(rxPackets);
    return 1;
}

int Simulator::EnableZeroConfig(int enable, int64_t now) {
    if (env_.adapter.refuseHandOver) {
        return 0;
    }
    // Works on a closed adapter too; the search then begins with the next Initialize.
    SetOSManager(enable != 0, now);
    return 1;
}

int Simulator::SetChannelPlanByCountry(int countryCode, int64_t now) {
    if (!open_ || countryCode < 0 || countryCode > 10) {
        return 0;
    }
    if (countryCode != config_.countryCode) {
        config_.countryCode = countryCode;
        if (!InPlan(config_.channel)) {
            // Keeps the configured channel inside the plan. Going from channel 13 to country 10
            // gives channel 1, and to country 5 from channel 1 gives 10.
            config_.channel = PlanChannels().front();
        }
        ConfigChanged(now);
    }
    return 1;
}

int Simulator::SetNetworkType(int infrastructure, int64_t now) {
    if (!open_) {
        return 0;
    }
    const bool value = infrastructure != 0;
    if (value != config_.infrastructure) {
        config_.infrastructure = value;
        ConfigChanged(now);
    }
    return 1;
}

int Simulator::SetPrivacy(int encryptionMode, int keyLength, int64_t now) {
    const bool validLength = keyLength == 64 || keyLength == 128 || keyLength == 256;
    if (!open_ || encryptionMode < 0 || encryptionMode > 3 ||
        (encryptionMode == 1 && !validLength)) {
        return 0;
    }
    // The length matters only for mode 1. Other modes accept any value, and an unsupported one
    // leaves the stored length as it was.
    const int newLength = validLength ? keyLength : config_.keyLength;
    if (encryptionMode != config_.privacyMode || newLength != config_.keyLength) {
        config_.privacyMode = encryptionMode;
        config_.keyLength = newLength;
        ConfigChanged(now);
    }
    return 1;
}

int Simulator::SetAuthenticationMode(int mode, int64_t now) {
    if (!open_ || mode < 0 || mode > 5) {
        return 0;
    }
    if (mode != config_.authMode) {
        config_.authMode = mode;
        ConfigChanged(now);
    }
    return 1;
}

int Simulator::SetWEPKey(int keyIndex, int keyLength, const char* hexKey, int64_t now) {
    if (!open_ || keyIndex < 0 || keyIndex > 3 || hexKey == nullptr ||
        (keyLength != 64 && keyLength != 128 && keyLength != 256)) {
        return 0;
    }
    const std::string key = hexKey;
    // Four bits per digit, less six digits for the IV: 64 bits need 10 digits, 128 need 26 and 256
    // need 58.
    const size_t digits = static_cast<size_t>(keyLength / 4 - 6);  // 24 bits are the IV
    if (!key.empty() && (key.size() != digits || !IsHex(key))) {
        return 0;
    }
    const auto i = static_cast<size_t>(keyIndex);
    // An empty key clears the slot, and its length becomes 0. Admission refuses an empty key.
    const int bits = key.empty() ? 0 : keyLength;
    if (key != config_.wepKeys[i] || bits != config_.wepKeyBits[i]) {
        config_.wepKeys[i] = key;
        config_.wepKeyBits[i] = bits;
        ConfigChanged(now);
    }
    return 1;
}

int Simulator::SetDefaultKeyID(int keyIndex, int64_t now) {
    if (!open_ || keyIndex < 0 || keyIndex > 3) {
        return 0;
    }
    if (keyIndex != config_.defaultKey) {
        config_.defaultKey = keyIndex;
        ConfigChanged(now);
    }
    return 1;
}

namespace {

// Key type 2: the pre-shared key is given as a passphrase.
bool AcceptedKey(int keyType, const char* passphrase) {
    return keyType == 2 && passphrase != nullptr && ValidPassphrase(passphrase);
}

}  // namespace

int Simulator::SetWPAPSKKey(int keyType, const char* passphrase, int64_t now) {
    if (!open_ || !AcceptedKey(keyType, passphrase)) {
        return 0;
    }
    if (config_.wpaPskPassphrase != passphrase) {
        config_.wpaPskPassphrase = passphrase;
        ConfigChanged(now);
    }
    return 1;
}

int Simulator::SetWPANoneKey(int keyType, const char* passphrase, int64_t now) {
    if (!open_ || !AcceptedKey(keyType, passphrase)) {
        return 0;
    }
    if (config_.wpaNonePassphrase != passphrase) {
        config_.wpaNonePassphrase = passphrase;
        ConfigChanged(now);
    }
    return 1;
}

namespace {

// Serves settings that play no part in choosing or admitting a network, so storing them does not
// restart the search. A rejected value leaves the field unchanged, and the bool becomes the API's
// 1 or 0.
bool StoreIfInRange(bool open, int value, int lo, int hi, int& field) {
    if (!open || value < lo || value > hi) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

int Simulator::SetPreambleMode(int mode) {
    return StoreIfInRange(open_, mode, 0, 2, config_.preamble);
}

int Simulator::SetFragmentationThreshold(int bytes) {
    return StoreIfInRange(open_, bytes, 256, 2432, config_.fragmentationThreshold);
}

int Simulator::SetRTSThreshold(int bytes) {
    return StoreIfInRange(open_, bytes, 0, 2432, config_.rtsThreshold);
}

int Simulator::SetPowerSaveMode(int mode) {
    return StoreIfInRange(open_, mode, 0, 2, config_.powerSave);
}

int Simulator::SetIEEEMode(int mode) {
    return StoreIfInRange(open_, mode, 0, 1, config_.ieeeMode);
}

int Simulator::SetTxRate(int automatic, int rateIndex) {
    if (!open_ || automatic < 0 || automatic > 1 || rateIndex < 0 || rateIndex > 3) {
        return 0;
    }
    config_.automaticRate = automatic == 1;
    // Stored even when the rate is automatic, but checked in both cases, so an invalid index makes
    // the whole call fail.
    config_.rateIndex = rateIndex;
    return 1;
}

int Simulator::SetTxPower(int channel, int percent) {
    if (!open_ || percent < 0 || percent > 100) {
        return 0;
    }
    if (channel >= 1 && channel <= 14) {
        config_.txPowerPercent[static_cast<size_t>(channel - 1)] = percent;
    } else {
        config_.txPowerPercent.fill(percent);  // no single channel named: the whole radio
    }
    return 1;
}

int Simulator::SetChannel(int channel, int64_t now) {
    // The allowed channels depend on the country set earlier: 13 passes in the default plan but is
    // refused for country 10.
    if (!open_ || !InPlan(channel)) {
        return 0;
    }
    if (channel != config_.channel) {
        config_.channel = channel;
        if (!config_.infrastructure) {
            ConfigChanged(now);  // only an ad hoc cell lives on the configured channel
        }
    }
    return 1;
}

int Simulator::SetBeaconInterval(int interval) {
    return StoreIfInRange(open_, interval, 20, 1000, config_.beaconInterval);
}

int Simulator::SetSSID(const char* ssid, int64_t now) {
    // The limit is in bytes, and 32 is still accepted. An empty name is valid: it means any
    // network in infrastructure mode and nothing to look for in ad hoc mode.
    if (!open_ || ssid == nullptr || std::strlen(ssid) > kMaxSsidBytes) {
        return 0;
    }
    config_.ssid = ssid;
    ConfigChanged(now);  // setting the SSID always asks for a fresh association
    return 1;
}

}  // namespace wlansim
