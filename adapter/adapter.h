#pragma once

// The one caller of the adapter library. CAdapter keeps no state: what the library reports
// goes into the program-wide records the pages read.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/profile_store.h"

// What a network uses, as the survey reports it.
enum NetworkSecurity { kSecurityNone = 0, kSecurityWep = 1, kSecurityWpaPsk = 2 };

struct SurveyEntry {
    std::uint8_t bssType;  // 0 ad hoc, otherwise infrastructure
    char ssid[33];         // ssidLength bytes from the air, NUL bytes included; then terminated
    std::uint8_t ssidLength;
    std::uint8_t bssid[6];
    std::uint8_t signal;
    std::uint8_t channel;
    std::int32_t wepEnabled;
    std::int32_t security;  // NetworkSecurity
};

// The name's bytes, NUL bytes included.
inline std::string_view SsidOf(const SurveyEntry& e) {
    return {e.ssid, e.ssidLength < sizeof e.ssid ? e.ssidLength : sizeof e.ssid - 1};
}

// What the link is doing: the library's link states, under the program's own names.
enum LinkState {
    kLinkScanning = 0,
    kLinkInfrastructure = 1,  // associated with an access point
    kLinkAdHoc = 2,           // joined or started an ad hoc network
    kLinkRefused = 3,         // the network refused the association
};

struct LinkStatus {
    std::int32_t linkState;    // a LinkState
    std::int32_t networkMode;  // 0 ad hoc, otherwise infrastructure
    std::int32_t signalStrength;
    std::int32_t linkQuality;
    std::int32_t channel;         // 0: the adapter is not operating
    std::int32_t connectChannel;  // noted by the Status page when the link came up
    std::int32_t privacyMode;     // 0 off, 1 WEP, 2 and 3 WPA ciphers
    std::int32_t keyLength;
    std::int32_t txRateIndex;  // 0 = 1, 1 = 2, 2 = 5.5, other = 11 Mbps
    char ssid[33];             // always terminated
    std::uint8_t bssid[6];
};

struct TrafficStatistics {
    std::uint32_t txPackets;
    std::uint32_t rxPackets;
    std::uint32_t prevTxBytes;
    std::uint32_t txBytes;
    std::uint32_t prevRxBytes;
    std::uint32_t rxBytes;
    std::uint32_t txBytesDelta;  // modulo 2^32, so a wrapping counter still gives the step
    std::uint32_t rxBytesDelta;
    // False until the first read after an adapter start: that read is the baseline, since
    // the counters hold everything moved before it.
    bool counting;
};

constexpr int kSurveyCapacity = 64;

extern int g_adapterReady;  // owned by the main dialog: 1 while the adapter is started
extern LinkStatus g_linkStatus;
extern TrafficStatistics g_statistics;
extern std::array<SurveyEntry, kSurveyCapacity> g_surveyEntries;

// Read once per adapter start.
extern std::int32_t g_wlanStandard;
extern char g_apiVersion[42];
extern std::uint8_t g_macAddress[6];
extern char g_driverDescription[256];
extern char g_driverVersion[128];
extern std::array<std::int32_t, 14> g_txPowerTable;

class CAdapter {
public:
    virtual ~CAdapter() = default;

    // 1 when the adapter is open and plugged in. Opens it unless it is already started.
    int CheckAdapter();
    // While the adapter runs: 1 once it has been unplugged. Safe on any thread.
    int IsUnplugged();
    int Stop();
    void ReadAdapterInfo();
    // The number of networks found, 0 to kSurveyCapacity; with none, `out` keeps its
    // entries.
    int SiteSurvey(SurveyEntry* out);
    void RefreshLinkStatus(LinkStatus* status);
    int RefreshChannel(LinkStatus* status);
    int HasChannel(LinkStatus* status);
    // 0 when the last association failed for want of the encryption the network asks for.
    int IsAuthenticationOk();
    // 1 when the deltas are the traffic since the previous read; 0 for the baseline read and
    // for a failed one, which leaves the record as it was.
    int ReadStatistics(TrafficStatistics* statistics);
    int EnableZeroConfig(int enable);
    int IsXPConfig();
    // 1 where the system has a wireless manager of its own that may hold the adapter.
    int HasSystemManager();
    int CanStart() { return 1; }
    int SetChannelPlanByCountry(int countryCode);

    // Sends a whole configuration in one fixed order. Rewrites the record's SSID: the
    // any-network entry becomes "ANY", longer names are cut to 32 characters.
    void ApplySettings(ProfileRecord& record);
    void SetWepKeys(const ProfileRecord& record);
    void SetWpaKey(const ProfileRecord& record);
    void SetTxPower(const ProfileRecord& record);
};

extern CAdapter g_adapter;

// The any-network entry of the Configuration page's SSID list, as the user's language shows
// it. The settings hold it as "ANY", which is what ApplySettings sends for it.
std::string AnyNetworkText();
