// The adapter library over the supplicant daemon: the same calls as the simulated adapter,
// carried out on a real interface through the daemon's control socket. The configuration
// calls of an apply sequence are collected and committed as one network of the daemon when
// API_SetSSID ends the sequence.
//
// The caller's thread is the program's window thread, so only the survey and the commit wait
// for the daemon (each within its bound). A thread of the backend owns the attached
// connection: it follows the daemon's events and, while someone asks, asks the status after
// the events that change it (and now and then for safety) and the signal at a modest rate;
// the getters answer from what it last learnt and wake it only after a quiet time.
// The exported functions serialise the calls; the backend's own lock guards what the
// thread shares with them.
#ifndef WLANDLL_SRC_WPA_WPA_BACKEND_H
#define WLANDLL_SRC_WPA_WPA_BACKEND_H

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "wlandll/wlandll.h"
#include "wpa/control_socket.h"
#include "wpa/link_counters.h"
#include "wpa/network_config.h"
#include "wpa/wpa_text.h"

namespace wpa {

// How long a survey waits for the daemon's scan to end: a full 2.4 and 5 GHz scan takes about
// four seconds.
inline constexpr int kSurveyWaitMs = 5000;

// How often the thread asks the daemon while the program polls.
struct RefreshTiming {
    // The values are kept fresh while a getter was called within this time.
    std::chrono::milliseconds asked{2000};
    // STATUS follows the events that change it; this often also without one, should an event
    // have been lost.
    std::chrono::milliseconds statusSafety{10000};
    // Events come in bursts while a link is made: STATUS no more often than this.
    std::chrono::milliseconds statusAtMost{500};
    // SIGNAL_POLL while linked; the monitor's events report threshold crossings at once.
    std::chrono::milliseconds signal{2000};
};

class WpaBackend : public wlansim::Backend {
public:
    // An empty name: the first wireless interface the kernel lists, looked for at each start.
    WpaBackend(std::string interfaceName, std::string controlDirectory, RefreshTiming timing = {});
    ~WpaBackend() override;
    WpaBackend(const WpaBackend&) = delete;
    WpaBackend& operator=(const WpaBackend&) = delete;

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

    // What the thread did, for tests: rounds of its loop, and how often a getter woke it.
    uint64_t ThreadRounds() const { return rounds_; }
    uint64_t GetterWakes() const { return getterWakes_; }

private:
    using Clock = std::chrono::steady_clock;
    using KeyValues = std::map<std::string, std::string, std::less<>>;

    // What the thread last learnt of the daemon, copied out under the lock.
    struct Known {
        KeyValues status;  // empty until the first answer
        KeyValues signal;  // SIGNAL_POLL's answer while linked, with the monitor's changes
        std::optional<std::string> version;
        int refusal = WLANDLL_AUTH_NONE;
    };

    // Runs on the thread.
    void Run();
    std::optional<std::string> Ask(std::string_view command);
    bool RefreshStatus();
    void PollSignal(bool& refused);
    bool AskedWithin(Clock::time_point now) const;
    // What an event means for the thread's next questions.
    struct EventEffect {
        bool status = false;   // the status may have changed
        bool newLink = false;  // a link was made: the signal may be polled again
        bool scanResults = false;
    };
    EventEffect HandleEvent(std::string_view event);
    void CheckRefusalFromScan();
    void FindOwnNetwork();
    void RemoveOwnNetworks();

    // Called by the getters: someone asks, so the thread keeps the values fresh.
    std::unique_lock<std::mutex> Asked();
    void Wake();
    void StopThread();
    bool Alive() const { return open_ && !lost_; }

    bool OpenAlone(ControlSocket& alone, bool evenIfLost = false);
    std::optional<std::string> RequestAlone(std::string_view command);
    bool RequestAloneOk(std::string_view command);
    struct Networks {
        std::vector<int> ids;
        std::vector<int> own;              // carrying corvane's tag
        std::vector<std::string> ownTags;  // their id_str, quoted
        int highestOtherPriority = 0;
    };
    std::optional<Networks> ListNetworks(bool withPriorities);
    int AddNetwork(const std::vector<int>& known);
    bool RemoveIfOwn(int id, bool evenIfLost = false);
    void Committed(int id, wlansim::AdapterConfig config,
                   std::vector<std::pair<std::string, std::string>> fields);
    bool FindInterface();
    bool InterfaceExists() const;
    bool InterfaceStillThere();
    std::string SocketPath() const;
    void Lost() { lost_ = true; }
    int RefuseSequence();  // a value the sequence needs cannot be honoured: commit nothing

    std::string interface_;
    std::string directory_;
    bool findsInterface_;
    int stopPipe_[2] = {-1, -1};  // readable while the thread is to end
    int wakeFd_ = -1;             // an eventfd: someone asks after a quiet time
    int surveyCancel_ = -1;       // an eventfd: Stop ends a survey's wait

    // The caller's, under the library lock.
    bool open_ = false;
    wlansim::AdapterConfig pending_;
    bool sequenceRefused_ = false;  // a value of this sequence could not be honoured
    std::optional<Clock::time_point> interfaceSeenAt_;
    bool managerHeld_ = false;  // as last seen: a change to held takes corvane's networks out
    LinkCounters linkCounters_;
    std::thread thread_;

    // The thread's own.
    ControlSocket socket_;  // attached; only the thread reads it

    std::atomic<bool> lost_ = false;
    mutable std::mutex mutex_;
    Known known_;
    // When a getter last asked (the clock's count), and whether the thread sleeps without a
    // deadline, so that only the first ask after a quiet time wakes it.
    std::atomic<Clock::rep> askedAt_{0};
    std::atomic<bool> sleepsForGood_{false};
    std::atomic<bool> statusStale_{false};  // a commit changed the network
    std::atomic<uint64_t> rounds_{0};
    std::atomic<uint64_t> getterWakes_{0};
    RefreshTiming timing_;
    std::optional<std::string> country_;  // to be set in the daemon
    wlansim::AdapterConfig committed_;    // with the SSID it was committed for
    int networkId_ = -1;
    uint64_t commits_ = 0;
};

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_WPA_BACKEND_H
