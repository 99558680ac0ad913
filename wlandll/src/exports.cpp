// The exported C functions. Each takes the library lock, lets the current backend (the
// simulated adapter, or the daemon backend when a real interface is named) bring itself up to
// date, writes the journal line and makes one call on that backend.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "backend.h"
#include "journal.h"
#include "simulated_backend.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlandll_system.h"
#include "wlandll/wlansim_control.h"
#include "wpa/system_bus.h"
#include "wpa/wpa_backend.h"

namespace {

using namespace wlansim;

// An unset variable and one set to nothing both read as "", so callers need only test for
// emptiness.
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The simulated adapter is for trying the program out and for tests: it is asked for by name,
// or by naming its environment file.
bool SimulationAsked() {
    // Only the exact text "1" counts for WLANSIM; "yes" or "true" does not. A non-empty
    // WLANSIM_CONFIG is enough by itself, even when the file it names does not exist yet.
    return Setting("WLANSIM") == "1" || !Setting("WLANSIM_CONFIG").empty();
}

// The state shared by the exported functions. sim is set from construction on and may be
// dereferenced unchecked; wpa is null while the simulation answers. Whoever holds the mutex may
// use the other members.
struct Library {
    std::mutex mutex;
    Journal journal;
    // The simulation stays for the test controls also while the daemon backend answers.
    std::unique_ptr<SimulatedBackend> sim;
    std::unique_ptr<wpa::WpaBackend> wpa;  // set when a real interface is named
    // API_SiteSurvey compares this before and after its unlocked wait to learn whether the backend
    // it started on still exists.
    uint64_t generation = 0;               // counts resets

    Library() { Reset(); }

    // The reference lasts only until the next Reset, which replaces both backends, so fetch it
    // again after the mutex has been released.
    Backend& Current() { return wpa ? static_cast<Backend&>(*wpa) : *sim; }

    // Reads the environment variables anew, so changes made to them since the last reset take
    // effect. It takes no lock itself: the constructor runs it before anyone can reach the
    // library, and WlanSim_Reset calls it with the mutex held.
    void Reset() {
        ++generation;
        // The old daemon backend goes before the bus is reset and the new one comes after, so
        // neither is alive during the bus reset.
        wpa.reset();
        wpa::ResetSystemBus();
        // A fresh simulator also drops any loaded text, manual clock or test switches, and its
        // constructor starts watching the default file again.
        sim = std::make_unique<SimulatedBackend>();
        // A named interface; else the simulation where it is asked for; else the card the
        // kernel lists.
        const std::string interfaceName = Setting("CORVANE_WLAN_INTERFACE");
        // With an interface named, the daemon backend wins even if WLANSIM=1. With only WLANSIM=1,
        // wpa stays null and the simulation answers. With nothing set, the daemon backend is made
        // with an empty interface name.
        if (!interfaceName.empty() || !SimulationAsked()) {
            const std::string directory = Setting("CORVANE_WPA_CTRL_DIR");
            wpa = std::make_unique<wpa::WpaBackend>(
                interfaceName, directory.empty() ? "/run/wpa_supplicant" : directory);
        }
        // An unset or empty variable also closes a journal that WlanSim_SetJournal opened. If Open
        // refuses the path, the journal stays closed and calls go on unrecorded.
        const char* journalPath = std::getenv("WLANSIM_JOURNAL");
        if (journalPath != nullptr && *journalPath != '\0') {
            journal.Open(journalPath);
        } else {
            journal.Close();
        }
    }
};

// Built on the first call that needs it. The language guarantees that a local static is
// initialised once even when several threads arrive together, so the constructor needs no lock.
Library& Lib() {
    static Library library;
    return library;
}

// Keys and passphrases reach the daemon; a journal of the real adapter does not keep them.
void JournalArg(JournalLine& line, int value, bool) {
    // Numbers are written even when text is hidden, so a hidden API_SetWEPKey line still shows the
    // key index and length.
    line.Arg(value);
}

// A null pointer is passed on as it is and appears as NULL, which keeps a missing key
// distinguishable from a hidden one.
void JournalArg(JournalLine& line, const char* text, bool hideText) {
    line.Arg(hideText && text != nullptr ? "(hidden)" : text);
}

// The caller must hold the library mutex. The backend is brought up to date even when no journal
// is open, because the call that follows relies on it.
template <typename... Args>
void Enter(Library& lib, const char* function, Args... args) {
    Backend& backend = lib.Current();
    backend.BeforeCall();
    if (lib.journal.IsOpen()) {
        // The match is on the function name, so all text arguments of such a call are hidden,
        // including the SSID given to API_SetWPAPSKKey. For calls without arguments the pack below
        // is empty and the flag goes unused.
        [[maybe_unused]] const bool hideText =
            backend.HidesKeys() && std::string_view(function).find("Key") != std::string_view::npos;
        JournalLine line(function);
        (JournalArg(line, args, hideText), ...);
        // The line is written before the backend is called, so a call that fails or does not
        // return is still on record.
        lib.journal.Write(std::move(line).Finish());
    }
}

// The extra arguments serve the journal only; the body captures the values it uses. Output
// pointers are left out of them, so API_GetMacAddress is recorded as "API_GetMacAddress()". The
// mutex is held until the body returns and is not recursive, so a body must not call another
// exported function that locks it.
template <typename Body, typename... Args>
int Call(const char* function, Body body, Args... args) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Enter(lib, function, args...);
    return body(lib.Current());
}

// For the test controls: it locks, but neither refreshes the backend nor writes a journal line.
// The return type follows the body, which may return nothing.
template <typename Body>
auto Control(Body body) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return body(lib);
}

}  // namespace

extern "C" {

int API_Initialize(void) {
    return Call("API_Initialize", [](Backend& b) { return b.Initialize(); });
}

int API_IsUnplug(void) {
    return Call("API_IsUnplug", [](Backend& b) { return b.IsUnplug(); });
}

int API_Stop(void) {
    return Call("API_Stop", [](Backend& b) { return b.Stop(); });
}

int API_GetWlanStandard(void) {
    return Call("API_GetWlanStandard", [](Backend& b) { return b.GetWlanStandard(); });
}

int API_GetAPIVersion(char* version) {
    return Call("API_GetAPIVersion", [=](Backend& b) { return b.GetAPIVersion(version); });
}

int API_GetMacAddress(unsigned char* mac) {
    return Call("API_GetMacAddress", [=](Backend& b) { return b.GetMacAddress(mac); });
}

int API_GetDriverDescription(char* description, char* driverVersion) {
    return Call("API_GetDriverDescription",
                [=](Backend& b) { return b.GetDriverDescription(description, driverVersion); });
}

int API_GetTxPower(int channel) {
    return Call(
        "API_GetTxPower", [=](Backend& b) { return b.GetTxPower(channel); }, channel);
}

// Works in two locked halves around an unlocked wait, so it cannot use Call. Only the first half
// runs Enter, which gives one journal line per survey.
int API_SiteSurvey(WlanSurveyEntry* entries) {
    Library& lib = Lib();
    std::unique_ptr<Backend::SurveyWait> wait;
    uint64_t generation = 0;
    {
        std::lock_guard lock(lib.mutex);
        Enter(lib, "API_SiteSurvey");
        wait = lib.Current().BeginSurvey();
        if (!wait) {
            return -1;
        }
        // Must be read under the same lock that covered BeginSurvey; otherwise a reset in between
        // would go unnoticed.
        generation = lib.generation;
    }
    // The radio scans without holding the lock, as a driver's survey would not stop the
    // status polls of another thread.
    wait->Wait();
    std::lock_guard lock(lib.mutex);
    // A reset destroys the backend that made the wait object. If the survey began at generation 1
    // and a reset made it 2, handing the wait to the new backend would mix the two.
    if (lib.generation != generation) {
        return -1;  // the library was reset meanwhile
    }
    return lib.Current().EndSurvey(*wait, entries);
}

int API_GetStatusSignalInfo(int* signalStrength, int* linkQuality) {
    return Call("API_GetStatusSignalInfo",
                [=](Backend& b) { return b.GetStatusSignalInfo(signalStrength, linkQuality); });
}

int API_GetStatusLinkInfo(int* linkState, int* networkMode, char* ssid, unsigned char* bssid) {
    return Call("API_GetStatusLinkInfo", [=](Backend& b) {
        return b.GetStatusLinkInfo(linkState, networkMode, ssid, bssid);
    });
}

int API_GetTxRate(int* rateHalfMbps, int* rateIndex) {
    return Call("API_GetTxRate", [=](Backend& b) { return b.GetTxRate(rateHalfMbps, rateIndex); });
}

int API_GetChannel(void) {
    return Call("API_GetChannel", [](Backend& b) { return b.GetChannel(); });
}

int API_GetPrivacy(int* privacyMode, int* keyLength) {
    return Call("API_GetPrivacy", [=](Backend& b) { return b.GetPrivacy(privacyMode, keyLength); });
}

int API_GetStatusAuthStatus(void) {
    return Call("API_GetStatusAuthStatus", [](Backend& b) { return b.GetStatusAuthStatus(); });
}

int API_GetStatistics(uint32_t* counters) {
    return Call("API_GetStatistics", [=](Backend& b) { return b.GetStatistics(counters); });
}

int API_EnableZeroConfig(int enable) {
    return Call(
        "API_EnableZeroConfig", [=](Backend& b) { return b.EnableZeroConfig(enable); }, enable);
}

int API_IsXPConfig(void) {
    return Call("API_IsXPConfig", [](Backend& b) { return b.IsXPConfig(); });
}

int WLANDLL_HasSystemManager(void) {
    // The body ignores its Backend argument because the two backends answer this question in
    // different ways. Calling Lib() again is fine here, since it takes no lock.
    return Call("WLANDLL_HasSystemManager", [](Backend&) {
        Library& lib = Lib();  // locked by Call
        return lib.wpa ? (wpa::NetworkManagerMayRun() ? 1 : 0) : lib.sim->HasSystemManager();
    });
}

int API_SetChannelPlanByCountry(int countryCode) {
    return Call(
        "API_SetChannelPlanByCountry",
        [=](Backend& b) { return b.SetChannelPlanByCountry(countryCode); }, countryCode);
}

int API_SetNetworkType(int infrastructure) {
    return Call(
        "API_SetNetworkType", [=](Backend& b) { return b.SetNetworkType(infrastructure); },
        infrastructure);
}

int API_SetPrivacy(int encryptionMode, int keyLength) {
    return Call(
        "API_SetPrivacy", [=](Backend& b) { return b.SetPrivacy(encryptionMode, keyLength); },
        encryptionMode, keyLength);
}

int API_SetAuthenticationMode(int mode) {
    return Call(
        "API_SetAuthenticationMode", [=](Backend& b) { return b.SetAuthenticationMode(mode); },
        mode);
}

int API_SetWEPKey(int keyIndex, int keyLength, const char* hexKey) {
    return Call(
        "API_SetWEPKey", [=](Backend& b) { return b.SetWEPKey(keyIndex, keyLength, hexKey); },
        keyIndex, keyLength, hexKey);
}

int API_SetDefaultKeyID(int keyIndex) {
    return Call(
        "API_SetDefaultKeyID", [=](Backend& b) { return b.SetDefaultKeyID(keyIndex); }, keyIndex);
}

int API_SetWPAPSKKey(int keyType, const char* passphrase, const char* ssid) {
    return Call(
        "API_SetWPAPSKKey", [=](Backend& b) { return b.SetWPAPSKKey(keyType, passphrase, ssid); },
        keyType, passphrase, ssid);
}

int API_SetWPANoneKey(int keyType, const char* passphrase, const char* ssid) {
    return Call(
        "API_SetWPANoneKey", [=](Backend& b) { return b.SetWPANoneKey(keyType, passphrase, ssid); },
        keyType, passphrase, ssid);
}

int API_SetPreambleMode(int mode) {
    return Call(
        "API_SetPreambleMode", [=](Backend& b) { return b.SetPreambleMode(mode); }, mode);
}

int API_SetFragmentationThreshold(int bytes) {
    return Call(
        "API_SetFragmentationThreshold",
        [=](Backend& b) { return b.SetFragmentationThreshold(bytes); }, bytes);
}

int API_SetRTSThreshold(int bytes) {
    return Call(
        "API_SetRTSThreshold", [=](Backend& b) { return b.SetRTSThreshold(bytes); }, bytes);
}

int API_SetPowerSaveMode(int mode) {
    return Call(
        "API_SetPowerSaveMode", [=](Backend& b) { return b.SetPowerSaveMode(mode); }, mode);
}

int API_SetIEEEMode(int mode) {
    return Call(
        "API_SetIEEEMode", [=](Backend& b) { return b.SetIEEEMode(mode); }, mode);
}

int API_SetTxRate(int automatic, int rateIndex) {
    return Call(
        "API_SetTxRate", [=](Backend& b) { return b.SetTxRate(automatic, rateIndex); }, automatic,
        rateIndex);
}

int API_SetTxPower(int channel, int percent) {
    return Call(
        "API_SetTxPower", [=](Backend& b) { return b.SetTxPower(channel, percent); }, channel,
        percent);
}

int API_SetChannel(int channel) {
    return Call(
        "API_SetChannel", [=](Backend& b) { return b.SetChannel(channel); }, channel);
}

int API_SetBeaconInterval(int interval) {
    return Call(
        "API_SetBeaconInterval", [=](Backend& b) { return b.SetBeaconInterval(interval); },
        interval);
}

int API_SetSSID(const char* ssid) {
    return Call(
        "API_SetSSID", [=](Backend& b) { return b.SetSSID(ssid); }, ssid);
}

// Takes no lock and does not touch Lib(), so reading the counter does not bring the library into
// being.
uint64_t WlanSim_SystemBusMessagesRead(void) {
    return wpa::SystemBusMessagesRead();
}

void WlanSim_Reset(void) {
    Control([](Library& lib) { lib.Reset(); });
}

// The text goes to the simulation even while the daemon backend answers, where it does not affect
// the adapter calls. Loading it also ends the file watch, so a later edit of the file does not
// replace it.
int WlanSim_LoadConfigText(const char* iniText) {
    if (iniText == nullptr) {
        return 0;
    }
    return Control([=](Library& lib) {
        lib.sim->LoadConfigText(iniText);
        return 1;
    });
}

int WlanSim_UseConfigFile(const char* path) {
    return Control([=](Library& lib) {
        // A result of 0 means nothing was loaded now, but the watch stays on the path, so a file
        // that appears later is picked up by a later call.
        const bool loaded =
            path != nullptr ? lib.sim->WatchFile(path) : lib.sim->WatchDefaultFile();
        return loaded ? 1 : 0;
    });
}

int WlanSim_SetJournal(const char* path) {
    return Control([=](Library& lib) {
        if (path == nullptr) {
            lib.journal.Close();
            return 1;
        }
        // Open closes the previous journal first, so after a 0 there is no journal at all.
        return lib.journal.Open(path) ? 1 : 0;
    });
}

void WlanSim_SetPresent(int present) {
    Control([=](Library& lib) { lib.sim->SetPresent(present != 0); });
}

void WlanSim_SetOSManager(int active) {
    Control([=](Library& lib) { lib.sim->SetOSManager(active != 0); });
}

void WlanSim_SetManualClock(int manual) {
    Control([=](Library& lib) { lib.sim->clock().SetManual(manual != 0); });
}

// Only the clock moves here; the simulator catches up when the next adapter call refreshes it.
void WlanSim_AdvanceMs(int64_t milliseconds) {
    Control([=](Library& lib) { lib.sim->clock().Advance(milliseconds); });
}

int64_t WlanSim_NowMs(void) {
    return Control([](Library& lib) { return lib.sim->clock().Now(); });
}

}  // extern "C"
