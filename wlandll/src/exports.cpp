// The exported C functions. Each takes the library lock, looks at the environment file when
// a check is due, brings the simulated adapter up to the current time and writes the journal
// line before it acts.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "environment.h"
#include "journal.h"
#include "simulator.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlansim_control.h"
#include "wpa/wpa_backend.h"

namespace {

using namespace wlansim;

// A person editing the file sees the change within a second; a program that calls many
// times a second does not turn its calls into a stat() three times a second.
constexpr int64_t kConfigCheckIntervalMs = 1000;
constexpr std::streamsize kMaxConfigBytes = 4 << 20;

class Clock {
public:
    int64_t Now() const { return manual_ ? virtual_ : RealElapsed() + offset_; }
    bool manual() const { return manual_; }

    void SetManual(bool manual) {
        if (manual == manual_) {
            return;
        }
        const int64_t now = Now();
        manual_ = manual;
        if (manual) {
            virtual_ = now;
        } else {
            offset_ = now - RealElapsed();
        }
    }

    void Advance(int64_t ms) {
        if (ms <= 0) {
            return;
        }
        (manual_ ? virtual_ : offset_) += ms;
    }

private:
    int64_t RealElapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - epoch_)
            .count();
    }

    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    bool manual_ = false;
    int64_t virtual_ = 0;
    int64_t offset_ = 0;
};

// Notices a changed environment file by its modification time, size and inode, so both an
// editor that rewrites in place and one that replaces the file are seen.
class ConfigWatch {
public:
    void Watch(std::string path) {
        path_ = std::move(path);
        watching_ = true;
        stamp_ = {};
        lastCheck_.reset();
    }

    void Stop() { watching_ = false; }

    // The file's text when it changed since the last look; nothing while the file is missing,
    // so a file that goes away leaves the environment as it was.
    std::optional<std::string> Poll(int64_t now, bool force) {
        if (!watching_) {
            return std::nullopt;
        }
        if (!force && lastCheck_ && now >= *lastCheck_ &&
            now - *lastCheck_ < kConfigCheckIntervalMs) {
            return std::nullopt;
        }
        lastCheck_ = now;
        Stamp stamp;
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            stamp = {true, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ino};
        }
        if (stamp == stamp_) {
            return std::nullopt;
        }
        stamp_ = stamp;
        if (!stamp.exists) {
            return std::nullopt;
        }
        std::ifstream in(path_, std::ios::binary);
        std::string text(static_cast<size_t>(kMaxConfigBytes), '\0');
        in.read(text.data(), kMaxConfigBytes);
        if (in.bad()) {
            stamp_ = {};  // try again at the next check
            return std::nullopt;
        }
        text.resize(static_cast<size_t>(in.gcount()));
        return text;
    }

private:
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
    std::optional<int64_t> lastCheck_;
};

struct Library {
    std::mutex mutex;
    Clock clock;
    ConfigWatch watch;
    Journal journal;
    Simulator sim;
    std::unique_ptr<wpa::WpaBackend> wpa;  // set when a real interface is named

    Library() { Reset(); }

    void Reset() {
        clock = Clock();
        sim = Simulator();
        wpa.reset();
        const char* interfaceName = std::getenv("CORVANE_WLAN_INTERFACE");
        if (interfaceName != nullptr && *interfaceName != '\0') {
            const char* directory = std::getenv("CORVANE_WPA_CTRL_DIR");
            wpa = std::make_unique<wpa::WpaBackend>(
                interfaceName,
                directory != nullptr && *directory != '\0' ? directory : "/run/wpa_supplicant");
        }
        WatchDefaultFile();
        const char* journalPath = std::getenv("WLANSIM_JOURNAL");
        if (journalPath != nullptr && *journalPath != '\0') {
            journal.Open(journalPath);
        } else {
            journal.Close();
        }
    }

    // WLANSIM_CONFIG, else wlansim.ini in the working directory; the built-in environment
    // stays until such a file exists.
    bool WatchDefaultFile() {
        const char* configured = std::getenv("WLANSIM_CONFIG");
        if (configured != nullptr && *configured != '\0') {
            return WatchFile(configured);
        }
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        return WatchFile(ec ? std::string("wlansim.ini") : (cwd / "wlansim.ini").string());
    }

    bool WatchFile(const std::string& path) {
        watch.Watch(path);
        return LoadChangedFile(clock.Now(), true);
    }

    bool LoadChangedFile(int64_t now, bool force) {
        const std::optional<std::string> text = watch.Poll(now, force);
        if (text) {
            sim.LoadEnvironment(ParseEnvironment(*text), now);
        }
        return text.has_value();
    }

    int64_t Refresh() {
        const int64_t now = clock.Now();
        LoadChangedFile(now, false);
        sim.Update(now);
        return now;
    }
};

Library& Lib() {
    static Library library;
    return library;
}

// Keys and passphrases reach the daemon; a journal of the real adapter does not keep them.
void JournalArg(JournalLine& line, int value, bool) {
    line.Arg(value);
}

void JournalArg(JournalLine& line, const char* text, bool hideText) {
    line.Arg(hideText && text != nullptr ? "(hidden)" : text);
}

template <typename... Args>
int64_t Enter(Library& lib, const char* function, Args... args) {
    const int64_t now = lib.wpa ? 0 : lib.Refresh();
    if (lib.journal.IsOpen()) {
        [[maybe_unused]] const bool hideText =
            lib.wpa && std::string_view(function).find("Key") != std::string_view::npos;
        JournalLine line(function);
        (JournalArg(line, args, hideText), ...);
        lib.journal.Write(std::move(line).Finish());
    }
    return now;
}

template <typename SimulatorBody, typename DaemonBody, typename... Args>
int Call(const char* function, SimulatorBody simulated, DaemonBody real, Args... args) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    const int64_t now = Enter(lib, function, args...);
    return lib.wpa ? real(*lib.wpa) : simulated(lib.sim, now);
}

template <typename Body>
auto Control(Body body) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return body(lib);
}

}  // namespace

extern "C" {

int API_Initialize(void) {
    return Call(
        "API_Initialize", [](Simulator& s, int64_t now) { return s.Initialize(now); },
        [](wpa::WpaBackend& b) { return b.Initialize(); });
}

int API_IsUnplug(void) {
    return Call(
        "API_IsUnplug", [](Simulator& s, int64_t) { return s.IsUnplug(); },
        [](wpa::WpaBackend& b) { return b.IsUnplug(); });
}

int API_Stop(void) {
    return Call(
        "API_Stop", [](Simulator& s, int64_t) { return s.Stop(); },
        [](wpa::WpaBackend& b) { return b.Stop(); });
}

int API_GetWlanStandard(void) {
    return Call(
        "API_GetWlanStandard", [](Simulator& s, int64_t) { return s.GetWlanStandard(); },
        [](wpa::WpaBackend& b) { return b.GetWlanStandard(); });
}

int API_GetAPIVersion(char* version) {
    return Call(
        "API_GetAPIVersion", [=](Simulator& s, int64_t) { return s.GetAPIVersion(version); },
        [=](wpa::WpaBackend& b) { return b.GetAPIVersion(version); });
}

int API_GetMacAddress(unsigned char* mac) {
    return Call(
        "API_GetMacAddress", [=](Simulator& s, int64_t) { return s.GetMacAddress(mac); },
        [=](wpa::WpaBackend& b) { return b.GetMacAddress(mac); });
}

int API_GetDriverDescription(char* description, char* driverVersion) {
    return Call(
        "API_GetDriverDescription",
        [=](Simulator& s, int64_t) { return s.GetDriverDescription(description, driverVersion); },
        [=](wpa::WpaBackend& b) { return b.GetDriverDescription(description, driverVersion); });
}

int API_GetTxPower(int channel) {
    return Call(
        "API_GetTxPower", [=](Simulator& s, int64_t) { return s.GetTxPower(channel); },
        [=](wpa::WpaBackend& b) { return b.GetTxPower(channel); }, channel);
}

int API_SiteSurvey(WlanSurveyEntry* entries) {
    Library& lib = Lib();
    int scanMs = 0;
    wpa::ControlSocket scanSocket;
    wpa::WpaBackend::SurveyStart start = wpa::WpaBackend::SurveyStart::Failed;
    {
        std::lock_guard lock(lib.mutex);
        Enter(lib, "API_SiteSurvey");
        if (lib.wpa) {
            start = lib.wpa->BeginSurvey(scanSocket);
            if (start == wpa::WpaBackend::SurveyStart::Failed) {
                return -1;
            }
        } else if (!lib.sim.IsOpen()) {
            return -1;
        } else {
            scanMs = lib.clock.manual() ? 0 : lib.sim.ScanMs();
        }
    }
    // The radio scans without holding the lock, as a driver's survey would not stop the
    // status polls of another thread.
    if (start == wpa::WpaBackend::SurveyStart::Scanning) {
        wpa::WpaBackend::WaitForSurvey(scanSocket, wpa::kSurveyWaitMs);
    } else if (scanMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(scanMs));
    }
    std::lock_guard lock(lib.mutex);
    if (lib.wpa) {
        return lib.wpa->EndSurvey(scanSocket, entries);
    }
    const int64_t now = lib.Refresh();
    return lib.sim.SiteSurvey(entries, now);
}

int API_GetStatusSignalInfo(int* signalStrength, int* linkQuality) {
    return Call(
        "API_GetStatusSignalInfo",
        [=](Simulator& s, int64_t now) {
            return s.GetStatusSignalInfo(signalStrength, linkQuality, now);
        },
        [=](wpa::WpaBackend& b) { return b.GetStatusSignalInfo(signalStrength, linkQuality); });
}

int API_GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid, unsigned char* bssid) {
    return Call(
        "API_GetStatusLinkInfo",
        [=](Simulator& s, int64_t) {
            return s.GetStatusLinkInfo(linkState, networkMode, ssid, bssid);
        },
        [=](wpa::WpaBackend& b) {
            return b.GetStatusLinkInfo(linkState, networkMode, ssid, bssid);
        });
}

int API_GetTxRate(int* rateHalfMbps, int* rateIndex) {
    return Call(
        "API_GetTxRate",
        [=](Simulator& s, int64_t now) { return s.GetTxRate(rateHalfMbps, rateIndex, now); },
        [=](wpa::WpaBackend& b) { return b.GetTxRate(rateHalfMbps, rateIndex); });
}

int API_GetChannel(void) {
    return Call(
        "API_GetChannel", [](Simulator& s, int64_t now) { return s.GetChannel(now); },
        [](wpa::WpaBackend& b) { return b.GetChannel(); });
}

int API_GetPrivacy(int* privacyMode, int* keyLength) {
    return Call(
        "API_GetPrivacy",
        [=](Simulator& s, int64_t) { return s.GetPrivacy(privacyMode, keyLength); },
        [=](wpa::WpaBackend& b) { return b.GetPrivacy(privacyMode, keyLength); });
}

int API_GetStatusAuthStatus(void) {
    return Call(
        "API_GetStatusAuthStatus", [](Simulator& s, int64_t) { return s.GetStatusAuthStatus(); },
        [](wpa::WpaBackend& b) { return b.GetStatusAuthStatus(); });
}

int API_GetStatistics(uint32_t* counters) {
    return Call(
        "API_GetStatistics", [=](Simulator& s, int64_t) { return s.GetStatistics(counters); },
        [=](wpa::WpaBackend& b) { return b.GetStatistics(counters); });
}

int API_EnableZeroConfig(int enable) {
    return Call(
        "API_EnableZeroConfig",
        [=](Simulator& s, int64_t now) { return s.EnableZeroConfig(enable, now); },
        [=](wpa::WpaBackend& b) { return b.EnableZeroConfig(enable); }, enable);
}

int API_IsXPConfig(void) {
    return Call(
        "API_IsXPConfig", [](Simulator& s, int64_t) { return s.IsXPConfig(); },
        [](wpa::WpaBackend& b) { return b.IsXPConfig(); });
}

int API_SetChannelPlanByCountry(int countryCode) {
    return Call(
        "API_SetChannelPlanByCountry",
        [=](Simulator& s, int64_t now) { return s.SetChannelPlanByCountry(countryCode, now); },
        [=](wpa::WpaBackend& b) { return b.SetChannelPlanByCountry(countryCode); }, countryCode);
}

int API_SetNetworkType(int infrastructure) {
    return Call(
        "API_SetNetworkType",
        [=](Simulator& s, int64_t now) { return s.SetNetworkType(infrastructure, now); },
        [=](wpa::WpaBackend& b) { return b.SetNetworkType(infrastructure); }, infrastructure);
}

int API_SetPrivacy(int encryptionMode, int keyLength) {
    return Call(
        "API_SetPrivacy",
        [=](Simulator& s, int64_t now) { return s.SetPrivacy(encryptionMode, keyLength, now); },
        [=](wpa::WpaBackend& b) { return b.SetPrivacy(encryptionMode, keyLength); }, encryptionMode,
        keyLength);
}

int API_SetAuthenticationMode(int mode) {
    return Call(
        "API_SetAuthenticationMode",
        [=](Simulator& s, int64_t now) { return s.SetAuthenticationMode(mode, now); },
        [=](wpa::WpaBackend& b) { return b.SetAuthenticationMode(mode); }, mode);
}

int API_SetWEPKey(int keyIndex, int keyLength, const char* hexKey) {
    return Call(
        "API_SetWEPKey",
        [=](Simulator& s, int64_t now) { return s.SetWEPKey(keyIndex, keyLength, hexKey, now); },
        [=](wpa::WpaBackend& b) { return b.SetWEPKey(keyIndex, keyLength, hexKey); }, keyIndex,
        keyLength, hexKey);
}

int API_SetDefaultKeyID(int keyIndex) {
    return Call(
        "API_SetDefaultKeyID",
        [=](Simulator& s, int64_t now) { return s.SetDefaultKeyID(keyIndex, now); },
        [=](wpa::WpaBackend& b) { return b.SetDefaultKeyID(keyIndex); }, keyIndex);
}

int API_SetWPAPSKKey(int keyType, const char* passphrase, const char* ssid) {
    return Call(
        "API_SetWPAPSKKey",
        [=](Simulator& s, int64_t now) { return s.SetWPAPSKKey(keyType, passphrase, now); },
        [=](wpa::WpaBackend& b) { return b.SetWPAPSKKey(keyType, passphrase); }, keyType,
        passphrase, ssid);
}

int API_SetWPANoneKey(int keyType, const char* passphrase, const char* ssid) {
    return Call(
        "API_SetWPANoneKey",
        [=](Simulator& s, int64_t now) { return s.SetWPANoneKey(keyType, passphrase, now); },
        [](wpa::WpaBackend& b) { return b.SetWPANoneKey(); }, keyType, passphrase, ssid);
}

int API_SetPreambleMode(int mode) {
    return Call(
        "API_SetPreambleMode", [=](Simulator& s, int64_t) { return s.SetPreambleMode(mode); },
        [](wpa::WpaBackend&) { return wpa::WpaBackend::Rejected(); }, mode);
}

int API_SetFragmentationThreshold(int bytes) {
    return Call(
        "API_SetFragmentationThreshold",
        [=](Simulator& s, int64_t) { return s.SetFragmentationThreshold(bytes); },
        [](wpa::WpaBackend&) { return wpa::WpaBackend::Rejected(); }, bytes);
}

int API_SetRTSThreshold(int bytes) {
    return Call(
        "API_SetRTSThreshold", [=](Simulator& s, int64_t) { return s.SetRTSThreshold(bytes); },
        [](wpa::WpaBackend&) { return wpa::WpaBackend::Rejected(); }, bytes);
}

int API_SetPowerSaveMode(int mode) {
    return Call(
        "API_SetPowerSaveMode", [=](Simulator& s, int64_t) { return s.SetPowerSaveMode(mode); },
        [](wpa::WpaBackend&) { return wpa::WpaBackend::Rejected(); }, mode);
}

int API_SetIEEEMode(int mode) {
    return Call(
        "API_SetIEEEMode", [=](Simulator& s, int64_t) { return s.SetIEEEMode(mode); },
        [](wpa::WpaBackend&) { return wpa::WpaBackend::Rejected(); }, mode);
}

int API_SetTxRate(int automatic, int rateIndex) {
    return Call(
        "API_SetTxRate", [=](Simulator& s, int64_t) { return s.SetTxRate(automatic, rateIndex); },
        [=](wpa::WpaBackend& b) { return b.SetTxRate(automatic); }, automatic, rateIndex);
}

int API_SetTxPower(int channel, int percent) {
    return Call(
        "API_SetTxPower", [=](Simulator& s, int64_t) { return s.SetTxPower(channel, percent); },
        [](wpa::WpaBackend&) { return wpa::WpaBackend::Rejected(); }, channel, percent);
}

int API_SetChannel(int channel) {
    return Call(
        "API_SetChannel", [=](Simulator& s, int64_t now) { return s.SetChannel(channel, now); },
        [=](wpa::WpaBackend& b) { return b.SetChannel(channel); }, channel);
}

int API_SetBeaconInterval(int interval) {
    return Call(
        "API_SetBeaconInterval",
        [=](Simulator& s, int64_t) { return s.SetBeaconInterval(interval); },
        [=](wpa::WpaBackend& b) { return b.SetBeaconInterval(interval); }, interval);
}

int API_SetSSID(const char* ssid) {
    return Call(
        "API_SetSSID", [=](Simulator& s, int64_t now) { return s.SetSSID(ssid, now); },
        [=](wpa::WpaBackend& b) { return b.SetSSID(ssid); }, ssid);
}

void WlanSim_Reset(void) {
    Control([](Library& lib) { lib.Reset(); });
}

int WlanSim_LoadConfigText(const char* iniText) {
    if (iniText == nullptr) {
        return 0;
    }
    return Control([=](Library& lib) {
        const int64_t now = lib.clock.Now();
        lib.watch.Stop();
        lib.sim.LoadEnvironment(ParseEnvironment(iniText), now);
        return 1;
    });
}

int WlanSim_UseConfigFile(const char* path) {
    return Control([=](Library& lib) {
        const bool loaded = path != nullptr ? lib.WatchFile(path) : lib.WatchDefaultFile();
        return loaded ? 1 : 0;
    });
}

int WlanSim_SetJournal(const char* path) {
    return Control([=](Library& lib) {
        if (path == nullptr) {
            lib.journal.Close();
            return 1;
        }
        return lib.journal.Open(path) ? 1 : 0;
    });
}

void WlanSim_SetPresent(int present) {
    Control([=](Library& lib) { lib.sim.SetPresent(present != 0, lib.clock.Now()); });
}

void WlanSim_SetOSManager(int active) {
    Control([=](Library& lib) { lib.sim.SetOSManager(active != 0, lib.clock.Now()); });
}

void WlanSim_SetManualClock(int manual) {
    Control([=](Library& lib) { lib.clock.SetManual(manual != 0); });
}

void WlanSim_AdvanceMs(int64_t milliseconds) {
    Control([=](Library& lib) { lib.clock.Advance(milliseconds); });
}

int64_t WlanSim_NowMs(void) {
    return Control([](Library& lib) { return lib.clock.Now(); });
}

}  // extern "C"
