// The adapter library's interface: 36 plain C functions with 32-bit integer arguments and
// results, 8-bit NUL-terminated texts, and caller-supplied buffers of fixed sizes.
//
// Results: set functions return 1 when the adapter accepted the value and 0 when it was
// rejected (adapter not open, value out of range); get functions that fill buffers return
// 1, or 0 when the adapter is not open, in which case the outputs are zeroed.
#ifndef WLANDLL_WLANDLL_H
#define WLANDLL_WLANDLL_H

#include <stddef.h>
#include <stdint.h>

#if defined(WLANDLL_BUILDING)
#define WLANDLL_API __attribute__((visibility("default")))
#else
#define WLANDLL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Buffer sizes the caller supplies.
#define WLANDLL_SURVEY_CAPACITY 64       // entries in the API_SiteSurvey array
#define WLANDLL_STATISTICS_COUNT 12      // uint32 counters in the API_GetStatistics block
#define WLANDLL_API_VERSION_SIZE 42      // API_GetAPIVersion
#define WLANDLL_DESCRIPTION_SIZE 256     // API_GetDriverDescription, first buffer
#define WLANDLL_DRIVER_VERSION_SIZE 128  // API_GetDriverDescription, second buffer
#define WLANDLL_LINK_SSID_SIZE 32        // API_GetStatusLinkInfo: no room for a terminator
#define WLANDLL_MAC_SIZE 6

// One network found by API_SiteSurvey (60 bytes).
typedef struct WlanSurveyEntry {
    uint8_t bssType;     // 0 ad hoc, 1 infrastructure
    uint8_t ssidLength;  // bytes of ssid that are the name, which may hold NUL bytes
    uint8_t reserved1[2];
    char ssid[33];  // NUL-terminated after ssidLength bytes, at most 32 bytes
    uint8_t bssid[6];
    uint8_t reserved2;
    uint8_t signal;  // percent
    uint8_t reserved3[3];
    uint8_t channel;
    uint8_t reserved4[3];
    int32_t wepEnabled;  // 1 when the network encrypts (WEP or WPA)
    int32_t security;    // WLANDLL_SECURITY_...
} WlanSurveyEntry;

#define WLANDLL_SECURITY_NONE 0
#define WLANDLL_SECURITY_WEP 1
#define WLANDLL_SECURITY_WPA_PSK 2

// Index of each counter in the API_GetStatistics block.
enum {
    WLANDLL_STAT_TX_PACKETS = 0,
    WLANDLL_STAT_TX_RETRIES = 1,
    WLANDLL_STAT_TX_FAILURES = 2,
    WLANDLL_STAT_RX_PACKETS = 3,
    WLANDLL_STAT_RX_CRC_ERRORS = 4,
    WLANDLL_STAT_RX_DUPLICATES = 5,
    WLANDLL_STAT_TX_MULTICAST = 6,
    WLANDLL_STAT_RX_MULTICAST = 7,
    WLANDLL_STAT_TX_BYTES = 8,
    WLANDLL_STAT_TX_FRAGMENTS = 9,
    WLANDLL_STAT_RX_BYTES = 10,
    WLANDLL_STAT_RX_FRAGMENTS = 11
};

// Link states reported by API_GetStatusLinkInfo.
#define WLANDLL_LINK_SCANNING 0
#define WLANDLL_LINK_INFRASTRUCTURE 1
#define WLANDLL_LINK_ADHOC 2
#define WLANDLL_LINK_REFUSED 3

// Results of API_GetStatusAuthStatus.
#define WLANDLL_AUTH_NONE 0              // no association attempt has completed
#define WLANDLL_AUTH_OK 1                // associated
#define WLANDLL_AUTH_WEP_REQUIRED 2      // the network requires WEP, which is not configured
#define WLANDLL_AUTH_KEY_MISMATCH 3      // key, passphrase or authentication mode rejected
#define WLANDLL_AUTH_WPA_REQUIRED 4      // the network requires WPA-PSK, which is not configured
#define WLANDLL_AUTH_PRIVACY_MISMATCH 5  // encryption configured for an open network

WLANDLL_API int API_Initialize(void);
WLANDLL_API int API_IsUnplug(void);
WLANDLL_API int API_Stop(void);
WLANDLL_API int API_GetWlanStandard(void);
WLANDLL_API int API_GetAPIVersion(char* version);
WLANDLL_API int API_GetMacAddress(unsigned char* mac);
WLANDLL_API int API_GetDriverDescription(char* description, char* driverVersion);
WLANDLL_API int API_GetTxPower(int channel);
WLANDLL_API int API_SiteSurvey(WlanSurveyEntry* entries);
WLANDLL_API int API_GetStatusSignalInfo(int* signalStrength, int* linkQuality);
WLANDLL_API int API_GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid,
                                      unsigned char* bssid);
WLANDLL_API int API_GetTxRate(int* rateHalfMbps, int* rateIndex);
WLANDLL_API int API_GetChannel(void);
WLANDLL_API int API_GetPrivacy(int* privacyMode, int* keyLength);
WLANDLL_API int API_GetStatusAuthStatus(void);
WLANDLL_API int API_GetStatistics(uint32_t* counters);
WLANDLL_API int API_EnableZeroConfig(int enable);
WLANDLL_API int API_IsXPConfig(void);
WLANDLL_API int API_SetChannelPlanByCountry(int countryCode);
WLANDLL_API int API_SetNetworkType(int infrastructure);
WLANDLL_API int API_SetPrivacy(int encryptionMode, int keyLength);
WLANDLL_API int API_SetAuthenticationMode(int mode);
WLANDLL_API int API_SetWEPKey(int keyIndex, int keyLength, const char* hexKey);
WLANDLL_API int API_SetDefaultKeyID(int keyIndex);
WLANDLL_API int API_SetWPAPSKKey(int keyType, const char* passphrase, const char* ssid);
WLANDLL_API int API_SetWPANoneKey(int keyType, const char* passphrase, const char* ssid);
WLANDLL_API int API_SetPreambleMode(int mode);
WLANDLL_API int API_SetFragmentationThreshold(int bytes);
WLANDLL_API int API_SetRTSThreshold(int bytes);
WLANDLL_API int API_SetPowerSaveMode(int mode);
WLANDLL_API int API_SetIEEEMode(int mode);
WLANDLL_API int API_SetTxRate(int automatic, int rateIndex);
WLANDLL_API int API_SetTxPower(int channel, int percent);
WLANDLL_API int API_SetChannel(int channel);
WLANDLL_API int API_SetBeaconInterval(int interval);
WLANDLL_API int API_SetSSID(const char* ssid);

#ifdef __cplusplus
}  // extern "C"
#define WLANDLL_STATIC_ASSERT static_assert
#else
#define WLANDLL_STATIC_ASSERT _Static_assert
#endif

WLANDLL_STATIC_ASSERT(sizeof(int) == 4, "the interface passes 32-bit integers");
WLANDLL_STATIC_ASSERT(sizeof(WlanSurveyEntry) == 60, "survey entry is 60 bytes");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, ssidLength) == 1, "SSID length at offset 1");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, ssid) == 4, "SSID at offset 4");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, bssid) == 37, "BSSID at offset 37");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, signal) == 44, "signal at offset 44");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, channel) == 48, "channel at offset 48");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, wepEnabled) == 52, "WEP flag at offset 52");
WLANDLL_STATIC_ASSERT(offsetof(WlanSurveyEntry, security) == 56, "further value at offset 56");

#undef WLANDLL_STATIC_ASSERT

#endif  // WLANDLL_WLANDLL_H
