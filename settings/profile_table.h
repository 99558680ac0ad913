#pragma once

// The profile table: one row per key of a profile section, holding all that reading,
// writing, the first-run sections and the comparison of settings know about that key.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "settings/profile_store.h"

namespace settings {

// A value as the settings file spells it.
struct Word {
    const char* text;
    int value;
};

inline constexpr Word kNetworkModes[] = {{"Ad-Hoc", kAdHoc}, {"Infrastructure", kInfrastructure}};
inline constexpr Word kRates[] = {
    {"1M", kRate1M}, {"2M", kRate2M}, {"5.5M", kRate5_5M}, {"11M", kRate11M}};
// Stands for the automatic rate; no fixed rate is spelt so.
inline constexpr const char* kAutomaticRate = "Auto";
inline constexpr Word kEncryptionModes[] = {
    {"Disable", kEncryptionOff}, {"Enable", kWep}, {"TKIP", kTkip}, {"AES", kAes}};
inline constexpr Word kSwitch[] = {{"Disable", 0}, {"Enable", 1}};
inline constexpr Word kKeyLengths[] = {{"64bit", 64}, {"128bit", 128}};
inline constexpr Word kAuthenticationModes[] = {
    {"Open System", kOpenSystem}, {"Shared Key", kSharedKey}, {"Auto", kAuthAuto}, {"WPA", kWpa},
    {"WPA PSK", kWpaPsk},         {"WPA NONE", kWpaNone}};
inline constexpr Word kPreambles[] = {
    {"Long", kPreambleLong}, {"Auto", kPreambleAuto}, {"Short", kPreambleShort}};
inline constexpr Word kTransmitPowers[] = {
    {"Minimum", kTxPowerMinimum}, {"12.5%", kTxPower12}, {"25%", kTxPower25},   {"50%", kTxPower50},
    {"75%", kTxPower75},          {"100%", kTxPower100}, {"Auto", kTxPowerAuto}};
inline constexpr Word kPowerSaveModes[] = {
    {"CAM", kCam}, {"MAX", kMaxPowerSave}, {"FAST", kFastPowerSave}};

// The fields of the record that one key holds.
struct ProfileField {
    int ProfileRecord::*number = nullptr;
    // Set on the rate key only: whether the adapter picks the rate, beside the fixed one.
    int ProfileRecord::*automatic = nullptr;
    std::string ProfileRecord::*text = nullptr;
    std::array<std::string, 4> ProfileRecord::*keys = nullptr;  // with `slot`
    size_t slot = 0;

    // The text field of `r`, const as `r` is.
    template <class Record>
    auto& Text(Record& r) const {
        return keys ? (r.*keys)[slot] : r.*text;
    }
    bool Same(const ProfileRecord& a, const ProfileRecord& b) const {
        return (!number || a.*number == b.*number) &&
               (!automatic || a.*automatic == b.*automatic) &&
               ((!text && !keys) || Text(a) == Text(b));
    }
};

constexpr ProfileField FieldOf(int ProfileRecord::*number) {
    return {.number = number};
}
// The fixed rate, and whether the adapter picks the rate instead.
constexpr ProfileField FieldOf(int ProfileRecord::*number, int ProfileRecord::*automatic) {
    return {.number = number, .automatic = automatic};
}
constexpr ProfileField FieldOf(std::string ProfileRecord::*text) {
    return {.text = text};
}
constexpr ProfileField FieldOf(std::array<std::string, 4> ProfileRecord::*keys, size_t slot) {
    return {.keys = keys, .slot = slot};
}

enum class Coding {
    kNumber,      // decimal, written with `format` and read as sscanf reads it
    kWord,        // a word of `words`: other text reads as `fallback`, other values write its word
    kRate,        // kAutomaticRate when the adapter picks the rate, else the fixed rate's word;
                  // other text reads as automatic, with `fallback` as the fixed rate
    kWepSwitch,   // a word of `words`; 1 is written only while WEP, the one mode using it, is on
    kText,        // cut to `length` characters
    kQuotedText,  // cut to `length`, and quoted where reading would change it
    kPaddedKey,   // right-aligned in `length` characters and cut to them ("%10s", "%26s")
};

struct KeyCoding {
    Coding kind;
    const char* format = nullptr;
    std::span<const Word> words = {};
    int fallback = 0;
    size_t length = 0;
};

constexpr KeyCoding AsNumber(const char* format) {
    return {.kind = Coding::kNumber, .format = format};
}
constexpr KeyCoding AsWords(std::span<const Word> words, int fallback) {
    return {.kind = Coding::kWord, .words = words, .fallback = fallback};
}
constexpr KeyCoding AsRate() {
    return {.kind = Coding::kRate, .words = kRates, .fallback = kRate11M};
}
constexpr KeyCoding AsWepSwitch() {
    return {.kind = Coding::kWepSwitch, .words = kSwitch, .fallback = 0};
}
constexpr KeyCoding AsText(size_t length) {
    return {.kind = Coding::kText, .length = length};
}
constexpr KeyCoding AsQuotedText(size_t length) {
    return {.kind = Coding::kQuotedText, .length = length};
}
constexpr KeyCoding AsPaddedKey(size_t digits) {
    return {.kind = Coding::kPaddedKey, .length = digits};
}

// Scrambled keys pass through g_scrambler on their way to and from the file.
enum Storage { kPlain, kScrambled };

// What the two first-run sections hold for a key.
struct FirstRun {
    int place = 0;                // 1 onwards; 0: the first run writes no such key
    const char* value = nullptr;  // plain; null: the read default (the name: the section's)
};

enum class Comparison { kCompared, kIgnored };

struct ProfileKey {
    const char* key;
    ProfileField field;
    KeyCoding coding;
    Storage storage;
    const char* readDefault;  // plain: a scrambled key's default is scrambled for the read
    FirstRun firstRun;
    Comparison comparison = Comparison::kCompared;  // by CProfileStore::SameSettings
};

// In the order the reader reads and the writer writes them. The name is no part of the
// settings compared; the fields never stored have no row.
// clang-format off
inline constexpr ProfileKey kProfileKeys[] = {
    // key, field
    //     coding, storage, read default, first run[, comparison]
    {"Profile Name", FieldOf(&ProfileRecord::name),
        AsQuotedText(ProfileRecord::kNameMax), kPlain, "Default", {1}, Comparison::kIgnored},
    {"Channel", FieldOf(&ProfileRecord::channel),
        AsNumber("%2d"), kPlain, "7", {2}},
    {"Network Mode", FieldOf(&ProfileRecord::networkMode),
        AsWords(kNetworkModes, kInfrastructure), kPlain, "Infrastructure", {3}},
    {"SSID", FieldOf(&ProfileRecord::ssid),
        AsQuotedText(ProfileRecord::kSsidMax), kPlain, "ANY", {4}},
    {"OperationalRateSet", FieldOf(&ProfileRecord::fixedRateIndex, &ProfileRecord::autoRate),
        AsRate(), kPlain, "Auto", {5}},
    {"WEP Type", FieldOf(&ProfileRecord::encryptionMode),
        AsWords(kEncryptionModes, kEncryptionOff), kPlain, "Disable", {6}},
    // The first run writes it after the passphrase.
    {"WEP KeyLength", FieldOf(&ProfileRecord::keyLength),
        AsWords(kKeyLengths, 64), kPlain, "64", {9, "64bit"}},
    {"Passphrase", FieldOf(&ProfileRecord::passphraseFlag),
        AsWepSwitch(), kPlain, "Disable", {7}},
    {"Passphrase Key", FieldOf(&ProfileRecord::wepPassphrase),
        AsText(ProfileRecord::kWepPassphraseMax), kScrambled, "k7q2", {8}},
    {"WEP DefaultKey", FieldOf(&ProfileRecord::defaultKey),
        AsNumber("%1d"), kPlain, "1", {10}},
    {"WEP AuthenticationMode", FieldOf(&ProfileRecord::authenticationMode),
        AsWords(kAuthenticationModes, kAuthAuto), kPlain, "Auto", {11}},
    {"WEP 64bit Key1", FieldOf(&ProfileRecord::wepKeys64, 0),
        AsPaddedKey(ProfileRecord::kWep64KeyDigits), kScrambled, "A7E3C5B9D2", {12}},
    {"WEP 64bit Key2", FieldOf(&ProfileRecord::wepKeys64, 1),
        AsPaddedKey(ProfileRecord::kWep64KeyDigits), kScrambled, "B8F4D6C0E3", {13}},
    {"WEP 64bit Key3", FieldOf(&ProfileRecord::wepKeys64, 2),
        AsPaddedKey(ProfileRecord::kWep64KeyDigits), kScrambled, "C9A5E7D1F4", {14}},
    {"WEP 64bit Key4", FieldOf(&ProfileRecord::wepKeys64, 3),
        AsPaddedKey(ProfileRecord::kWep64KeyDigits), kScrambled, "DAB6F8E2A5", {15}},
    {"WEP128bit Key1", FieldOf(&ProfileRecord::wepKeys128, 0),
        AsPaddedKey(ProfileRecord::kWep128KeyDigits), kScrambled,
        "A7E3C5B9D2F6A8C4E0B3D7F5C9", {16}},
    {"WEP128bit Key2", FieldOf(&ProfileRecord::wepKeys128, 1),
        AsPaddedKey(ProfileRecord::kWep128KeyDigits), kScrambled,
        "B8F4D6C0E3A7B9D5F1C4E8A6D0", {17}},
    {"WEP128bit Key3", FieldOf(&ProfileRecord::wepKeys128, 2),
        AsPaddedKey(ProfileRecord::kWep128KeyDigits), kScrambled,
        "C9A5E7D1F4B8C0E6A2D5F9B7E1", {18}},
    {"WEP128bit Key4", FieldOf(&ProfileRecord::wepKeys128, 3),
        AsPaddedKey(ProfileRecord::kWep128KeyDigits), kScrambled,
        "DAB6F8E2A5C9D1F7B3E6A0C8F2", {19}},
    // Until a profile is saved, the read default stands in for it.
    {"WPA PSK", FieldOf(&ProfileRecord::wpaPassphrase),
        AsText(ProfileRecord::kWpaPassphraseMax), kScrambled, "", {0}},
    // The first run writes "Auto" where a missing key reads as another value.
    {"Preamble Type", FieldOf(&ProfileRecord::preamble),
        AsWords(kPreambles, kPreambleAuto), kPlain, "Short", {20, "Auto"}},
    {"Fragmentation Threshold", FieldOf(&ProfileRecord::fragmentationThreshold),
        AsNumber("%4d"), kPlain, "2432", {21}},
    {"RTS Threshold", FieldOf(&ProfileRecord::rtsThreshold),
        AsNumber("%4d"), kPlain, "2432", {22}},
    {"Transmit Power", FieldOf(&ProfileRecord::transmitPower),
        AsWords(kTransmitPowers, kTxPower100), kPlain, "100", {23, "Auto"}},
    {"PowerSave Mode", FieldOf(&ProfileRecord::powerSaveMode),
        AsWords(kPowerSaveModes, kCam), kPlain, "CAM", {24}},
};
// clang-format on

// The rows of the keys a first-run section holds, in its order.
inline constexpr auto kFirstRunKeys = [] {
    constexpr size_t count = size_t(std::ranges::count_if(
        kProfileKeys, [](const ProfileKey& k) { return k.firstRun.place > 0; }));
    std::array<const ProfileKey*, count> rows{};
    for (const ProfileKey& k : kProfileKeys) {
        if (k.firstRun.place == 0)
            continue;
        // Out of range throws, which stops the build.
        const ProfileKey*& row = rows.at(size_t(k.firstRun.place - 1));
        if (row)
            throw "two keys in one first-run place";
        row = &k;
    }
    return rows;
}();

namespace profile_table_checks {

constexpr bool IsTextKind(Coding c) {
    return c == Coding::kText || c == Coding::kQuotedText || c == Coding::kPaddedKey;
}

constexpr bool HasWord(std::span<const Word> words, int value) {
    return std::ranges::any_of(words, [&](const Word& w) { return w.value == value; });
}

// Each row names a field its coding can hold, and each key appears once.
constexpr bool RowsAreSound() {
    for (const ProfileKey& k : kProfileKeys) {
        const bool text = IsTextKind(k.coding.kind);
        const bool hasText = k.field.text || k.field.keys;
        if (text != hasText || text == bool(k.field.number))
            return false;
        if (text && k.coding.length == 0)
            return false;
        if (!text && k.storage == kScrambled)
            return false;
        if ((k.coding.kind == Coding::kRate) != bool(k.field.automatic))
            return false;
        if ((k.coding.kind == Coding::kWord || k.coding.kind == Coding::kWepSwitch) &&
            !HasWord(k.coding.words, k.coding.fallback))
            return false;
        if (k.coding.kind == Coding::kNumber && !k.coding.format)
            return false;
        for (const ProfileKey& other : kProfileKeys)
            if (&other != &k && std::string_view(other.key) == k.key)
                return false;
    }
    return true;
}
static_assert(RowsAreSound());

}  // namespace profile_table_checks

}  // namespace settings
