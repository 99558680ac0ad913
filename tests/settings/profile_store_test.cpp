/*
 * Runs CProfileStore against a real settings file and checks the two directions apart: what a
 * write leaves in the file as text, and what a read makes of text put there directly. The base
 * fixture starts with one counted profile; one derived fixture adds three more for the deletion
 * tests, another records the failures reported during saves. Profiles live in sections named
 * "Profile-" plus a number, while a separately stored count decides how many are listed, so a
 * section can exist without being listed. Direct access through settings::Read and settings::Write
 * shows secrets in their scrambled form.
 */
#include "settings/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "settings/value_scrambler.h"
#include "settings_fixture.h"
#include "support/lock_holder.h"

namespace {

class ProfileStore : public test::SettingsTest {
protected:
    // Creates the file before the test body runs, with a profile count of 1. The first SaveProfile
    // under a new name therefore returns 2, which the saving and deletion tests rely on.
    ProfileStore() { settings::EnsureSettingsFile(); }

    // Reads an entry's text past the store, so no word is mapped and no secret is unscrambled. The
    // fallback "(missing)" keeps an absent entry apart from one stored empty.
    std::string Stored(int n, const char* key) {
        return settings::Read(("Profile-" + std::to_string(n)).c_str(), key, "(missing)");
    }

    // A record unlike the defaults in every stored field.
    static ProfileRecord Custom() {
        ProfileRecord r;
        r.name = "Office";
        r.channel = 11;
        r.networkMode = kAdHoc;
        r.ssid = "corp-net";
        r.encryptionMode = kWep;
        // Survives a round trip only together with kWep above: with another encryption such as
        // kTkip the entry is written as "Disable" and reads back as 0.
        r.passphraseFlag = 1;
        r.wepPassphrase = "open sesame";
        r.keyLength = 128;
        r.defaultKey = 3;
        r.authenticationMode = kSharedKey;
        // Keys have the full length of their field, 10 characters here and 26 for the 128-bit
        // ones. A shorter key would be padded when written and would no longer equal the original
        // after reading.
        r.wepKeys64 = {"0123456789", "abcdefABCD", "1111111111", "2222222222"};
        r.wepKeys128 = {std::string(26, '1'), std::string(26, 'a'), std::string(26, 'F'),
                        "0123456789ABCDEF0123456789"};
        r.wpaPassphrase = "a WPA passphrase";
        r.preamble = kPreambleLong;
        r.fragmentationThreshold = 256;
        r.rtsThreshold = 1000;
        r.powerSaveMode = kFastPowerSave;
        r.transmitPower = kTxPower25;
        r.fixedRateIndex = kRate5_5M;
        r.autoRate = 0;
        return r;
    }

    CProfileStore store;
};

TEST_F(ProfileStore, AMissingSectionReadsAsTheDefaults) {
    ProfileRecord r;
    // Section 9 does not exist, so each value compared below comes from the fallback for a missing
    // entry, not from the file.
    store.ReadProfile(9, r);
    ProfileRecord expected;
    expected.name = "Default";
    expected.channel = 7;
    expected.networkMode = kInfrastructure;
    expected.ssid = "ANY";
    expected.autoRate = 1;
    expected.fixedRateIndex = kRate11M;
    expected.encryptionMode = kEncryptionOff;
    expected.keyLength = 64;
    expected.passphraseFlag = 0;
    expected.wepPassphrase = "k7q2";
    expected.defaultKey = 1;
    expected.authenticationMode = kAuthAuto;
    expected.wepKeys64 = {"A7E3C5B9D2", "B8F4D6C0E3", "C9A5E7D1F4", "DAB6F8E2A5"};
    expected.wepKeys128 = {"A7E3C5B9D2F6A8C4E0B3D7F5C9", "B8F4D6C0E3A7B9D5F1C4E8A6D0",
                           "C9A5E7D1F4B8C0E6A2D5F9B7E1", "DAB6F8E2A5C9D1F7B3E6A0C8F2"};
    expected.wpaPassphrase = "";
    // A missing entry and an unknown word have different fallbacks here: no "Preamble Type" at all
    // reads as kPreambleShort, but the unknown word "short" reads as kPreambleAuto. A first start
    // also writes "Auto", so this value shows only when the entry is absent.
    expected.preamble = kPreambleShort;
    expected.fragmentationThreshold = 2432;
    expected.rtsThreshold = 2432;
    expected.transmitPower = kTxPower100;
    expected.powerSaveMode = kCam;
    EXPECT_EQ(r, expected);
}

TEST_F(ProfileStore, AWholeRecordRoundTrips) {
    ProfileRecord written = Custom();
    // Section 4 is written while the count is still 1. WriteProfile and ReadProfile go by the
    // number alone and leave the count to SaveProfile and DeleteProfile.
    ASSERT_TRUE(store.WriteProfile(4, written));
    ProfileRecord read;
    store.ReadProfile(4, read);
    EXPECT_EQ(read, written);
}

TEST_F(ProfileStore, StoredTextsUseTheFixedFormats) {
    ProfileRecord r = Custom();
    r.channel = 7;
    r.fragmentationThreshold = 256;
    r.wepKeys64[0] = "12345";
    ASSERT_TRUE(store.WriteProfile(2, r));
    EXPECT_EQ(Stored(2, "Channel"), "7");  // stored " 7", blanks are not part of it
    // Looks at the raw file because settings::Read strips outer blanks: the blank before 7, like
    // the one before 256 below, can be seen only here.
    EXPECT_NE(test::ReadFile("OEM.tmp").find("Channel= 7\r\n"), std::string::npos);
    EXPECT_NE(test::ReadFile("OEM.tmp").find("Fragmentation Threshold= 256\r\n"),
              std::string::npos);
    // The five characters of "12345" get five blanks in front to fill the ten of the field, and
    // only then is the text scrambled. Comparing with a second Scramble call works because equal
    // input gives equal output.
    EXPECT_EQ(Stored(2, "WEP 64bit Key1"), g_scrambler.Scramble("     12345"));
    EXPECT_EQ(Stored(2, "OperationalRateSet"), "5.5M");
    EXPECT_EQ(Stored(2, "Network Mode"), "Ad-Hoc");
    EXPECT_EQ(Stored(2, "Transmit Power"), "25%");

    ProfileRecord read;
    store.ReadProfile(2, read);
    // The padding is not taken off again on reading, so a short key comes back ten characters long
    // and differs from the one that was written.
    EXPECT_EQ(read.wepKeys64[0], "     12345");
}

TEST_F(ProfileStore, WordsOutsideTheVocabularyReadAsTheirFallback) {
    struct Case {
        const char* key;
        const char* stored;
        // A pointer to a data member converts to this std::function, and calling it with a record
        // returns that member. This lets a row of the table name the field it checks.
        std::function<int(const ProfileRecord&)> field;
        int expected;
    };
    // Rows mix known words, which must match in exact letter case, with unknown ones. "54M"
    // appears twice because one unknown rate sets two fields: the index falls back to kRate11M and
    // autoRate becomes 1. "1M" likewise gives kRate1M and autoRate 0.
    const Case cases[] = {
        {"Network Mode", "ad-hoc", &ProfileRecord::networkMode, kInfrastructure},
        {"WEP KeyLength", "256bit", &ProfileRecord::keyLength, 64},
        {"WEP KeyLength", "128", &ProfileRecord::keyLength, 64},
        {"WEP Type", "enable", &ProfileRecord::encryptionMode, kEncryptionOff},
        {"WEP Type", "AES", &ProfileRecord::encryptionMode, kAes},
        {"WEP AuthenticationMode", "WPA PSK", &ProfileRecord::authenticationMode, kWpaPsk},
        {"WEP AuthenticationMode", "open system", &ProfileRecord::authenticationMode, kAuthAuto},
        {"Preamble Type", "Auto", &ProfileRecord::preamble, kPreambleAuto},
        {"Preamble Type", "short", &ProfileRecord::preamble, kPreambleAuto},
        {"Transmit Power", "Minimum", &ProfileRecord::transmitPower, kTxPowerMinimum},
        {"Transmit Power", "100", &ProfileRecord::transmitPower, kTxPower100},
        {"PowerSave Mode", "FAST", &ProfileRecord::powerSaveMode, kFastPowerSave},
        {"PowerSave Mode", "Fast", &ProfileRecord::powerSaveMode, kCam},
        {"OperationalRateSet", "1M", &ProfileRecord::fixedRateIndex, kRate1M},
        {"OperationalRateSet", "1M", &ProfileRecord::autoRate, 0},
        {"OperationalRateSet", "54M", &ProfileRecord::fixedRateIndex, kRate11M},
        {"OperationalRateSet", "54M", &ProfileRecord::autoRate, 1},
        {"Passphrase", "enable", &ProfileRecord::passphraseFlag, 0},
    };
    for (const Case& c : cases) {
        // Entries from earlier rows stay in section 3; a row only replaces the text of its own key
        // before the section is read again.
        settings::Write("Profile-3", c.key, c.stored);
        ProfileRecord r;
        store.ReadProfile(3, r);
        EXPECT_EQ(c.field(r), c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(ProfileStore, WrittenWordsFollowTheRecord) {
    ProfileRecord r = Custom();
    r.keyLength = 256;
    r.encryptionMode = kTkip;  // a passphrase only makes WEP keys
    r.passphraseFlag = 1;
    r.autoRate = 1;
    ASSERT_TRUE(store.WriteProfile(2, r));
    // A key length of 256 has no word of its own in the file and is written as "64bit", so it
    // would read back as 64.
    EXPECT_EQ(Stored(2, "WEP KeyLength"), "64bit");
    EXPECT_EQ(Stored(2, "Passphrase"), "Disable");
    EXPECT_EQ(Stored(2, "WEP Type"), "TKIP");
    // With autoRate set, the fixed rate of the record, kRate5_5M, does not reach the file.
    EXPECT_EQ(Stored(2, "OperationalRateSet"), "Auto");
    ProfileRecord read;
    store.ReadProfile(2, read);
    // The flag was 1 in the record but is lost in the file, so a record with this combination does
    // not equal its own copy after a round trip.
    EXPECT_EQ(read.passphraseFlag, 0);
}

TEST_F(ProfileStore, ANumberThatIsNotANumberLeavesTheFieldAsItWas) {
    settings::Write("Profile-2", "Channel", "x5");
    settings::Write("Profile-2", "RTS Threshold", "");
    ProfileRecord r;
    // Neither 99 nor 77 is a default, so finding them afterwards proves the read left the fields
    // alone. A missing channel would have become 7 instead; only an entry that is present without
    // being a number keeps the caller's value.
    r.channel = 99;
    r.rtsThreshold = 77;
    store.ReadProfile(2, r);
    EXPECT_EQ(r.channel, 99);
    EXPECT_EQ(r.rtsThreshold, 77);
}

TEST_F(ProfileStore, NamesAndSsidsFromOutsideReadBackExactly) {
    // The reader strips outer blanks and a pair of enclosing quotes, so texts with these at their
    // ends need protection when written. The others hold characters with a meaning in the file
    // format, and the last ends in a byte that is not valid UTF-8.
    for (const char* text : {" leading", "trailing\t", "\"quoted\"", "'single'", "\"", "a=b;c",
                             "[section]", "; not a comment", "caf\xc3\xa9 \xff"}) {
        ProfileRecord r = Custom();
        r.name = text;
        r.ssid = text;
        ASSERT_TRUE(store.WriteProfile(2, r)) << text;
        ProfileRecord read;
        store.ReadProfile(2, read);
        EXPECT_EQ(read.name, text);
        EXPECT_EQ(read.ssid, text);
    }
}

TEST_F(ProfileStore, ValuesThatCouldNotReadBackAreRefusedWithTheFileUntouched) {
    const std::string before = test::ReadFile("OEM.tmp");
    // Names and SSIDs are refused for line breaks and NUL: a line break would end the entry, and
    // what follows would read as a new line, here a section header. Secrets have a narrower range
    // and are also refused for a tab, the byte 0x01 or a byte above 0x7F. The NUL case gives its
    // length of 10 explicitly, since the string would otherwise stop at the NUL.
    std::vector<std::function<void(ProfileRecord&)>> spoil = {
        [](ProfileRecord& r) { r.ssid = "evil\r\n[Current Setting]"; },
        [](ProfileRecord& r) { r.name = "two\nlines"; },
        [](ProfileRecord& r) { r.ssid = std::string("nul\0inside", 10); },
        [](ProfileRecord& r) { r.wpaPassphrase = "p\xe4ssphrase"; },
        [](ProfileRecord& r) { r.wepPassphrase = "tab\there"; },
        [](ProfileRecord& r) { r.wepKeys128[2] = "\x01"; },
    };
    for (size_t i = 0; i < spoil.size(); ++i) {
        ProfileRecord r = Custom();
        spoil[i](r);
        // Section 0 exists from the first start on, so a write that stopped halfway would change
        // its text and show in the comparison after the loop.
        EXPECT_FALSE(store.WriteProfile(0, r)) << "case " << i;
    }
    EXPECT_EQ(test::ReadFile("OEM.tmp"), before);
}

TEST_F(ProfileStore, TextsLongerThanTheirFieldAreCut) {
    ProfileRecord r = Custom();
    r.name = std::string(40, 'n');
    r.wpaPassphrase = std::string(70, 'w');
    r.wepPassphrase = std::string(150, 'p');
    r.wepKeys64[1] = "0123456789ABC";
    ASSERT_TRUE(store.WriteProfile(2, r));
    // Written past the store, so the 60 characters do reach the file and the cut to 35 must happen
    // when the profile is read.
    settings::Write("Profile-2", "SSID", std::string(60, 's'));
    ProfileRecord read;
    store.ReadProfile(2, read);
    EXPECT_EQ(read.name, std::string(35, 'n'));
    EXPECT_EQ(read.ssid, std::string(35, 's'));
    EXPECT_EQ(read.wpaPassphrase, std::string(63, 'w'));
    EXPECT_EQ(read.wepPassphrase, std::string(128, 'p')) << "the whole field reads back";
    EXPECT_EQ(read.wepKeys64[1], "0123456789");
}

TEST_F(ProfileStore, SavingANewNameAddsAProfileAndAKnownNameOverwritesIt) {
    ProfileRecord r = Custom();
    EXPECT_EQ(store.SaveProfile("Home", r), 2);
    // SaveProfile also puts the name into the caller's record, which is why r must not be const.
    EXPECT_EQ(r.name, "Home");
    EXPECT_EQ(store.SaveProfile("Default", r), 3) << "profile 1 is never found by name";
    EXPECT_EQ(store.SaveProfile("home", r), 4) << "names differ in letter case";
    r.channel = 3;
    EXPECT_EQ(store.SaveProfile("Home", r), 2);

    CProfileStore::NameList names;
    EXPECT_EQ(store.ListProfiles(names), 4);
    // NameList has a fixed size; only as many entries from its start as ListProfiles returned
    // belong to the list. Four names after five saves show that the second "Home" went into
    // section 2.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Default", "Home", "Default", "home"}));
    ProfileRecord read;
    store.ReadProfile(2, read);
    EXPECT_EQ(read.channel, 3);
}

TEST_F(ProfileStore, SavingBeyondAHundredProfilesIsRefused) {
    // Raises only the count, without creating sections 2 to 100. The limit depends on the stored
    // count, and the listing still returns 100.
    store.WriteProfileCount(CProfileStore::kMaxProfiles);
    ProfileRecord r = Custom();
    EXPECT_EQ(store.SaveProfile("One too many", r), -1);
    CProfileStore::NameList names;
    EXPECT_EQ(store.ListProfiles(names), CProfileStore::kMaxProfiles);
    EXPECT_EQ(Stored(101, "Profile Name"), "(missing)");
}

// How a failed save reaches the program: kept for the caller, which goes on or not, and told
// for the user once the turn on the file is over, so that no message keeps other writers
// waiting.
class SaveFailures : public ProfileStore {
protected:
    // What the handler saw when it was called. The lock has to be probed at that moment, since
    // after SaveProfile returns it would say nothing about the order of unlocking and telling.
    struct Told {
        settings::SaveFailure failure;
        bool lockFree;
    };

    SaveFailures() {
        settings::SetSaveFailureHandler([this](settings::SaveFailure failure) {
            told.push_back({failure, LockIsFree()});
        });
    }
    // The handler captures this fixture by pointer, so it must be taken out before the object is
    // gone.
    ~SaveFailures() override { settings::SetSaveFailureHandler(nullptr); }

    // Whether another program would get the lock now.
    static bool LockIsFree() {
        // Opening the lock file anew matters: flock locks belong to the open file description, so
        // this descriptor conflicts with a lock held through another one even inside the same
        // process.
        const int fd = ::open((g_settingsPath + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
        // A lock file that cannot be opened counts as free. LOCK_NB makes the probe return at once
        // instead of waiting for the holder.
        const bool free = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing the descriptor also gives up the lock the probe may just have taken.
        if (fd >= 0)
            ::close(fd);
        return free;
    }

    std::vector<Told> told;
    // How long is not what these show; a short wait keeps them quick.
    const platform::ProfileLockWait brief{std::chrono::milliseconds(100)};
};

TEST_F(SaveFailures, EachIsKeptForTheCallerAndToldOnceTheTurnIsOver) {
    using settings::SaveFailure;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string ssid;
        SaveFailure kept;
        std::optional<Told> told;
    };
    // Declared outside the table so that the lock taken by the last row's arrange step is still
    // held while that row saves. That is why its lockFree is false: the other holder keeps the
    // lock, not this save.
    std::unique_ptr<test::LockHolder> other;
    const Case cases[] = {
        {"saved", [] {}, "corp-net", SaveFailure::kNone, std::nullopt},
        {"a value the file cannot hold", [] {}, "two\nlines", SaveFailure::kNone, std::nullopt},
        {"a file that cannot be written", [] { std::filesystem::create_directory(g_settingsPath); },
         "corp-net", SaveFailure::kUnwritable, Told{SaveFailure::kUnwritable, true}},
        {"the file in another program's turn",
         [&] { other = std::make_unique<test::LockHolder>(g_settingsPath); }, "corp-net",
         SaveFailure::kInUse, Told{SaveFailure::kInUse, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(c.name);
        // Gives the row a directory of its own, so that neither the directory standing in the
        // file's place nor a saved profile carries over into the next row.
        g_settingsPath = std::string(c.name) + "/OEM.tmp";
        c.arrange();
        told.clear();
        ProfileRecord r = Custom();
        r.ssid = c.ssid;
        const bool saved = store.SaveProfile("Cafe", r) > 0;
        // kNone alone does not mean success: the row with the line break is refused before any
        // write and keeps no failure either. A caller has to look at the result of SaveProfile
        // first.
        EXPECT_EQ(saved, c.kept == SaveFailure::kNone && c.ssid == "corp-net");
        EXPECT_EQ(settings::LastSaveFailure(), c.kept);
        // Stops the test here on a wrong number of messages, before told[0] could reach into an
        // empty vector.
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(told[0].failure, c.told->failure);
            EXPECT_EQ(told[0].lockFree, c.told->lockFree);
        }
    }
    // Refused before any write: what the last save kept no longer holds, and the caller must
    // not take it for this one.
    EXPECT_FALSE(store.DeleteProfile(2));
    EXPECT_EQ(settings::LastSaveFailure(), settings::SaveFailure::kNone);
}

class ProfileDeletion : public ProfileStore {
protected:
    ProfileDeletion() {
        ProfileRecord r = Custom();
        for (int k = 2; k <= 4; ++k) {
            // The channel equals the profile's number at the time of saving, so a profile can
            // still be recognised after it has moved.
            r.channel = k;
            store.SaveProfile("Profile number " + std::to_string(k), r);
        }
    }
    std::vector<std::string> Names() {
        CProfileStore::NameList names;
        int count = store.ListProfiles(names);
        return {names.begin(), names.begin() + count};
    }
};

TEST_F(ProfileDeletion, LaterProfilesMoveDownWithTheirNamesAndSettings) {
    ASSERT_TRUE(store.DeleteProfile(2));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Default", "Profile number 3", "Profile number 4"}));
    ProfileRecord r;
    store.ReadProfile(3, r);
    // Deleting 2 moves 3 to 2 and 4 to 3, so section 3 now holds the profile saved with channel 4.
    EXPECT_EQ(r.channel, 4);
    EXPECT_EQ(Stored(4, "Profile Name"), "Profile number 4") << "the old last section stays";
}

TEST_F(ProfileDeletion, DeletingTheLastOnlyLowersTheCount) {
    const std::string before = Stored(4, "Profile Name");
    ASSERT_TRUE(store.DeleteProfile(4));
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(Stored(4, "Profile Name"), before);
}

TEST_F(ProfileDeletion, TheCurrentNumberKeepsNamingTheSameProfile) {
    struct Case {
        int current, deleted, after;
    };
    // Deleting the current profile falls back to 1. A current number below the deleted one stays,
    // 0 included, and one above it drops by one, as 4 becomes 3 when 2 goes.
    for (const Case& c : {Case{3, 3, 1}, Case{2, 3, 2}, Case{0, 2, 0}, Case{4, 2, 3}}) {
        // The preceding deletion lowered the count to 3. Section 4 was left in the file, so
        // raising the count again is enough to have four profiles.
        store.WriteProfileCount(4);
        store.WriteCurrentProfile(c.current);
        ASSERT_TRUE(store.DeleteProfile(c.deleted));
        EXPECT_EQ(store.ReadCurrentProfile(), c.after)
            << c.current << " after deleting " << c.deleted;
    }
}

// Another program's file: profile 4 holds a secret this program would refuse to write, and
// profile 5 was written by hand with a name in quotes and nothing else.
TEST_F(ProfileDeletion, LaterProfilesMoveAsTheyAreStored) {
    const std::string foreignSecret = "\xC3\xA9t\xC3\xA9 \x01secret";
    ASSERT_TRUE(settings::Write("Profile-4", "WPA PSK", foreignSecret));
    // Only one pair of quotes is stripped on reading, so this doubled pair reads as the name with
    // a single pair around it.
    ASSERT_TRUE(settings::Write("Profile-5", "Profile Name", "\"\"Hand made\"\""));
    ASSERT_TRUE(store.WriteProfileCount(5));
    ProfileRecord fourBefore, fiveBefore;
    store.ReadProfile(4, fourBefore);
    store.ReadProfile(5, fiveBefore);
    // Moving this profile by reading a record and passing it to WriteProfile would be refused, so
    // the deletion has to carry over the stored texts themselves.
    ASSERT_FALSE(CProfileStore::CanStore(fourBefore)) << "the case this is about";
    ASSERT_EQ(fiveBefore.name, "\"Hand made\"");

    ASSERT_TRUE(store.DeleteProfile(2));
    EXPECT_EQ(Stored(3, "WPA PSK"), foreignSecret);
    ProfileRecord three, four;
    store.ReadProfile(3, three);
    store.ReadProfile(4, four);
    EXPECT_EQ(three, fourBefore);
    // The move must also clear what the target section held before. Profile 5 has no channel entry
    // and reads as 7; a leftover from the old profile 4 would make it read as 4.
    EXPECT_EQ(four, fiveBefore) << "entries missing before read as the same defaults";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "Profile number 3", "Profile number 4",
                                                 "\"Hand made\""}));
}

TEST_F(ProfileDeletion, OnlyUserProfilesCanBeDeleted) {
    EXPECT_FALSE(store.DeleteProfile(1));
    EXPECT_FALSE(store.DeleteProfile(0));
    // The count is 4, so 5 is the first number past the end.
    EXPECT_FALSE(store.DeleteProfile(5));
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(ProfileStore, CountAndCurrentProfileOutOfRangeFallBackSafely) {
    struct Case {
        const char* count;
        const char* current;
        int listed, readCurrent;
    };
    // The count is brought into 1 to 100, so 0 and -5 list one profile and 12345 lists a hundred.
    // The current number may be 0 up to that count; outside it, as with 4 of 3, or when it is not
    // a number, it reads as 1.
    for (const Case& c :
         {Case{"abc", "xyz", 1, 1}, Case{"  0", "  0", 1, 0}, Case{" -5", " -1", 1, 1},
          Case{"150", " 99", 100, 99}, Case{"  3", "  4", 3, 1}, Case{"  3", "  3", 3, 3},
          Case{"12345", "", 100, 1}}) {
        settings::Write(settings::kCurrentSetting, "Profile Number", c.count);
        settings::Write(settings::kCurrentSetting, "Current Profile", c.current);
        CProfileStore::NameList names;
        EXPECT_EQ(store.ListProfiles(names), c.listed) << c.count;
        EXPECT_EQ(store.ReadCurrentProfile(), c.readCurrent) << c.current << " of " << c.count;
    }
}

TEST_F(ProfileStore, SameSettingsComparesTheConfigurationNotTheName) {
    const ProfileRecord base = Custom();
    std::vector<std::function<void(ProfileRecord&)>> same = {
        [](ProfileRecord& r) { r.name = "Other"; },
        [](ProfileRecord& r) { r.wepKeys256[0] = "ff"; },
        [](ProfileRecord& r) { r.ieeeModeAdHoc = 1; },
        [](ProfileRecord& r) { r.ieeeModeInfrastructure = 1; },
    };
    // Fields count even when the rest of the record does not use them: base has WEP with 128-bit
    // keys, yet a changed 64-bit key or an emptied WPA passphrase makes a difference. Text is
    // compared in exact letter case, as the SSID shows.
    std::vector<std::function<void(ProfileRecord&)>> different = {
        [](ProfileRecord& r) { r.networkMode = kInfrastructure; },
        [](ProfileRecord& r) { r.encryptionMode = kAes; },
        [](ProfileRecord& r) { r.keyLength = 64; },
        [](ProfileRecord& r) { r.defaultKey = 1; },
        [](ProfileRecord& r) { r.authenticationMode = kWpaPsk; },
        [](ProfileRecord& r) { r.preamble = kPreambleShort; },
        [](ProfileRecord& r) { r.fragmentationThreshold++; },
        [](ProfileRecord& r) { r.rtsThreshold++; },
        [](ProfileRecord& r) { r.powerSaveMode = kCam; },
        [](ProfileRecord& r) { r.transmitPower = kTxPowerAuto; },
        [](ProfileRecord& r) { r.passphraseFlag = 0; },
        [](ProfileRecord& r) { r.autoRate = 1; },
        [](ProfileRecord& r) { r.fixedRateIndex = kRate1M; },
        [](ProfileRecord& r) { r.channel = 1; },
        [](ProfileRecord& r) { r.ssid = "CORP-NET"; },
        [](ProfileRecord& r) { r.wepKeys64[3] = "2222222223"; },
        [](ProfileRecord& r) { r.wepKeys128[1][0] = 'b'; },
        [](ProfileRecord& r) { r.wepPassphrase += "!"; },
        [](ProfileRecord& r) { r.wpaPassphrase.clear(); },
    };
    for (size_t i = 0; i < same.size(); ++i) {
        // Starts from a fresh copy, so exactly one change separates the two records and the index
        // in the message identifies it.
        ProfileRecord r = base;
        same[i](r);
        EXPECT_TRUE(CProfileStore::SameSettings(base, r)) << "same case " << i;
    }
    for (size_t i = 0; i < different.size(); ++i) {
        ProfileRecord r = base;
        different[i](r);
        EXPECT_FALSE(CProfileStore::SameSettings(base, r)) << "different case " << i;
    }
}

}  // namespace
