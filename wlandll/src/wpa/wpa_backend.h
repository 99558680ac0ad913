// The adapter library over the supplicant daemon: the same calls as the simulated adapter,
// carried out on a real interface through the daemon's control socket. The configuration
// calls of an apply sequence are collected and committed as one network of the daemon when
// API_SetSSID ends the sequence. Not thread-safe except SiteSurvey's wait; the exported
// functions serialise access.
#ifndef WLANDLL_SRC_WPA_WPA_BACKEND_H
#define WLANDLL_SRC_WPA_WPA_BACKEND_H

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wlandll/wlandll.h"
#include "wpa/control_socket.h"
#include "wpa/network_config.h"
#include "wpa/wpa_text.h"

namespace wpa {

// How long a survey waits for the daemon's scan to end: a full 2.4 and 5 GHz scan takes about
// four seconds.
inline constexpr int kSurveyWaitMs = 5000;

class WpaBackend {
public:
    WpaBackend(std::string interfaceName, std::string controlDirectory);
    ~WpaBackend();

    const std::string& interfaceName() const { return interface_; }

    // The library's "rejected" result, for every call the daemon cannot honour.
    static int Rejected();

    int Initialize();
    int IsUnplug();
    int Stop();
    int GetWlanStandard() const;
    int GetAPIVersion(char* version) const;
    int GetMacAddress(unsigned char* mac);
    int GetDriverDescription(char* description, char* driverVersion);
    int GetTxPower(int channel) const;
    int GetStatusSignalInfo(int* signalStrength, int* linkQuality);
    int GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid, unsigned char* bssid);
    int GetTxRate(int* rateHalfMbps, int* rateIndex);
    int GetChannel();
    int GetPrivacy(int* privacyMode, int* keyLength) const;
    int GetStatusAuthStatus();
    int GetStatistics(uint32_t* counters) const;
    int EnableZeroConfig(int enable);
    int IsXPConfig();

    int SetChannelPlanByCountry(int countryCode);
    int SetNetworkType(int infrastructure);
    int SetPrivacy(int encryptionMode, int keyLength);
    int SetAuthenticationMode(int mode);
    int SetWEPKey(int keyIndex, int keyLength, const char* hexKey);
    int SetDefaultKeyID(int keyIndex);
    int SetWPAPSKKey(int keyType, const char* passphrase);
    int SetWPANoneKey();
    int SetTxRate(int automatic);
    int SetChannel(int channel);
    int SetBeaconInterval(int interval);
    int SetSSID(const char* ssid);

    // A survey in three steps, so the exported function waits without the library lock:
    // BeginSurvey (locked) starts the scan on a connection of its own, WaitForSurvey (not
    // locked) waits for the daemon's results event, EndSurvey (locked) writes the entries.
    enum class SurveyStart { Failed, NoScan, Scanning };
    SurveyStart BeginSurvey(ControlSocket& scanSocket);
    static void WaitForSurvey(ControlSocket& scanSocket, int timeoutMs);
    int EndSurvey(ControlSocket& scanSocket, WlanSurveyEntry* entries);

private:
    std::optional<std::string> Request(std::string_view command, int timeoutMs = 1000);
    bool OpenAlone(ControlSocket& alone);
    std::optional<std::string> RequestAlone(std::string_view command);
    bool RequestAloneOk(std::string_view command);
    void PumpEvents();
    void HandleEvent(std::string_view event);
    void CheckRefusalFromScan();
    using KeyValues = std::map<std::string, std::string, std::less<>>;
    // An answer and its values, parsed once for all the calls that read it.
    struct CachedReply {
        std::optional<std::string> reply;
        KeyValues values;
        std::chrono::steady_clock::time_point at;
    };
    const KeyValues& Status(int maxAgeMs);
    const KeyValues& Status();
    const KeyValues& SignalPoll();
    const KeyValues& CachedRequest(std::string_view command, CachedReply& cache, int maxAgeMs);
    void ForgetReplies();
    struct Networks {
        std::vector<int> ids;
        std::vector<int> own;  // carrying corvane's tag
        int highestOtherPriority = 0;
    };
    std::optional<Networks> ListNetworks(bool withPriorities);
    int AddNetwork(const std::vector<int>& known);
    bool RemoveIfOwn(int id);
    bool InterfaceExists() const;
    bool InterfaceStillThere();
    std::string SocketPath() const;
    void Lost();
    int RefuseSequence();  // a value the sequence needs cannot be honoured: commit nothing

    std::string interface_;
    std::string directory_;
    ControlSocket socket_;
    bool open_ = false;
    bool lost_ = false;
    PendingConfig pending_;
    PendingConfig committed_;
    std::string committedSsid_;
    std::vector<std::pair<std::string, std::string>> committedFields_;
    int networkId_ = -1;
    int refusal_ = WLANDLL_AUTH_NONE;
    uint64_t generation_ = 0;  // of socket_, when its events were last known complete
    CachedReply status_;
    CachedReply signalPoll_;
    // When the events' connection last had an answer, with no request failing since.
    std::optional<std::chrono::steady_clock::time_point> answeredAt_;
    std::optional<std::chrono::steady_clock::time_point> interfaceSeenAt_;
    std::optional<bool> managed_;
    std::chrono::steady_clock::time_point managedAt_;
};

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_WPA_BACKEND_H
