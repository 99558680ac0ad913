/*
 * Turns what the WLANDLL library reports into the program's own records, bounding counts and names
 * on the way. CheckAdapter has to succeed before the main dialog calls ReadAdapterInfo and
 * SiteSurvey, and g_adapterReady becomes 1 only after both. From then on a half-second reading
 * asks IsUnplugged first, then fills separate records through ReadStatistics and
 * RefreshLinkStatus, which the window thread copies into g_statistics and g_linkStatus.
 */
#include "adapter/adapter.h"

#include <algorithm>
#include <cstring>

#include "wlandll/wlandll.h"
#include "wlandll/wlandll_system.h"

// Link states and survey security are stored as the library's plain numbers and compared with
// these enums, so a renumbering on either side has to stop the build.
static_assert(kSecurityNone == WLANDLL_SECURITY_NONE && kSecurityWep == WLANDLL_SECURITY_WEP &&
              kSecurityWpaPsk == WLANDLL_SECURITY_WPA_PSK);
static_assert(kLinkScanning == WLANDLL_LINK_SCANNING &&
              kLinkInfrastructure == WLANDLL_LINK_INFRASTRUCTURE &&
              kLinkAdHoc == WLANDLL_LINK_ADHOC && kLinkRefused == WLANDLL_LINK_REFUSED);

int g_adapterReady = 0;
LinkStatus g_linkStatus = {};
TrafficStatistics g_statistics = {};
std::array<SurveyEntry, kSurveyCapacity> g_surveyEntries = {};

std::int32_t g_wlanStandard = 0;
char g_apiVersion[42] = {};
std::uint8_t g_macAddress[6] = {};
char g_driverDescription[256] = {};
char g_driverVersion[128] = {};
std::array<std::int32_t, 14> g_txPowerTable = {};

CAdapter g_adapter;

namespace {

// Copies at most 32 characters, whatever the library left in its buffer.
void CopySsid(char (&to)[33], const char* from) {
    // A 40-character name gives length 32, which puts the terminator in to[32], the last byte.
    size_t length = strnlen(from, 32);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

}  // namespace

int CAdapter::CheckAdapter() {
    // Once the adapter is started only its presence is asked, without initializing the library
    // again. Before that, an initialized library with no adapter plugged in is stopped too, as
    // after a failed start.
    if (g_adapterReady)
        return API_IsUnplug() == 0 ? 1 : 0;
    if (API_Initialize() != 0 && API_IsUnplug() == 0)
        return 1;
    API_Stop();
    return 0;
}

int CAdapter::IsUnplugged() {
    return API_IsUnplug() != 0 ? 1 : 0;
}

int CAdapter::Stop() {
    API_Stop();
    return 1;
}

void CAdapter::ReadAdapterInfo() {
    g_wlanStandard = API_GetWlanStandard();
    API_GetAPIVersion(g_apiVersion);
    API_GetMacAddress(g_macAddress);
    API_GetDriverDescription(g_driverDescription, g_driverVersion);
    // The library's buffers are its own affair; ours always end.
    g_apiVersion[sizeof g_apiVersion - 1] = '\0';
    g_driverDescription[sizeof g_driverDescription - 1] = '\0';
    g_driverVersion[sizeof g_driverVersion - 1] = '\0';
    for (int channel = 1; channel <= 14; ++channel)
        g_txPowerTable[size_t(channel - 1)] = API_GetTxPower(channel);
}

// `out` must have room for kSurveyCapacity entries. Those from the returned count on keep their
// old contents, so callers go by the count.
int CAdapter::SiteSurvey(SurveyEntry* out) {
    WlanSurveyEntry found[WLANDLL_SURVEY_CAPACITY] = {};
    // Our buffers hold 64 entries whatever count the library claims.
    int count = std::clamp(API_SiteSurvey(found), 0, kSurveyCapacity);
    for (int i = 0; i < count; ++i) {
        const WlanSurveyEntry& from = found[i];
        SurveyEntry& to = out[i];
        std::memcpy(to.bssid, from.bssid, sizeof to.bssid);
        to.bssType = from.bssType;
        // The name is bytes with a length: a NUL may be one of them.
        to.ssidLength = std::min<std::uint8_t>(from.ssidLength, 32);
        std::memcpy(to.ssid, from.ssid, to.ssidLength);
        to.ssid[to.ssidLength] = '\0';
        to.signal = from.signal;
        to.channel = from.channel;
        to.wepEnabled = from.wepEnabled;
        to.security = from.security;
    }
    return count;
}

// Leaves connectChannel alone: that is the Status page's note, which TakeSampled carries over when
// it replaces the record.
void CAdapter::RefreshLinkStatus(LinkStatus* s) {
    API_GetStatusSignalInfo(&s->signalStrength, &s->linkQuality);
    // The extra zeroed byte ends the name even when the library fills its whole
    // WLANDLL_LINK_SSID_SIZE.
    char ssid[WLANDLL_LINK_SSID_SIZE + 1] = {};
    API_GetStatusLinkInfo(&s->linkState, &s->networkMode, ssid, s->bssid);
    CopySsid(s->ssid, ssid);
    int unused;
    API_GetTxRate(&unused, &s->txRateIndex);
    s->channel = API_GetChannel();
    API_GetPrivacy(&s->privacyMode, &s->keyLength);
}

int CAdapter::RefreshChannel(LinkStatus* status) {
    status->channel = API_GetChannel();
    return status->channel;
}

int CAdapter::HasChannel(LinkStatus* status) {
    return RefreshChannel(status) != 0 ? 1 : 0;
}

int CAdapter::IsAuthenticationOk() {
    const int result = API_GetStatusAuthStatus();
    return (result == WLANDLL_AUTH_WEP_REQUIRED || result == WLANDLL_AUTH_WPA_REQUIRED) ? 0 : 1;
}

int CAdapter::ReadStatistics(TrafficStatistics* s) {
    std::uint32_t counters[WLANDLL_STATISTICS_COUNT] = {};
    // A failed read's zeros are no traffic, and the counters after it may have started
    // again: the next read is a new baseline.
    if (API_GetStatistics(counters) == 0) {
        s->counting = false;
        return 0;
    }
    s->txPackets = counters[WLANDLL_STAT_TX_PACKETS];
    s->rxPackets = counters[WLANDLL_STAT_RX_PACKETS];
    // The old totals have to be kept before the new ones overwrite them.
    s->prevTxBytes = s->txBytes;
    s->prevRxBytes = s->rxBytes;
    s->txBytes = counters[WLANDLL_STAT_TX_BYTES];
    s->rxBytes = counters[WLANDLL_STAT_RX_BYTES];
    // On a baseline read previous equals current, so both deltas come out 0.
    if (!s->counting) {
        s->prevTxBytes = s->txBytes;
        s->prevRxBytes = s->rxBytes;
    }
    // Unsigned subtraction survives a wrap: from 4294967290 to 10 gives 16.
    s->txBytesDelta = s->txBytes - s->prevTxBytes;
    s->rxBytesDelta = s->rxBytes - s->prevRxBytes;
    // Taken before the flag is set, so the baseline read itself returns 0 and adds no traffic
    // sample.
    const bool sample = s->counting;
    s->counting = true;
    return sample ? 1 : 0;
}

int CAdapter::EnableZeroConfig(int enable) {
    return API_EnableZeroConfig(enable);
}

int CAdapter::IsXPConfig() {
    return API_IsXPConfig();
}

int CAdapter::HasSystemManager() {
    return WLANDLL_HasSystemManager();
}

int CAdapter::SetChannelPlanByCountry(int countryCode) {
    return API_SetChannelPlanByCountry(countryCode);
}
