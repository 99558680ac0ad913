#include "settings/profile_store.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>
#include <vector>

#include "adapter/value_scrambler.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"

ProfileRecord g_workingSettings;
ProfileRecord g_savedSettings;

namespace {

struct Word {
    const char* text;
    int value;
};

constexpr Word kNetworkModes[] = {{"Ad-Hoc", kAdHoc}, {"Infrastructure", kInfrastructure}};
constexpr Word kRates[] = {
    {"1M", kRate1M}, {"2M", kRate2M}, {"5.5M", kRate5_5M}, {"11M", kRate11M}};
constexpr Word kEncryptionModes[] = {
    {"Disable", kEncryptionOff}, {"Enable", kWep}, {"TKIP", kTkip}, {"AES", kAes}};
constexpr Word kKeyLengths[] = {{"64bit", 64}, {"128bit", 128}};
constexpr Word kAuthenticationModes[] = {{"Open System", kOpenSystem}, {"Shared Key", kSharedKey},
                                         {"Auto", kAuthAuto},          {"WPA", kWpa},
                                         {"WPA PSK", kWpaPsk},         {"WPA NONE", kWpaNone}};
constexpr Word kPreambles[] = {
    {"Long", kPreambleLong}, {"Auto", kPreambleAuto}, {"Short", kPreambleShort}};
constexpr Word kTransmitPowers[] = {
    {"Minimum", kTxPowerMinimum}, {"12.5%", kTxPower12}, {"25%", kTxPower25},   {"50%", kTxPower50},
    {"75%", kTxPower75},          {"100%", kTxPower100}, {"Auto", kTxPowerAuto}};
constexpr Word kPowerSaveModes[] = {
    {"CAM", kCam}, {"MAX", kMaxPowerSave}, {"FAST", kFastPowerSave}};

// Stored words compare exactly; anything else maps to the fallback.
int FromWord(const std::string& text, std::span<const Word> words, int fallback) {
    for (const Word& w : words)
        if (text == w.text)
            return w.value;
    return fallback;
}

const char* ToWord(int value, std::span<const Word> words, const char* fallback) {
    for (const Word& w : words)
        if (value == w.value)
            return w.text;
    return fallback;
}

constexpr const char* kWep64KeyNames[] = {"WEP 64bit Key1", "WEP 64bit Key2", "WEP 64bit Key3",
                                          "WEP 64bit Key4"};
constexpr const char* kWep128KeyNames[] = {"WEP128bit Key1", "WEP128bit Key2", "WEP128bit Key3",
                                           "WEP128bit Key4"};
constexpr const char* kWep64KeyDefaults[] = {"A7E3C5B9D2", "B8F4D6C0E3", "C9A5E7D1F4",
                                             "DAB6F8E2A5"};
constexpr const char* kWep128KeyDefaults[] = {
    "A7E3C5B9D2F6A8C4E0B3D7F5C9", "B8F4D6C0E3A7B9D5F1C4E8A6D0", "C9A5E7D1F4B8C0E6A2D5F9B7E1",
    "DAB6F8E2A5C9D1F7B3E6A0C8F2"};
constexpr const char* kDefaultWepPassphrase = "k7q2";

std::string SectionName(int n) {
    return "Profile-" + std::to_string(n);
}

// The buffers fit the fields: a longer stored value is cut to the field.
std::string ReadText(const std::string& section, const char* key, const char* defaultValue,
                     size_t maxLength) {
    return settings::Read(section.c_str(), key, defaultValue, DWORD(maxLength + 1));
}

std::string ReadSecret(const std::string& section, const char* key, const char* plainDefault,
                       size_t maxLength) {
    std::string stored = settings::Read(
        section.c_str(), key, g_scrambler.Scramble(plainDefault).c_str(), DWORD(maxLength + 1));
    return g_scrambler.Unscramble(stored);
}

// Reading drops blanks at either end and one pair of enclosing quotes; a name or SSID
// that has them gets one more pair of double quotes, which reading removes again.
std::string Protected(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                  text.back() == text.front();
    if (!text.empty() && (blank(text.front()) || blank(text.back()) || quoted))
        return '"' + text + '"';
    return text;
}

// "%10s" and "%26s": right-aligned with leading blanks, then cut to the field.
std::string PaddedKey(const std::string& key, size_t digits) {
    std::string padded = key.size() < digits ? std::string(digits - key.size(), ' ') + key : key;
    return padded.substr(0, digits);
}

std::string Formatted(const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A profile's entries as this program writes them, in the order they are written.
std::vector<std::pair<const char*, std::string>> Encoded(const ProfileRecord& r);

// No stored value can hold a line break, so this default tells a missing entry apart.
constexpr const char* kMissing = "\n";
// Moving an entry keeps far more than any field holds.
constexpr DWORD kStoredValueBufferSize = 4096;

bool IsPlainText(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

int CProfileStore::ListProfiles(NameList& names) {
    // Profile 1 always exists, and the list holds no more than kMaxProfiles names.
    int count = 1;
    settings::ReadNumber(settings::kCurrentSetting, "Profile Number", "1", "%3d", count);
    count = std::clamp(count, 1, kMaxProfiles);
    for (int k = 1; k <= count; ++k)
        names[size_t(k - 1)] = settings::Read(SectionName(k).c_str(), "Profile Name", "");
    return count;
}

int CProfileStore::ReadCurrentProfile() {
    int current = 1;
    settings::ReadNumber(settings::kCurrentSetting, "Current Profile", "1", "%3d", current);
    NameList names;
    // Out of range, it would name a profile that is not in the list: fall back to 1.
    return (current >= 0 && current <= ListProfiles(names)) ? current : 1;
}

bool CProfileStore::WriteCurrentProfile(int n) {
    return settings::Write(settings::kCurrentSetting, "Current Profile", Formatted("%3d", n));
}

bool CProfileStore::WriteProfileCount(int n) {
    return settings::Write(settings::kCurrentSetting, "Profile Number", Formatted("%3d", n));
}

void CProfileStore::ReadProfile(int n, ProfileRecord& r) {
    const std::string section = SectionName(n);
    const char* s = section.c_str();
    auto word = [&](const char* key, const char* defaultValue) {
        return settings::Read(s, key, defaultValue);
    };

    r.name = ReadText(section, "Profile Name", "Default", ProfileRecord::kNameMax);
    settings::ReadNumber(s, "Channel", "7", "%2d", r.channel);
    r.networkMode =
        FromWord(word("Network Mode", "Infrastructure"), kNetworkModes, kInfrastructure);
    r.ssid = ReadText(section, "SSID", "ANY", ProfileRecord::kSsidMax);

    int rate = FromWord(word("OperationalRateSet", "Auto"), kRates, -1);
    r.autoRate = rate < 0 ? 1 : 0;
    r.fixedRateIndex = rate < 0 ? kRate11M : rate;

    r.encryptionMode = FromWord(word("WEP Type", "Disable"), kEncryptionModes, kEncryptionOff);
    r.keyLength = FromWord(word("WEP KeyLength", "64"), kKeyLengths, 64);
    r.passphraseFlag = word("Passphrase", "Disable") == "Enable" ? 1 : 0;
    r.wepPassphrase = ReadSecret(section, "Passphrase Key", kDefaultWepPassphrase,
                                 ProfileRecord::kWepPassphraseMax);
    settings::ReadNumber(s, "WEP DefaultKey", "1", "%1d", r.defaultKey);
    r.authenticationMode =
        FromWord(word("WEP AuthenticationMode", "Auto"), kAuthenticationModes, kAuthAuto);
    for (size_t k = 0; k < 4; ++k) {
        r.wepKeys64[k] = ReadSecret(section, kWep64KeyNames[k], kWep64KeyDefaults[k],
                                    ProfileRecord::kWep64KeyDigits);
    }
    for (size_t k = 0; k < 4; ++k) {
        r.wepKeys128[k] = ReadSecret(section, kWep128KeyNames[k], kWep128KeyDefaults[k],
                                     ProfileRecord::kWep128KeyDigits);
    }
    r.wpaPassphrase = ReadSecret(section, "WPA PSK", "", ProfileRecord::kWpaPassphraseMax);
    r.preamble = FromWord(word("Preamble Type", "Short"), kPreambles, kPreambleAuto);
    settings::ReadNumber(s, "Fragmentation Threshold", "2432", "%4d", r.fragmentationThreshold);
    settings::ReadNumber(s, "RTS Threshold", "2432", "%4d", r.rtsThreshold);
    r.transmitPower = FromWord(word("Transmit Power", "100"), kTransmitPowers, kTxPower100);
    r.powerSaveMode = FromWord(word("PowerSave Mode", "CAM"), kPowerSaveModes, kCam);
}

bool CProfileStore::CanStore(const ProfileRecord& r) {
    return StoreRefusal(r) == nullptr;
}

const char* CProfileStore::StoreRefusal(const ProfileRecord& r) {
    auto secret = [](const std::string& s) { return CValueScrambler::CanStore(s); };
    if (!IsPlainText(r.name))
        return kMsgNameNotStorable;
    if (!IsPlainText(r.ssid))
        return kMsgSsidNotStorable;
    if (!secret(r.wepPassphrase) || !secret(r.wpaPassphrase) ||
        !std::all_of(r.wepKeys64.begin(), r.wepKeys64.end(), secret) ||
        !std::all_of(r.wepKeys128.begin(), r.wepKeys128.end(), secret))
        return kMsgSecretNotStorable;
    return nullptr;
}

bool CProfileStore::WriteProfile(int n, const ProfileRecord& r) {
    settings::WriteBatch batch;
    return PutProfile(batch, n, r) && batch.Commit();
}

bool CProfileStore::PutProfile(settings::WriteBatch& batch, int n, const ProfileRecord& r) {
    if (!CanStore(r))
        return false;
    const std::string section = SectionName(n);
    for (const auto& [key, value] : Encoded(r))
        batch.Put(section, key, value);
    return true;
}

void CProfileStore::PutStoredProfile(settings::WriteBatch& batch, int to, int from) {
    // A missing entry reads as its default, which the decoded record holds.
    ProfileRecord decoded;
    ReadProfile(from, decoded);
    const std::string source = SectionName(from);
    const std::string target = SectionName(to);
    for (const auto& [key, encoded] : Encoded(decoded)) {
        const std::string stored =
            settings::Read(source.c_str(), key, kMissing, kStoredValueBufferSize);
        batch.Put(target, key, stored == kMissing ? encoded : Protected(stored));
    }
}

namespace {

std::vector<std::pair<const char*, std::string>> Encoded(const ProfileRecord& r) {
    std::vector<std::pair<const char*, std::string>> entries;
    auto put = [&](const char* key, const std::string& value) { entries.emplace_back(key, value); };
    auto putSecret = [&](const char* key, const std::string& plain) {
        put(key, g_scrambler.Scramble(plain));
    };

    put("Profile Name", Protected(r.name.substr(0, ProfileRecord::kNameMax)));
    put("Channel", Formatted("%2d", r.channel));
    put("Network Mode", ToWord(r.networkMode, kNetworkModes, "Infrastructure"));
    put("SSID", Protected(r.ssid.substr(0, ProfileRecord::kSsidMax)));
    put("OperationalRateSet", r.autoRate ? "Auto" : ToWord(r.fixedRateIndex, kRates, "Auto"));
    put("WEP Type", ToWord(r.encryptionMode, kEncryptionModes, "Disable"));
    put("WEP KeyLength", r.keyLength == 128 ? "128bit" : "64bit");
    put("Passphrase", (r.passphraseFlag && r.encryptionMode == kWep) ? "Enable" : "Disable");
    putSecret("Passphrase Key", r.wepPassphrase.substr(0, ProfileRecord::kWepPassphraseMax));
    put("WEP DefaultKey", Formatted("%1d", r.defaultKey));
    put("WEP AuthenticationMode", ToWord(r.authenticationMode, kAuthenticationModes, "Auto"));
    for (size_t k = 0; k < 4; ++k)
        putSecret(kWep64KeyNames[k], PaddedKey(r.wepKeys64[k], ProfileRecord::kWep64KeyDigits));
    for (size_t k = 0; k < 4; ++k)
        putSecret(kWep128KeyNames[k], PaddedKey(r.wepKeys128[k], ProfileRecord::kWep128KeyDigits));
    putSecret("WPA PSK", r.wpaPassphrase.substr(0, ProfileRecord::kWpaPassphraseMax));
    put("Preamble Type", ToWord(r.preamble, kPreambles, "Auto"));
    put("Fragmentation Threshold", Formatted("%4d", r.fragmentationThreshold));
    put("RTS Threshold", Formatted("%4d", r.rtsThreshold));
    put("Transmit Power", ToWord(r.transmitPower, kTransmitPowers, "100%"));
    put("PowerSave Mode", ToWord(r.powerSaveMode, kPowerSaveModes, "CAM"));
    return entries;
}

}  // namespace

int CProfileStore::FindProfile(const std::string& name) const {
    for (int k = 2; k <= m_profileCount; ++k)
        if (m_profileNames[size_t(k - 1)] == name)
            return k;
    return -1;
}

bool CProfileStore::SameSettings(const ProfileRecord& a, const ProfileRecord& b) {
    return a.networkMode == b.networkMode && a.encryptionMode == b.encryptionMode &&
           a.keyLength == b.keyLength && a.defaultKey == b.defaultKey &&
           a.authenticationMode == b.authenticationMode && a.preamble == b.preamble &&
           a.fragmentationThreshold == b.fragmentationThreshold &&
           a.rtsThreshold == b.rtsThreshold && a.powerSaveMode == b.powerSaveMode &&
           a.transmitPower == b.transmitPower && a.passphraseFlag == b.passphraseFlag &&
           a.autoRate == b.autoRate && a.fixedRateIndex == b.fixedRateIndex &&
           a.channel == b.channel && a.ssid == b.ssid && a.wepKeys64 == b.wepKeys64 &&
           a.wepKeys128 == b.wepKeys128 && a.wepPassphrase == b.wepPassphrase &&
           a.wpaPassphrase == b.wpaPassphrase;
}

int CProfileStore::SaveProfile(const std::string& name, ProfileRecord& record) {
    // The numbers read here must still hold when the writes land.
    const platform::ProfileWriteLock lock(g_settingsPath.c_str());
    m_profileCount = ListProfiles(m_profileNames);
    ProfileRecord named = record;
    named.name = name;
    int n = FindProfile(name);
    if (n < 0 && m_profileCount >= kMaxProfiles)
        return -1;
    const bool added = n < 0;
    if (added)
        n = m_profileCount + 1;
    // A new profile and the count that lists it land together.
    settings::WriteBatch batch;
    if (!PutProfile(batch, n, named))
        return -1;
    if (added)
        batch.Put(settings::kCurrentSetting, "Profile Number", Formatted("%3d", n));
    if (!batch.Commit())
        return -1;
    record = named;
    if (added)
        m_profileCount = ListProfiles(m_profileNames);
    return n;
}

bool CProfileStore::DeleteProfile(int d) {
    // The numbers read here must still hold when the writes land.
    const platform::ProfileWriteLock lock(g_settingsPath.c_str());
    m_profileCount = ListProfiles(m_profileNames);
    if (d < 2 || d > m_profileCount)
        return false;

    // One replacement of the file: a kill leaves the list before or after the deletion,
    // never a profile twice or a mix of two.
    settings::WriteBatch batch;
    // The current number must keep naming the same profile after the renumbering.
    int current = ReadCurrentProfile();
    if (current == d)
        batch.Put(settings::kCurrentSetting, "Current Profile", Formatted("%3d", 1));
    if (current > d)
        batch.Put(settings::kCurrentSetting, "Current Profile", Formatted("%3d", current - 1));
    // Moved as stored: a profile this program would not write (a secret another program
    // stored) still moves down, unchanged.
    for (int i = d; i < m_profileCount; ++i)
        PutStoredProfile(batch, i, i + 1);
    batch.Put(settings::kCurrentSetting, "Profile Number", Formatted("%3d", m_profileCount - 1));
    bool deleted = batch.Commit();
    m_profileCount = ListProfiles(m_profileNames);
    return deleted;
}
