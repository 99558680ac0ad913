#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/scratch_dir.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlansim_control.h"

namespace wlansim_test {

struct LinkInfo {
    int state = -1;
    int mode = -1;
    std::string ssid;
    std::array<unsigned char, 6> bssid{};
};

// As the program reads it: the 32-byte SSID is terminated after the call.
inline LinkInfo ReadLink() {
    LinkInfo link;
    char ssid[33] = {};
    API_GetStatusLinkInfo(&link.state, &link.mode, ssid, link.bssid.data());
    ssid[32] = '\0';
    link.ssid = ssid;
    return link;
}

inline std::array<uint32_t, WLANDLL_STATISTICS_COUNT> ReadCounters() {
    std::array<uint32_t, WLANDLL_STATISTICS_COUNT> counters{};
    API_GetStatistics(counters.data());
    return counters;
}

// A configuration written in the order the program's apply sequence uses.
struct Setup {
    int infrastructure = 1;
    std::string ssid = "ANY";
    int privacy = 0;
    int keyLength = 64;
    int auth = 0;
    std::string wepKey{};
    int keyIndex = 0;
    std::string passphrase{};
    int channel = 1;
};

inline void Apply(const Setup& s) {
    API_SetNetworkType(s.infrastructure);
    API_SetPrivacy(s.privacy, s.keyLength);
    API_SetAuthenticationMode(s.auth);
    if (!s.wepKey.empty()) {
        API_SetWEPKey(s.keyIndex, s.keyLength, s.wepKey.c_str());
        API_SetDefaultKeyID(s.keyIndex);
    }
    if (!s.passphrase.empty()) {
        if (s.infrastructure != 0) {
            API_SetWPAPSKKey(2, s.passphrase.c_str(), s.ssid.c_str());
        } else {
            API_SetWPANoneKey(2, s.passphrase.c_str(), s.ssid.c_str());
        }
    }
    API_SetChannel(s.channel);
    API_SetBeaconInterval(100);
    API_SetSSID(s.ssid.c_str());
}

// A fresh library in a scratch working directory, on a clock that moves only when told.
class WlanSimTest : public ::testing::Test {
protected:
    WlanSimTest() {
        ::unsetenv("WLANSIM_CONFIG");
        ::unsetenv("WLANSIM_JOURNAL");
        WlanSim_Reset();
        WlanSim_SetManualClock(1);
    }
    ~WlanSimTest() override {
        ::unsetenv("WLANSIM_CONFIG");
        ::unsetenv("WLANSIM_JOURNAL");
        WlanSim_Reset();
    }

    static void Load(const std::string& ini) { ASSERT_EQ(WlanSim_LoadConfigText(ini.c_str()), 1); }
    static void Advance(int64_t ms) { WlanSim_AdvanceMs(ms); }
    static void Open() { ASSERT_EQ(API_Initialize(), 1); }
    // Longer than any association takes.
    static void Settle() { Advance(1500); }

    test::ScratchDir scratch_;
};

}  // namespace wlansim_test
