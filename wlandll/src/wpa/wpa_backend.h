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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "wlandll/wlandll.h"
#include "wpa/control_socket.h"
#include "wpa/network_config.h"
#include "wpa/wpa_text.h"

namespace wpa {

// How long a survey waits for the daemon's scan to end: a full 2.4 and 5 GHz scan takes about
// four seconds.
inline constexpr int kSurveyWaitMs = 5000;

class WpaBackend : public wlansim::Backend {
public:
    WpaBackend(std::string interfaceName, std::string controlDirectory);
    ~WpaBackend();

    const std::string& interfaceName() const { return interface_; }

    int Initialize() override;
    int IsUnplug() override;
    int Stop() override;
    int GetWlanStandard() override;
    int GetAPIVersion(char* version) override;
    int GetMacAddress(unsigned char* mac) override;
    int GetDriverDescription(char* description, char* driverVersion) override;
    int GetStatusSignalInfo(int* signalStrength, int* linkQuality) override;
    int GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid,
                          unsigned char* bssid) override;
    int GetTxRate(int* rateHalfMbps, int* rateIndex) override;
    int GetChannel() override;
    int GetPrivacy(int* privacyMode, int* keyLength) override;
    int GetStatusAuthStatus() override;
    int GetStatistics(uint32_t* counters) override;
    int EnableZeroConfig(int enable) override;
    int IsXPConfig() override;

    int SetChannelPlanByCountry(int countryCode) override;
    int SetNetworkType(int infrastructure) override;
    int SetPrivacy(int encryptionMode, int keyLength) override;
    int SetAuthenticationMode(int mode) override;
    int SetWEPKey(int keyIndex, int keyLength, const char* hexKey) override;
    int SetDefaultKeyID(int keyIndex) override;
    int SetWPAPSKKey(int keyType, const char* passphrase, const char* ssid) override;
    int SetWPANoneKey(int keyType, const char* passphrase, const char* ssid) override;
    int SetTxRate(int automatic, int rateIndex) override;
    int SetChannel(int channel) override;
    int SetBeaconInterval(int interval) override;
    int SetSSID(const char* ssid) override;

    bool HidesKeys() const override { return true; }

    std::unique_ptr<SurveyWait> BeginSurvey() override;
    int EndSurvey(SurveyWait& wait, WlanSurveyEntry* entries) override;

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
    wlansim::AdapterConfig pending_;
    bool sequenceRefused_ = false;      // a value of this sequence could not be honoured
    wlansim::AdapterConfig committed_;  // with the SSID it was committed for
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
