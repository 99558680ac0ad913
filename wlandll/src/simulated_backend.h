// The simulated adapter as the library's backend: the simulator, the library's clock (real
// or driven by the tests) and the watch on the environment file.
#ifndef WLANDLL_SRC_SIMULATED_BACKEND_H
#define WLANDLL_SRC_SIMULATED_BACKEND_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "backend.h"
#include "simulator.h"

namespace wlansim {

// Milliseconds since construction, either real or moved by hand. Switching modes keeps the current
// reading: made manual at 5000 and advanced by 300, it reads 5300; if 9000 real milliseconds have
// passed when it turns real again, offset_ becomes -3700 and time runs on from 5300.
class Clock {
public:
    int64_t Now() const;
    bool manual() const { return manual_; }
    void SetManual(bool manual);
    // Zero and negative amounts are ignored, so time cannot be turned back. With the real clock
    // running, the amount is added to offset_ as a jump ahead.
    void Advance(int64_t ms);

private:
    int64_t RealElapsed() const;

    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    bool manual_ = false;
    // The reading in manual mode; offset_ takes its place, added to the real elapsed time, in real
    // mode.
    int64_t virtual_ = 0;
    int64_t offset_ = 0;
};

// Notices a changed environment file by its modification time, size and inode, so both an
// editor that rewrites in place and one that replaces the file are seen.
class ConfigWatch {
public:
    // Forgets the last stamp and check time, so the next Poll reads the file even if the same path
    // was watched before.
    void Watch(std::string path);
    void Stop() { watching_ = false; }
    // The file's text when it changed since the last look; nothing while the file is missing,
    // so a file that goes away leaves the environment as it was.
    std::optional<std::string> Poll(int64_t now, bool force);

private:
    // A default Stamp stands for a missing file. Poll also falls back to it after a read error, so
    // that the file counts as changed at the next check.
    struct Stamp {
        bool exists = false;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        int64_t size = 0;
        uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::string path_;
    bool watching_ = false;
    Stamp stamp_;
    // Limits how often the file is looked at. After a check at 2000, an unforced Poll at 2999
    // returns at once and one at 3000 looks again. While empty, the next Poll always looks.
    std::optional<int64_t> lastCheck_;
};

// Passes adapter calls on to sim_, adding the time where the simulator needs it. BeforeCall must
// run first in each call, because the overrides use the now_ it stored and would otherwise act on
// an old time.
class SimulatedBackend : public Backend {
public:
    // Watches WLANSIM_CONFIG, else wlansim.ini in the working directory.
    SimulatedBackend();

    Clock& clock() { return clock_; }
    // Like WatchFile, returns true only if a file was read and loaded at once; on false the watch
    // remains.
    bool WatchDefaultFile();
    bool WatchFile(const std::string& path);
    void LoadConfigText(const char* iniText);
    // Reads the clock directly instead of now_, as the test controls come in without BeforeCall.
    void SetPresent(bool present) { sim_.SetPresent(present, clock_.Now()); }
    void SetOSManager(bool active) { sim_.SetOSManager(active, clock_.Now()); }
    int HasSystemManager() const { return sim_.HasSystemManager() ? 1 : 0; }

    void BeforeCall() override { now_ = Refresh(); }

    int Initialize() override { return sim_.Initialize(now_); }
    int IsUnplug() override { return sim_.IsUnplug(); }
    int Stop() override { return sim_.Stop(); }
    int GetWlanStandard() override { return sim_.GetWlanStandard(); }
    int GetAPIVersion(char* version) override { return sim_.GetAPIVersion(version); }
    int GetMacAddress(unsigned char* mac) override { return sim_.GetMacAddress(mac); }
    int GetDriverDescription(char* description, char* driverVersion) override {
        return sim_.GetDriverDescription(description, driverVersion);
    }
    int GetTxPower(int channel) override { return sim_.GetTxPower(channel); }
    int GetStatusSignalInfo(int* signalStrength, int* linkQuality) override {
        return sim_.GetStatusSignalInfo(signalStrength, linkQuality, now_);
    }
    int GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid,
                          unsigned char* bssid) override {
        return sim_.GetStatusLinkInfo(linkState, networkMode, ssid, bssid);
    }
    int GetTxRate(int* rateHalfMbps, int* rateIndex) override {
        return sim_.GetTxRate(rateHalfMbps, rateIndex, now_);
    }
    int GetChannel() override { return sim_.GetChannel(now_); }
    int GetPrivacy(int* privacyMode, int* keyLength) override {
        return sim_.GetPrivacy(privacyMode, keyLength);
    }
    int GetStatusAuthStatus() override { return sim_.GetStatusAuthStatus(); }
    int GetStatistics(uint32_t* counters) override { return sim_.GetStatistics(counters); }
    int EnableZeroConfig(int enable) override { return sim_.EnableZeroConfig(enable, now_); }
    int IsXPConfig() override { return sim_.IsXPConfig(); }

    int SetChannelPlanByCountry(int countryCode) override {
        return sim_.SetChannelPlanByCountry(countryCode, now_);
    }
    int SetNetworkType(int infrastructure) override {
        return sim_.SetNetworkType(infrastructure, now_);
    }
    int SetPrivacy(int encryptionMode, int keyLength) override {
        return sim_.SetPrivacy(encryptionMode, keyLength, now_);
    }
    int SetAuthenticationMode(int mode) override { return sim_.SetAuthenticationMode(mode, now_); }
    int SetWEPKey(int keyIndex, int keyLength, const char* hexKey) override {
        return sim_.SetWEPKey(keyIndex, keyLength, hexKey, now_);
    }
    int SetDefaultKeyID(int keyIndex) override { return sim_.SetDefaultKeyID(keyIndex, now_); }
    // The simulator has no use for the SSID given with the passphrase, so it is dropped here.
    int SetWPAPSKKey(int keyType, const char* passphrase, const char*) override {
        return sim_.SetWPAPSKKey(keyType, passphrase, now_);
    }
    int SetWPANoneKey(int keyType, const char* passphrase, const char*) override {
        return sim_.SetWPANoneKey(keyType, passphrase, now_);
    }
    int SetPreambleMode(int mode) override { return sim_.SetPreambleMode(mode); }
    int SetFragmentationThreshold(int bytes) override {
        return sim_.SetFragmentationThreshold(bytes);
    }
    int SetRTSThreshold(int bytes) override { return sim_.SetRTSThreshold(bytes); }
    int SetPowerSaveMode(int mode) override { return sim_.SetPowerSaveMode(mode); }
    int SetIEEEMode(int mode) override { return sim_.SetIEEEMode(mode); }
    int SetTxRate(int automatic, int rateIndex) override {
        return sim_.SetTxRate(automatic, rateIndex);
    }
    int SetTxPower(int channel, int percent) override { return sim_.SetTxPower(channel, percent); }
    int SetChannel(int channel) override { return sim_.SetChannel(channel, now_); }
    int SetBeaconInterval(int interval) override { return sim_.SetBeaconInterval(interval); }
    int SetSSID(const char* ssid) override { return sim_.SetSSID(ssid, now_); }

    // Returns null when the simulated adapter is not open. Under a manual clock the wait lasts 0
    // ms, so tests do not sleep through the scan.
    std::unique_ptr<SurveyWait> BeginSurvey() override;
    // Refreshes by itself, because time has passed and the file may have changed since BeforeCall
    // ran.
    int EndSurvey(SurveyWait& wait, WlanSurveyEntry* entries) override;

private:
    bool LoadChangedFile(int64_t now, bool force);
    // Loads a changed file before updating the simulator, both with the same time, so the update
    // already works on the new environment.
    int64_t Refresh();

    Clock clock_;
    ConfigWatch watch_;
    Simulator sim_;
    // The time of the current call, fixed once so that everything in it sees the same moment.
    int64_t now_ = 0;
};

}  // namespace wlansim

#endif  // WLANDLL_SRC_SIMULATED_BACKEND_H
