#include "settings/profile_store.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>
#include <vector>

#include "platform/profile_string.h"
#include "settings/profile_table.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"
#include "settings/value_scrambler.h"

ProfileRecord g_workingSettings;
ProfileRecord g_savedSettings;

namespace {

using settings::Coding;
using settings::kProfileKeys;
using settings::ProfileKey;
using settings::Word;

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

std::string SectionName(int n) {
    return "Profile-" + std::to_string(n);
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

// The buffer fits the field: a longer stored value is cut to it.
std::string ReadText(const char* section, const ProfileKey& k) {
    const DWORD bufferSize = DWORD(k.coding.length + 1);
    if (k.storage == settings::kPlain)
        return settings::Read(section, k.key, k.readDefault, bufferSize);
    const std::string stored =
        settings::Read(section, k.key, g_scrambler.Scramble(k.readDefault).c_str(), bufferSize);
    return g_scrambler.Unscramble(stored);
}

void ReadKey(const char* section, const ProfileKey& k, ProfileRecord& r) {
    const settings::KeyCoding& c = k.coding;
    switch (c.kind) {
        case Coding::kNumber:
            settings::ReadNumber(section, k.key, k.readDefault, c.format, r.*k.field.number);
            return;
        case Coding::kWord:
        case Coding::kWepSwitch:
            r.*k.field.number =
                FromWord(settings::Read(section, k.key, k.readDefault), c.words, c.fallback);
            return;
        case Coding::kRate: {
            const int rate = FromWord(settings::Read(section, k.key, k.readDefault), c.words, -1);
            r.*k.field.automatic = rate < 0 ? 1 : 0;
            r.*k.field.number = rate < 0 ? c.fallback : rate;
            return;
        }
        case Coding::kText:
        case Coding::kQuotedText:
        case Coding::kPaddedKey:
            k.field.Text(r) = ReadText(section, k);
            return;
    }
}

std::string EncodedValue(const ProfileKey& k, const ProfileRecord& r) {
    const settings::KeyCoding& c = k.coding;
    std::string plain;
    switch (c.kind) {
        case Coding::kNumber:
            plain = Formatted(c.format, r.*k.field.number);
            break;
        case Coding::kWord:
            plain = ToWord(r.*k.field.number, c.words, ToWord(c.fallback, c.words, ""));
            break;
        case Coding::kWepSwitch: {
            const bool on = r.*k.field.number != 0 && r.encryptionMode == kWep;
            plain = ToWord(on ? 1 : 0, c.words, "");
            break;
        }
        case Coding::kRate:
            plain = r.*k.field.automatic
                        ? settings::kAutomaticRate
                        : ToWord(r.*k.field.number, c.words, settings::kAutomaticRate);
            break;
        case Coding::kText:
            plain = k.field.Text(r).substr(0, c.length);
            break;
        case Coding::kQuotedText:
            plain = Protected(k.field.Text(r).substr(0, c.length));
            break;
        case Coding::kPaddedKey:
            plain = PaddedKey(k.field.Text(r), c.length);
            break;
    }
    return k.storage == settings::kScrambled ? g_scrambler.Scramble(plain) : plain;
}

// A profile's entries as this program writes them, in the order they are written.
std::vector<std::pair<const char*, std::string>> Encoded(const ProfileRecord& r) {
    std::vector<std::pair<const char*, std::string>> entries;
    for (const ProfileKey& k : kProfileKeys)
        entries.emplace_back(k.key, EncodedValue(k, r));
    return entries;
}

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
    // One save's record, never fields of two.
    const platform::ProfileReadSnapshot oneVersion;
    for (const ProfileKey& k : kProfileKeys)
        ReadKey(section.c_str(), k, r);
}

bool CProfileStore::CanStore(const ProfileRecord& r) {
    return StoreRefusal(r) == nullptr;
}

const char* CProfileStore::StoreRefusal(const ProfileRecord& r) {
    if (!IsPlainText(r.name))
        return kMsgNameNotStorable;
    if (!IsPlainText(r.ssid))
        return kMsgSsidNotStorable;
    for (const ProfileKey& k : kProfileKeys)
        if (k.storage == settings::kScrambled && !CValueScrambler::CanStore(k.field.Text(r)))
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

int CProfileStore::FindProfile(const std::string& name) const {
    for (int k = 2; k <= m_profileCount; ++k)
        if (m_profileNames[size_t(k - 1)] == name)
            return k;
    return -1;
}

bool CProfileStore::SameSettings(const ProfileRecord& a, const ProfileRecord& b) {
    return std::ranges::all_of(kProfileKeys, [&](const ProfileKey& k) {
        return k.comparison == settings::Comparison::kIgnored || k.field.Same(a, b);
    });
}

int CProfileStore::SaveProfile(const std::string& name, ProfileRecord& record) {
    // The numbers read here must still hold when the writes land.
    const settings::Turn turn;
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
    const settings::Turn turn;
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
