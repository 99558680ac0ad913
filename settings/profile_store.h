#pragma once

// Named adapter configurations in the settings file: "Profile-0" holds the unnamed
// settings last applied, "Profile-1" the built-in profile, and "Profile-2" up to the
// "Profile Number" count the user's profiles.
#include <array>
#include <string>

namespace settings {
class WriteBatch;
}

enum NetworkMode { kAdHoc = 0, kInfrastructure = 1 };
enum EncryptionMode { kEncryptionOff = 0, kWep = 1, kTkip = 2, kAes = 3 };
enum AuthenticationMode {
    kOpenSystem = 0,
    kSharedKey = 1,
    kAuthAuto = 2,
    kWpa = 3,
    kWpaPsk = 4,
    kWpaNone = 5
};
enum Preamble { kPreambleLong = 0, kPreambleAuto = 1, kPreambleShort = 2 };
enum PowerSaveMode { kCam = 0, kMaxPowerSave = 1, kFastPowerSave = 2 };
enum TxPower {
    kTxPowerMinimum = 0,
    kTxPower12 = 1,
    kTxPower25 = 2,
    kTxPower50 = 3,
    kTxPower75 = 4,
    kTxPower100 = 5,
    kTxPowerAuto = 6
};
enum RateIndex { kRate1M = 0, kRate2M = 1, kRate5_5M = 2, kRate11M = 3 };

// Channel 15 stands for the first channel of the regulatory domain.
constexpr int kDomainFirstChannelMarker = 15;

// One complete adapter configuration. Text fields hold at most the lengths below.
struct ProfileRecord {
    static constexpr size_t kNameMax = 35;
    static constexpr size_t kSsidMax = 35;
    static constexpr size_t kWepPassphraseMax = 128;
    static constexpr size_t kWep64KeyDigits = 10;
    static constexpr size_t kWep128KeyDigits = 26;
    static constexpr size_t kWpaPassphraseMax = 63;

    std::string name;
    int channel = 0;
    int networkMode = 0;
    std::string ssid;
    int encryptionMode = 0;
    int passphraseFlag = 0;  // 1: the WEP keys come from wepPassphrase
    std::string wepPassphrase;
    int keyLength = 0;   // bits: 64 or 128
    int defaultKey = 0;  // 1 to 4
    int authenticationMode = 0;
    std::array<std::string, 4> wepKeys64;
    std::array<std::string, 4> wepKeys128;
    std::array<std::string, 4> wepKeys256;  // never stored
    std::string wpaPassphrase;
    int preamble = 0;
    int fragmentationThreshold = 0;
    int rtsThreshold = 0;
    int powerSaveMode = 0;
    int transmitPower = 0;
    int ieeeModeInfrastructure = 0;  // never stored
    int ieeeModeAdHoc = 0;           // never stored
    int fixedRateIndex = 0;
    int autoRate = 0;  // 1: the adapter picks the rate

    bool operator==(const ProfileRecord&) const = default;
};

extern ProfileRecord g_workingSettings;
extern ProfileRecord g_savedSettings;

class CProfileStore {
public:
    static constexpr int kMaxProfiles = 100;
    using NameList = std::array<std::string, kMaxProfiles>;

    virtual ~CProfileStore() = default;

    // Fills names[0] (profile 1) onwards; returns the count, 1 to kMaxProfiles.
    int ListProfiles(NameList& names);
    // The profile in force, 0 to the count.
    int ReadCurrentProfile();
    bool WriteCurrentProfile(int n);
    void ReadProfile(int n, ProfileRecord& record);
    // The whole record in one replacement of the file. False, with nothing written, when a
    // value would not read back as it is (a name or SSID with a line break or NUL, a secret
    // with a character outside printable ASCII) or the file cannot be written.
    bool WriteProfile(int n, const ProfileRecord& record);
    bool WriteProfileCount(int n);
    // The number (2 to the count) of the listed profile called exactly `name`, or -1.
    // Profile 1 is never found. Uses the names of the last ListProfiles.
    int FindProfile(const std::string& name) const;
    static bool SameSettings(const ProfileRecord& a, const ProfileRecord& b);

    // Stores `record` under `name`: over the profile of that name, else as a new one.
    // Returns the profile's number, or -1 when nothing was stored (all kMaxProfiles in
    // use, or WriteProfile refused; settings::LastSaveFailure tells what kept it from the
    // file).
    int SaveProfile(const std::string& name, ProfileRecord& record);
    // Removes profile d (2 to the count); the later ones move down by one, each as it is
    // stored. False, with nothing changed, when d is not a user's profile or the file cannot
    // be written.
    bool DeleteProfile(int d);

    static bool CanStore(const ProfileRecord& record);
    // Why `record` cannot be stored: the key of the message, in the language file's "Warning
    // Dialog" section, that names the field at fault; null when it can be stored.
    static const char* StoreRefusal(const ProfileRecord& record);
    static constexpr const char* kMsgNameNotStorable =
        "The profile name must not contain a line break.";
    static constexpr const char* kMsgSsidNotStorable = "The SSID must not contain a line break.";
    static constexpr const char* kMsgSecretNotStorable =
        "Keys and passphrases can only hold English letters, digits, blanks and punctuation.";

protected:
    // Adds the record's writes to `batch`; false, adding nothing, when it cannot be stored.
    static bool PutProfile(settings::WriteBatch& batch, int n, const ProfileRecord& record);
    // Adds the writes that make profile `to` read exactly as profile `from` does now.
    void PutStoredProfile(settings::WriteBatch& batch, int to, int from);

    NameList m_profileNames;
    int m_profileCount = 0;
};
