#pragma once

// What the concurrent-saves test and its saver program agree on.
#include <cstdio>
#include <functional>
#include <string>

#include "settings/profile_store.h"

namespace test {

constexpr const char* kKeysSection = "Keys";
constexpr int kKeysPerRound = 6;

// Every stored field follows from the name, so a record torn between two saves shows.
inline ProfileRecord RecordNamed(const std::string& name) {
    const size_t h = std::hash<std::string>()(name);
    ProfileRecord r;
    r.name = name;
    r.networkMode = kInfrastructure;
    r.encryptionMode = kWep;
    r.keyLength = 64;
    r.defaultKey = 1 + int(h % 4);
    r.authenticationMode = kAuthAuto;
    r.preamble = kPreambleAuto;
    r.transmitPower = kTxPower100;
    r.powerSaveMode = kCam;
    r.autoRate = 1;
    r.fixedRateIndex = kRate11M;
    r.channel = 1 + int(h % 11);
    r.ssid = "ssid " + name;
    r.wepPassphrase = "wep " + name;
    r.wpaPassphrase = "wpa " + name;
    for (size_t k = 0; k < 4; ++k) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%010zu", (h >> (8 * k)) % 10000000000u);
        r.wepKeys64[k] = digits;
        std::snprintf(digits, sizeof digits, "%026zu", h + k);
        r.wepKeys128[k] = digits;
    }
    r.fragmentationThreshold = 256 + int(h % 2000);
    r.rtsThreshold = 256 + int((h >> 16) % 2000);
    return r;
}

// The value the saver writes under a key of kKeysSection.
inline std::string KeyValue(const std::string& key) {
    return "value of " + key;
}

}  // namespace test
