// The simulated adapter: its open/plugged state, the configuration received through the API,
// the link it builds from that configuration in the simulated environment, and its counters.
// Not thread-safe; the exported functions serialise access. Time is passed in as milliseconds
// of the library's clock.
#ifndef WLANDLL_SRC_SIMULATOR_H
#define WLANDLL_SRC_SIMULATOR_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adapter_config.h"
#include "environment.h"
#include "wlandll/wlandll.h"

namespace wlansim {

class Simulator {
public:
    Simulator();

    // The first load takes every adapter property; later loads act on Present, OSManager,
    // InitFailures and CounterStart only when their value differs from the previous load,
    // so a reload that moves a network does not undo what the program did meanwhile.
    void LoadEnvironment(const Environment& env, int64_t now);
    const Environment& environment() const { return env_; }

    void SetPresent(bool present, int64_t now);
    void SetOSManager(bool active, int64_t now);

    // Brings the link and the counters up to `now`.
    void Update(int64_t now);

    bool IsOpen() const { return open_; }
    int ScanMs() const { return env_.adapter.scanMs; }

    int Initialize(int64_t now);
    int IsUnplug() const;
    int Stop();
    int GetWlanStandard() const;
    int GetAPIVersion(char* version) const;
    int GetMacAddress(unsigned char* mac) const;
    int GetDriverDescription(char* description, char* driverVersion) const;
    int GetTxPower(int channel) const;
    int SiteSurvey(WlanSurveyEntry* entries, int64_t now) const;
    int GetStatusSignalInfo(int* signalStrength, int* linkQuality, int64_t now) const;
    int GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid, unsigned char* bssid) const;
    int GetTxRate(int* rateHalfMbps, int* rateIndex, int64_t now) const;
    int GetChannel(int64_t now) const;
    int GetPrivacy(int* privacyMode, int* keyLength) const;
    int GetStatusAuthStatus() const;
    int GetStatistics(uint32_t* counters) const;
    int EnableZeroConfig(int enable, int64_t now);
    int IsXPConfig() const { return osManager_ ? 1 : 0; }
    // The environment declares a wireless manager of the system's own; one that holds the
    // adapter is one.
    bool HasSystemManager() const {
        return env_.adapter.systemManager || env_.adapter.osManager || osManager_;
    }

    int SetChannelPlanByCountry(int countryCode, int64_t now);
    int SetNetworkType(int infrastructure, int64_t now);
    int SetPrivacy(int encryptionMode, int keyLength, int64_t now);
    int SetAuthenticationMode(int mode, int64_t now);
    int SetWEPKey(int keyIndex, int keyLength, const char* hexKey, int64_t now);
    int SetDefaultKeyID(int keyIndex, int64_t now);
    int SetWPAPSKKey(int keyType, const char* passphrase, int64_t now);
    int SetWPANoneKey(int keyType, const char* passphrase, int64_t now);
    int SetPreambleMode(int mode);
    int SetFragmentationThreshold(int bytes);
    int SetRTSThreshold(int bytes);
    int SetPowerSaveMode(int mode);
    int SetIEEEMode(int mode);
    int SetTxRate(int automatic, int rateIndex);
    int SetTxPower(int channel, int percent);
    int SetChannel(int channel, int64_t now);
    int SetBeaconInterval(int interval);
    int SetSSID(const char* ssid, int64_t now);

private:
    enum class Phase { Closed, Searching, Refused, Joined, OwnCell };

    struct Decision {
        enum Kind { Nothing, Join, Refuse, StartCell } kind = Nothing;
        const Network* network = nullptr;
        int authStatus = WLANDLL_AUTH_NONE;
    };

    const AdapterConfig& Effective() const;
    std::vector<int> PlanChannels() const;
    bool InPlan(int channel) const;
    bool Visible(const Network& n) const;
    int Admission(const Network& n, const AdapterConfig& c) const;
    bool Wanted(const Network& n, const AdapterConfig& c) const;
    Decision Decide() const;
    bool StillJoinable(const Network& n) const;
    void StartSearch(int64_t now);
    void ConfigChanged(int64_t now);
    void ResetCounters();
    void AccumulateTraffic(int64_t now);
    int SignalOf(const Network& n, int64_t now) const;
    int QualityOf(const Network& n, int64_t now) const;
    int CurrentRateIndex(int64_t now) const;
    void WriteSsid(const std::string& ssid, char* out, size_t fieldSize) const;

    Environment env_;
    bool loaded_ = false;
    AdapterConfig config_;

    bool present_ = true;
    bool open_ = false;
    bool sessionLost_ = false;  // unplugged while open: the handle stays stale until reopened
    bool osManager_ = false;
    int initFailuresLeft_ = 0;
    int64_t environmentChangedAt_ = 0;

    Phase phase_ = Phase::Closed;
    int64_t searchSince_ = 0;
    int authStatus_ = WLANDLL_AUTH_NONE;
    Network joined_;  // the network joined, or the own ad hoc cell
    int64_t trafficUntil_ = 0;

    uint64_t txMilliBytes_ = 0;
    uint64_t rxMilliBytes_ = 0;
    uint32_t counterStart_ = 0;
};

}  // namespace wlansim

#endif  // WLANDLL_SRC_SIMULATOR_H
