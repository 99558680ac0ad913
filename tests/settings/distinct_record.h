#pragma once

// A record whose every stored field follows from a seed, so that a profile torn between two
// saves, or mixed from two of them, shows. Shared by the settings tests and their helper
// programs.
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/profile_store.h"

namespace test {

inline ProfileRecord DistinctRecord(const std::string& name, std::uint64_t seed) {
    ProfileRecord r;
    r.name = name;
    r.networkMode = kInfrastructure;
    r.encryptionMode = kWep;
    r.keyLength = 64;
    r.defaultKey = 1 + int(seed % 4);
    r.authenticationMode = kAuthAuto;
    r.preamble = kPreambleAuto;
    r.transmitPower = kTxPower100;
    r.powerSaveMode = kCam;
    r.autoRate = 1;
    r.fixedRateIndex = kRate11M;
    r.channel = 1 + int(seed % 11);
    r.ssid = "ssid " + std::to_string(seed);
    r.wepPassphrase = "wep " + std::to_string(seed);
    r.wpaPassphrase = "wpa " + std::to_string(seed);
    for (size_t k = 0; k < 4; ++k) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%010llu",
                      static_cast<unsigned long long>((seed + k) % 10000000000u));
        r.wepKeys64[k] = digits;
        std::snprintf(digits, sizeof digits, "%026llu", static_cast<unsigned long long>(seed + k));
        r.wepKeys128[k] = digits;
    }
    r.fragmentationThreshold = 256 + int(seed % 2000);
    r.rtsThreshold = 256 + int((seed >> 16) % 2000);
    return r;
}

}  // namespace test
