/*
 * Drives the Configuration page with simulated clicks, keys, pastes and drops, and compares three
 * things: the controls, the working record g_workingSettings, and what Apply saves or sends to the
 * adapter. A typical test stores a record through Start, shows the page, acts on it and then
 * applies. Tables supply the rows for the parameterised tests, and two groups check plain
 * functions without a window. A test that calls Start more than once must first destroy the dialog
 * and clear g_adapterReady.
 */
#include "pages/configuration_tab.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstring>

#include "page_fixture.h"
#include "pages/site_survey_tab.h"
#include "platform/testing_qt.h"

namespace {

using namespace platform::testing;
using namespace res::config_tab;
using test::PageTest;

// The four keys of each length for passphrases typed below, computed apart from the program.
struct KeyVector {
    const char* passphrase;
    std::array<const char*, 4> keys64;
    // One string is enough, since the four 128-bit keys made from a passphrase are equal.
    const char* key128;
};
// The order matters: each passphrase begins with the one before it, and the key test types only
// the characters that are added.
constexpr KeyVector kKeyVectors[] = {
    {"c", {"69C35F416E", "9F52152901", "AACDFBDF59", "28F60EAEC6"}, "BCD5708ED79B18F0F0AAA27FD0"},
    {"co", {"E4DF671430", "A36192AF7D", "15FB2F1161", "3D32E5862A"}, "A45E1D3DA7D8E92903D370BBF4"},
    {"corvane",
     {"2C57451BEA", "FCF46F03AA", "40D0579026", "93EE680DD4"},
     "D9F715231C0BAC22CB24202BA0"},
};

const std::string kStoredWpa = "stored-wpa-passphrase";
const std::string kStoredPhrase = "stored phrase";

enum class State { Off, Manual, Passphrase, Tkip, Aes };

// Puts a record into one of the five states. The WEP keys are left alone, so they stay as Start
// provides them, and both passphrases are filled in every state, so a later test can tell cleared
// from kept.
void Store(ProfileRecord& r, State state, int keyLength = 64) {
    r.encryptionMode = state == State::Off    ? kEncryptionOff
                       : state == State::Tkip ? kTkip
                       : state == State::Aes  ? kAes
                                              : kWep;
    r.passphraseFlag = state == State::Passphrase ? 1 : 0;
    r.keyLength = keyLength;
    r.wepPassphrase = kStoredPhrase;
    r.wpaPassphrase = kStoredWpa;
    // Relies on kAes being numerically no lower than kTkip, so that both WPA modes get kWpaPsk.
    r.authenticationMode = r.encryptionMode >= kTkip ? kWpaPsk : kAuthAuto;
}

// ---- the state table -----------------------------------------------------------------------

struct StateRow {
    const char* name;
    State state;
    // 1005 and 1012, the three radio buttons, 1014, 1084, 1085, then 1086 to 1088.
    bool keyLength, radios, passphrase, keyIndex, key, wpa;
    int checkedRadio;  // 0 when none is checked
};

// A stored AES record looks the same as a TKIP one: the WPA radio button is checked and only the
// WPA fields are open.
const StateRow kStates[] = {
    {"Off", State::Off, false, false, false, false, false, false, 0},
    {"WepManualEntry", State::Manual, true, true, false, true, true, false, IDC_MANUAL_ENTRY},
    {"WepFromPassphrase", State::Passphrase, true, true, true, true, true, false,
     IDC_CREATE_WITH_PASSPHRASE},
    {"WpaPsk", State::Tkip, false, true, false, false, false, true, IDC_WPA_PSK},
    {"WpaPskStoredAes", State::Aes, false, true, false, false, false, true, IDC_WPA_PSK},
};

class StateTable : public PageTest, public ::testing::WithParamInterface<StateRow> {};

TEST_P(StateTable, EnablesTheControlsOfItsRow) {
    const StateRow& row = GetParam();
    Start([&](ProfileRecord& r) { Store(r, row.state); });
    ShowConfiguration();
    // The rows with a plain true hold in every state, so no security setting may lock the network
    // controls or the encryption box itself.
    const std::pair<int, bool> expected[] = {
        {IDC_KEY_LENGTH_LABEL, row.keyLength},
        {IDC_KEY_LENGTH, row.keyLength},
        {IDC_CREATE_WITH_PASSPHRASE, row.radios},
        {IDC_MANUAL_ENTRY, row.radios},
        {IDC_WPA_PSK, row.radios},
        {IDC_PASSPHRASE, row.passphrase},
        {IDC_KEY_INDEX, row.keyIndex},
        {IDC_KEY, row.key},
        {IDC_WPA_PASSPHRASE, row.wpa},
        {IDC_WPA_PASSPHRASE_LABEL, row.wpa},
        {IDC_WPA_LENGTH_HINT, row.wpa},
        {IDC_NETWORK_MODE, true},
        {IDC_SSID, true},
        {IDC_ENABLE_ENCRYPTION, true},
        {IDC_ADVANCED_SETTINGS, true},
        {IDC_NETWORK_GROUP, true},
        {IDC_SECURITY_GROUP, true},
    };
    for (auto [id, enabled] : expected)
        EXPECT_EQ(bool(Control(id).IsWindowEnabled()), enabled) << "control " << id;
    EXPECT_EQ(Checked(IDC_ENABLE_ENCRYPTION), row.state != State::Off);
    // With checkedRadio 0 no control number matches, so all three buttons are expected to be
    // unchecked.
    for (int radio : {IDC_CREATE_WITH_PASSPHRASE, IDC_MANUAL_ENTRY, IDC_WPA_PSK})
        EXPECT_EQ(Checked(radio), radio == row.checkedRadio) << "radio " << radio;
    EXPECT_FALSE(ApplyEnabled()) << "showing the page changes nothing";
    EXPECT_EQ(Stored(1), g_workingSettings) << "nor does it change the configuration";
}

INSTANTIATE_TEST_SUITE_P(ConfigurationPage, StateTable, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigurationTables, ChannelListsOfEveryDomainCode) {
    struct Case {
        int code, first, last;
    };
    // First and last are inclusive: code 3 is 10 to 11, two channels, and code 5 is channel 14
    // alone. Codes 8 and -1 get the same 1 to 11 as code 0.
    for (const Case& c :
         {Case{0, 1, 11}, Case{1, 1, 11}, Case{2, 1, 13}, Case{3, 10, 11}, Case{4, 10, 13},
          Case{5, 14, 14}, Case{6, 1, 14}, Case{7, 3, 9}, Case{8, 1, 11}, Case{-1, 1, 11}}) {
        const configuration::ChannelRange range = configuration::ChannelsOf(c.code);
        EXPECT_EQ(range.first, c.first) << "code " << c.code;
        EXPECT_EQ(range.last, c.last) << "code " << c.code;
    }
}

// ---- transitions and their clearing --------------------------------------------------------

enum class Clearing { None, Wep, Full };

// One user action: the state it starts from, the working record expected after it, and what the
// user still has to fill in before the result can be saved.
struct TransitionRow {
    const char* name;
    State from;
    int fromKeyLength;
    std::function<void(CWnd& page)> act;
    int mode, passphraseFlag, keyLength, defaultKey;
    // Wep empties the WEP passphrase and the keys of both lengths. Full empties the WPA passphrase
    // as well.
    Clearing clearing;
    // Taken straight after the action, before the completion is typed.
    bool enablesApply;
    int completeIn;  // the emptied field the user fills in before Apply; 0 none
    const char* completion;
};

// The number is captured by value because the returned action sits in a static table and runs long
// after this call has ended.
auto ClickOn(int id) {
    return [id](CWnd& page) { Click(page, id); };
}
// Entry 0 of the list is 64 bits and entry 1 is 128 bits.
auto ChooseKeyLength(int entry) {
    return [entry](CWnd& page) { ChooseComboEntry(page, IDC_KEY_LENGTH, entry); };
}

// Choosing the setting that is already active clears nothing and leaves Apply disabled. A stored
// AES record is the special case: going to manual entry keeps its secrets, while the same click
// from TKIP clears them. Rows that start at 128 bits and change the mode show that the length
// falls back to 64.
const TransitionRow kTransitions[] = {
    {"CheckEncryption", State::Off, 128, ClickOn(IDC_ENABLE_ENCRYPTION), kWep, 0, 64, 1,
     Clearing::Wep, true, IDC_KEY, "0123456789"},
    {"UncheckEncryption", State::Manual, 128, ClickOn(IDC_ENABLE_ENCRYPTION), kEncryptionOff, 0, 64,
     1, Clearing::Wep, true, 0, nullptr},
    {"PassphraseFromManual", State::Manual, 64, ClickOn(IDC_CREATE_WITH_PASSPHRASE), kWep, 1, 64, 1,
     Clearing::Full, true, IDC_PASSPHRASE, "corvane"},
    {"PassphraseFromWpa", State::Tkip, 64, ClickOn(IDC_CREATE_WITH_PASSPHRASE), kWep, 1, 64, 1,
     Clearing::Full, true, IDC_PASSPHRASE, "corvane"},
    {"PassphraseAgain", State::Passphrase, 64, ClickOn(IDC_CREATE_WITH_PASSPHRASE), kWep, 1, 64, 1,
     Clearing::None, false, 0, nullptr},
    {"ManualFromPassphrase", State::Passphrase, 64, ClickOn(IDC_MANUAL_ENTRY), kWep, 0, 64, 1,
     Clearing::Full, true, IDC_KEY, "abcdef0123"},
    {"ManualFromTkip", State::Tkip, 64, ClickOn(IDC_MANUAL_ENTRY), kWep, 0, 64, 1, Clearing::Full,
     true, IDC_KEY, "abcdef0123"},
    {"ManualFromStoredAes", State::Aes, 64, ClickOn(IDC_MANUAL_ENTRY), kWep, 0, 64, 1,
     Clearing::None, false, 0, nullptr},
    {"ManualAgain", State::Manual, 64, ClickOn(IDC_MANUAL_ENTRY), kWep, 0, 64, 1, Clearing::None,
     false, 0, nullptr},
    {"WpaFromManual", State::Manual, 128, ClickOn(IDC_WPA_PSK), kTkip, 0, 64, 1, Clearing::Full,
     false, IDC_WPA_PASSPHRASE, "typed passphrase"},
    {"WpaFromStoredAes", State::Aes, 64, ClickOn(IDC_WPA_PSK), kTkip, 0, 64, 1, Clearing::Full,
     false, IDC_WPA_PASSPHRASE, "typed passphrase"},
    {"WpaAgain", State::Tkip, 64, ClickOn(IDC_WPA_PSK), kTkip, 0, 64, 1, Clearing::None, false, 0,
     nullptr},
    {"KeyLength128", State::Manual, 64, ChooseKeyLength(1), kWep, 0, 128, 1, Clearing::Wep, true,
     IDC_KEY, "0123456789abcdef0123456789"},
    {"KeyLength64", State::Passphrase, 128, ChooseKeyLength(0), kWep, 1, 64, 1, Clearing::Wep, true,
     IDC_PASSPHRASE, "co"},
};

// The file keeps keys right-aligned in their field, so an empty key reads back as blanks.
std::array<std::string, 4> Unpadded(std::array<std::string, 4> keys) {
    // Drops the leading blanks, so "   AB" becomes "AB". For a string of blanks only,
    // find_first_not_of gives npos, and the full size is erased instead, which leaves it empty.
    for (std::string& key : keys)
        key.erase(0, key.find_first_not_of(' ') == std::string::npos ? key.size()
                                                                     : key.find_first_not_of(' '));
    return keys;
}

class Transitions : public PageTest, public ::testing::WithParamInterface<TransitionRow> {};

TEST_P(Transitions, ClearWhatTheyShouldAndSaveWhatIsShown) {
    const TransitionRow& row = GetParam();
    Start([&](ProfileRecord& r) { Store(r, row.from, row.fromKeyLength); });
    ShowConfiguration();
    // A copy, because the action changes g_workingSettings and the rows without clearing compare
    // against the old values.
    const ProfileRecord before = g_workingSettings;
    row.act(Page());

    const ProfileRecord& w = g_workingSettings;
    EXPECT_EQ(w.encryptionMode, row.mode);
    EXPECT_EQ(w.passphraseFlag, row.passphraseFlag);
    EXPECT_EQ(w.keyLength, row.keyLength);
    EXPECT_EQ(w.defaultKey, row.defaultKey);
    EXPECT_EQ(ApplyEnabled(), row.enablesApply);
    if (row.clearing == Clearing::None) {
        EXPECT_EQ(w.wepPassphrase, before.wepPassphrase);
        EXPECT_EQ(w.wepKeys64, before.wepKeys64);
        EXPECT_EQ(w.wepKeys128, before.wepKeys128);
    } else {
        EXPECT_EQ(w.wepPassphrase, "");
        EXPECT_EQ(w.wepKeys64, (std::array<std::string, 4>{}));
        EXPECT_EQ(w.wepKeys128, (std::array<std::string, 4>{}));
        // With the keys gone there is nothing left to hide, so the key that is typed next appears
        // in plain text.
        EXPECT_EQ(g_maskWepKey, 0);
    }
    // The WPA passphrase has its own rule: clearing the WEP values alone must leave it as it was
    // stored.
    EXPECT_EQ(w.wpaPassphrase, row.clearing == Clearing::Full ? "" : kStoredWpa);

    if (row.completeIn != 0) {
        EXPECT_EQ(Edit(row.completeIn).GetWindowText(), "") << "the field was emptied";
        // The emptied field gets a complete value here, since Apply refuses an incomplete default
        // key or a WPA passphrase that is too short.
        TypeText(Page(), row.completeIn, row.completion);
    }
    // Asked again after the typing, which can enable Apply where the action did not. Rows that
    // changed nothing end here.
    if (!ApplyEnabled())
        return;
    // Copied before Apply, so the saved profile is compared with what the page held at that
    // moment.
    const ProfileRecord shown = g_workingSettings;
    Apply();
    // The message after the macro is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    const ProfileRecord saved = Stored(0);
    EXPECT_EQ(saved.encryptionMode, shown.encryptionMode);
    EXPECT_EQ(saved.passphraseFlag, shown.passphraseFlag);
    EXPECT_EQ(saved.keyLength, shown.keyLength);
    EXPECT_EQ(saved.wepPassphrase, shown.wepPassphrase);
    EXPECT_EQ(Unpadded(saved.wepKeys64), shown.wepKeys64);
    EXPECT_EQ(Unpadded(saved.wepKeys128), shown.wepKeys128);
    EXPECT_EQ(saved.wpaPassphrase, shown.wpaPassphrase);
    if (row.completeIn == IDC_KEY) {
        // Index 0 is right because these rows all end with default key 1. A key of full length has
        // no padding, so it is compared as read.
        EXPECT_EQ((row.keyLength == 64 ? saved.wepKeys64 : saved.wepKeys128)[0], row.completion);
    } else if (row.completeIn == IDC_WPA_PASSPHRASE) {
        EXPECT_EQ(saved.wpaPassphrase, row.completion);
    } else if (row.completeIn == IDC_PASSPHRASE) {
        EXPECT_EQ(saved.wepPassphrase, row.completion);
    }
}

INSTANTIATE_TEST_SUITE_P(ConfigurationPage, Transitions, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys made while the passphrase is typed ---------------------------------------------

class KeyGeneration : public PageTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeyGeneration, EveryCharacterMakesTheFourKeysAndShowsTheChosenOne) {
    const int keyLength = GetParam();
    Start([&](ProfileRecord& r) { Store(r, State::Manual, keyLength); });
    ShowConfiguration();
    // Leaving manual entry for the passphrase clears the stored values, so the passphrase field is
    // empty when the loop begins.
    Click(Page(), IDC_CREATE_WITH_PASSPHRASE);
    ChooseComboEntry(Page(), IDC_KEY_INDEX, 2);  // key 3
    ASSERT_EQ(g_workingSettings.defaultKey, 3);

    for (const KeyVector& v : kKeyVectors) {
        SCOPED_TRACE(v.passphrase);
        const std::string typed = Edit(IDC_PASSPHRASE).GetWindowText();
        // Types only what is missing: with "c" in the field, "co" adds "o" and "corvane" then adds
        // "rvane". This checks that the keys are remade as the text grows.
        TypeText(Page(), IDC_PASSPHRASE, std::string(v.passphrase).substr(typed.size()));
        const ProfileRecord& w = g_workingSettings;
        EXPECT_EQ(w.wepPassphrase, v.passphrase);
        if (keyLength == 64) {
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(w.wepKeys64[k], v.keys64[k]) << "key " << k + 1;
            // The page shows the chosen key, number 3, which is index 2. For 64 bits the four keys
            // differ, so showing another one would fail.
            EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), v.keys64[2]);
        } else {
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(w.wepKeys128[k], v.key128) << "key " << k + 1;
            EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), v.key128);
        }
        EXPECT_EQ(Edit(IDC_KEY).GetPasswordChar(), 0);
    }
    EXPECT_TRUE(ApplyEnabled());

    // Seven is the length of "corvane", the last passphrase typed, so the field ends up empty.
    for (int i = 0; i < 7; ++i)
        PressKey(Page(), IDC_PASSPHRASE, VK_BACK);
    EXPECT_EQ(Edit(IDC_PASSPHRASE).GetWindowText(), "");
    const auto& keys = keyLength == 64 ? g_workingSettings.wepKeys64 : g_workingSettings.wepKeys128;
    EXPECT_EQ(keys, (std::array<std::string, 4>{})) << "an empty passphrase empties the keys";
}

INSTANTIATE_TEST_SUITE_P(ConfigurationPage, KeyGeneration, ::testing::Values(64, 128),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

// ---- masking as the user sees it ---------------------------------------------------------

using Masking = PageTest;

TEST_F(Masking, StoredSecretsShowAsAsterisks) {
    Start([](ProfileRecord& r) { Store(r, State::Manual); });
    ShowConfiguration();
    for (int id : {IDC_PASSPHRASE, IDC_KEY, IDC_WPA_PASSPHRASE})
        EXPECT_EQ(Edit(id).GetPasswordChar(), '*') << id;
    // Masking only changes how the field is drawn. Its text remains the real key, which is why
    // reading it back gives the digits.
    EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), "A7E3C5B9D2");
}

// A masked value cannot be corrected by sight, so one Backspace removes it whole instead of its
// last character, and what follows is typed in the clear.
TEST_F(Masking, BackspaceInAMaskedFieldErasesTheWholeValueAndUnmasks) {
    struct Case {
        State state;
        int field;
    };
    for (const Case& c : {Case{State::Manual, IDC_KEY}, Case{State::Tkip, IDC_WPA_PASSPHRASE},
                          Case{State::Passphrase, IDC_PASSPHRASE}}) {
        SCOPED_TRACE(c.field);
        Start([&](ProfileRecord& r) { Store(r, c.state); });
        ShowConfiguration();
        ASSERT_EQ(Edit(c.field).GetPasswordChar(), '*');
        // The caret goes to the end first, where Backspace would remove just one character in an
        // ordinary field.
        PressKey(Page(), c.field, VK_END);
        PressKey(Page(), c.field, VK_BACK);
        EXPECT_EQ(Edit(c.field).GetWindowText(), "");
        EXPECT_EQ(Edit(c.field).GetPasswordChar(), 0);
        const ProfileRecord& w = g_workingSettings;
        if (c.field == IDC_KEY) {
            EXPECT_EQ(w.wepKeys64[0], "");
            EXPECT_EQ(w.wepKeys64[1], "B8F4D6C0E3") << "only the default key goes";
        } else if (c.field == IDC_WPA_PASSPHRASE) {
            EXPECT_EQ(w.wpaPassphrase, "");
        } else {
            EXPECT_EQ(w.wepPassphrase, "");
            EXPECT_EQ(w.wepKeys64, (std::array<std::string, 4>{}));
            // The keys came with the passphrase and went with it, so the empty key field is no
            // longer masked either.
            EXPECT_EQ(Edit(IDC_KEY).GetPasswordChar(), 0);
        }
        EXPECT_TRUE(ApplyEnabled());
        // The next case calls Start again and needs the dialog and the ready state of this one out
        // of the way.
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }
}

TEST_F(Masking, TypingOverTheSelectedMaskedValueShowsPlainText) {
    Start([](ProfileRecord& r) { Store(r, State::Manual); });
    ShowConfiguration();
    SelectAllText(Page(), IDC_KEY);
    // Typing over a selection replaces the text in one change. The new value must be just "b", in
    // the clear, with nothing left of the old key.
    TypeText(Page(), IDC_KEY, "b");
    EXPECT_EQ(Edit(IDC_KEY).GetPasswordChar(), 0);
    EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), "b");
    EXPECT_EQ(g_workingSettings.wepKeys64[0], "b");

    Click(Page(), IDC_WPA_PSK);
    TypeText(Page(), IDC_WPA_PASSPHRASE, "first one");
    // Applying and showing the page again brings the mask back, so the WPA field can be tried in
    // the same way as the key field.
    Apply();
    ShowConfiguration();
    ASSERT_EQ(Edit(IDC_WPA_PASSPHRASE).GetPasswordChar(), '*');
    SelectAllText(Page(), IDC_WPA_PASSPHRASE);
    TypeText(Page(), IDC_WPA_PASSPHRASE, "x");
    EXPECT_EQ(Edit(IDC_WPA_PASSPHRASE).GetPasswordChar(), 0);
    EXPECT_EQ(g_workingSettings.wpaPassphrase, "x");
}

TEST_F(Masking, AnotherDefaultKeyMasksAgainUnlessItIsEmpty) {
    Start([](ProfileRecord& r) { Store(r, State::Manual); });
    ShowConfiguration();
    // Key 3 is emptied directly in the record, so that choosing it later meets an empty key.
    g_workingSettings.wepKeys64[2].clear();  // as after connecting to a network from the survey
    PressKey(Page(), IDC_KEY, VK_END);
    PressKey(Page(), IDC_KEY, VK_BACK);
    // The key needs its full ten digits, because an incomplete one would block the change of index
    // below.
    TypeText(Page(), IDC_KEY, "0123456789");
    ASSERT_EQ(Edit(IDC_KEY).GetPasswordChar(), 0);

    ChooseComboEntry(Page(), IDC_KEY_INDEX, 1);
    EXPECT_EQ(g_workingSettings.defaultKey, 2);
    EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), "B8F4D6C0E3");
    // Key 2 was stored and not typed here, so it is masked even though the field was showing plain
    // text a moment ago.
    EXPECT_EQ(Edit(IDC_KEY).GetPasswordChar(), '*');
    EXPECT_EQ(Edit(IDC_WPA_PASSPHRASE).GetPasswordChar(), '*');

    ChooseComboEntry(Page(), IDC_KEY_INDEX, 2);
    EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), "");
    // An empty key stays unmasked, so that the user can read a new one while typing it.
    EXPECT_EQ(Edit(IDC_KEY).GetPasswordChar(), 0);
    // The key typed before the two changes of index is still kept under number 1.
    EXPECT_EQ(g_workingSettings.wepKeys64[0], "0123456789");
}

// ---- the checks on Apply -----------------------------------------------------------------

struct ApplyCase {
    const char* name;
    int field;  // what the user fills in after choosing the security setting
    int length;
    const char* message;  // nullptr: applied
};

// The lengths sit at the limits: 7 and 8 for the shortest WPA passphrase, 63 for a long one, and
// 25 and 26 for a 128-bit key.
const ApplyCase kApplyCases[] = {
    {"Wpa7", IDC_WPA_PASSPHRASE, 7, "Please input more than 8 characters!"},
    {"Wpa8", IDC_WPA_PASSPHRASE, 8, nullptr},
    {"Wpa63", IDC_WPA_PASSPHRASE, 63, nullptr},
    {"Key128With25Digits", IDC_KEY, 25, "Please input WEP keys."},
    {"Key128With26Digits", IDC_KEY, 26, nullptr},
};

class ApplyChecks : public PageTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyChecks, RefuseWithTheirMessageOrApply) {
    const ApplyCase& c = GetParam();
    Start([](ProfileRecord& r) { Store(r, State::Off); });
    ShowConfiguration();
    Click(Page(), IDC_ENABLE_ENCRYPTION);
    if (c.field == IDC_WPA_PASSPHRASE)
        Click(Page(), IDC_WPA_PSK);
    else
        ChooseComboEntry(Page(), IDC_KEY_LENGTH, 1);
    std::string text;
    // The sixteen digits repeat, so a length of 26 gives 0123456789abcdef0123456789. The text is
    // hexadecimal and therefore passes the key field's filter too.
    for (int i = 0; i < c.length; ++i)
        text += "0123456789abcdef"[i % 16];
    TypeText(Page(), c.field, text);
    // Started right before Apply, so calls made while the page was opened do not count.
    StartJournal();
    Apply();
    if (c.message) {
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, c.message);
        // A refusal has to come before both saving and sending: the stored profile is still the
        // unencrypted one, and the adapter received no call.
        EXPECT_EQ(Stored(0).encryptionMode, kEncryptionOff) << "nothing saved";
        EXPECT_TRUE(Journal().empty()) << "nothing applied";
    } else {
        EXPECT_TRUE(boxes.Shown().empty());
        if (c.field == IDC_WPA_PASSPHRASE) {
            EXPECT_EQ(Stored(0).wpaPassphrase, text);
            // Compares the whole call, so the passphrase must reach the adapter exactly as typed,
            // together with the network name.
            EXPECT_TRUE(Journalled("API_SetWPAPSKKey(2, \"" + text + "\", \"HomeNet\")"));
        } else {
            EXPECT_EQ(Stored(0).wepKeys128[0], text);
            EXPECT_TRUE(Journalled("API_SetWEPKey(0, 128, \"" + text + "\")"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ConfigurationPage, ApplyChecks, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the same checks, of a record without a window -------------------------------------------

struct CheckRow {
    const char* name;
    bool (*check)(const ProfileRecord&);
    std::function<void(ProfileRecord&)> set;
    bool passes;
};

// The closure copies the pointer and not the text, so ssid has to outlive the table that holds it.
// String literals do.
std::function<void(ProfileRecord&)> Ssid(int mode, const char* ssid) {
    return [=](ProfileRecord& r) {
        r.networkMode = mode;
        r.ssid = ssid;
    };
}
std::function<void(ProfileRecord&)> Wpa(size_t length) {
    return [=](ProfileRecord& r) { r.wpaPassphrase = std::string(length, 'w'); };
}
// Puts the key into the slot of the default key, in the 128-bit set for length 128 and in the
// 64-bit set for other lengths.
std::function<void(ProfileRecord&)> WepKey(int keyLength, int defaultKey, const char* key) {
    return [=](ProfileRecord& r) {
        r.encryptionMode = kWep;
        r.keyLength = keyLength;
        r.defaultKey = defaultKey;
        // Default key 0 means no slot. Without this test, 0 minus 1 converted to size_t would
        // index far outside the array.
        if (defaultKey >= 1 && defaultKey <= 4)
            (keyLength == 128 ? r.wepKeys128 : r.wepKeys64)[size_t(defaultKey - 1)] = key;
    };
}

// The two key checks differ on purpose. An empty key fails as default key but passes the length
// check, while eleven digits pass as default key and fail the length check. A key length of 256 is
// let through whatever the key holds.
const CheckRow kCheckRows[] = {
    {"AdHocWithoutSsid", configuration::IsSsidValid, Ssid(kAdHoc, ""), false},
    {"AdHocWithSsid", configuration::IsSsidValid, Ssid(kAdHoc, "Cell"), true},
    {"InfrastructureWithoutSsid", configuration::IsSsidValid, Ssid(kInfrastructure, ""), true},
    {"WpaOfSeven", configuration::IsWpaPassphraseValid, Wpa(7), false},
    {"WpaOfEight", configuration::IsWpaPassphraseValid, Wpa(8), true},
    {"WpaOf63", configuration::IsWpaPassphraseValid, Wpa(63), true},
    {"WpaOf64", configuration::IsWpaPassphraseValid, Wpa(64), false},
    {"DefaultKeyComplete", configuration::IsDefaultKeyValid, WepKey(64, 1, "0123456789"), true},
    {"DefaultKeyLongerIsCut", configuration::IsDefaultKeyValid, WepKey(64, 1, "0123456789A"), true},
    {"DefaultKeyEmpty", configuration::IsDefaultKeyValid, WepKey(64, 2, ""), false},
    {"DefaultKeyShort128", configuration::IsDefaultKeyValid,
     WepKey(128, 3, "0123456789ABCDEF012345678"), false},
    {"NoDefaultKey", configuration::IsDefaultKeyValid, WepKey(64, 0, ""), true},
    {"KeyLengthOfEmptyKey", configuration::IsWepKeyLengthValid, WepKey(64, 1, ""), true},
    {"KeyLengthOfHalfKey", configuration::IsWepKeyLengthValid, WepKey(64, 1, "01234"), false},
    {"KeyLengthOfLongerKey", configuration::IsWepKeyLengthValid, WepKey(64, 1, "0123456789A"),
     false},
    {"KeyLengthOf256BitKey", configuration::IsWepKeyLengthValid, WepKey(256, 1, "1"), true},
};

class RecordChecks : public ::testing::TestWithParam<CheckRow> {};

TEST_P(RecordChecks, PassOrFailTheRecord) {
    // No page or dialog is involved: the checks read nothing but the record passed to them.
    ProfileRecord r;
    GetParam().set(r);
    EXPECT_EQ(GetParam().check(r), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Configuration, RecordChecks, ::testing::ValuesIn(kCheckRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Five digits are half a 64-bit key. The page answers with a message and a beep, puts the list
// back on key 1 and keeps the digits, so the user can go on typing.
TEST_F(PageTest, AFiveDigitKeyBlocksTheKeyIndexChange) {
    Start([](ProfileRecord& r) { Store(r, State::Off); });
    ShowConfiguration();
    Click(Page(), IDC_ENABLE_ENCRYPTION);
    TypeText(Page(), IDC_KEY, "12345");
    ChooseComboEntry(Page(), IDC_KEY_INDEX, 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid length.Please type in 10 digit Hex number.");
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(Combo(IDC_KEY_INDEX).GetCurSel(), 0);
    EXPECT_EQ(g_workingSettings.defaultKey, 1);
    EXPECT_EQ(g_workingSettings.wepKeys64[0], "12345");
}

// ---- network mode, channel and SSID ---------------------------------------------------------

TEST_F(PageTest, InfrastructureDisablesTheChannelListAndAdHocRefillsIt) {
    // Channel 7 is stored on purpose: the switch to ad hoc must replace it with channel 1, so a
    // value left over would be seen.
    Start([](ProfileRecord& r) {
        r.networkMode = kInfrastructure;
        r.channel = 7;
        r.ssid = "ANY";
    });
    ShowConfiguration();
    EXPECT_FALSE(Control(IDC_CHANNEL).IsWindowEnabled());
    // In infrastructure mode the channel is still shown, but the user cannot change it.
    EXPECT_EQ(Selected(IDC_CHANNEL), "7");

    // Entry 0 of the mode list is ad hoc and entry 1 is infrastructure.
    ChooseComboEntry(Page(), IDC_NETWORK_MODE, 0);
    EXPECT_EQ(g_workingSettings.networkMode, kAdHoc);
    EXPECT_TRUE(Control(IDC_CHANNEL).IsWindowEnabled());
    EXPECT_EQ(g_workingSettings.channel, 1);
    EXPECT_EQ(Selected(IDC_CHANNEL), "1");
    EXPECT_EQ(Combo(IDC_CHANNEL).GetCount(), 11);
    EXPECT_EQ(Control(IDC_SSID).GetWindowText(), "ANY") << "refilled: the SSID as stored";
    EXPECT_TRUE(ApplyEnabled());

    ChooseComboEntry(Page(), IDC_NETWORK_MODE, 1);
    EXPECT_EQ(g_workingSettings.networkMode, kInfrastructure);
    EXPECT_FALSE(Control(IDC_CHANNEL).IsWindowEnabled());
}

TEST_F(PageTest, DomainSevenListsChannelsThreeToNine) {
    Start(
        [](ProfileRecord& r) {
            // Ad hoc mode is needed here, because the channel list is disabled in infrastructure
            // mode.
            r.networkMode = kAdHoc;
            r.channel = 5;
        },
        "Israel");
    ShowConfiguration();
    CComboBox& channels = Combo(IDC_CHANNEL);
    ASSERT_EQ(channels.GetCount(), 7);
    for (int i = 0; i < 7; ++i) {
        std::string text;
        channels.GetLBText(i, text);
        // Entry i is channel i + 3, so the seven entries run from 3 to 9.
        EXPECT_EQ(text, std::to_string(i + 3));
    }
    EXPECT_EQ(Selected(IDC_CHANNEL), "5");
    ChooseComboEntry(Page(), IDC_CHANNEL, 0);
    // Entry 0 must store channel 3. Storing the list position, or the position plus one, would
    // fail here.
    EXPECT_EQ(g_workingSettings.channel, 3);
}

// Builds a survey result as the scan would deliver it. The name is copied by length and not as a C
// string, so zero bytes inside it survive.
SurveyEntry Entry(int bssType, const std::string& ssid) {
    SurveyEntry e{};
    e.bssType = std::uint8_t(bssType);
    // The length is cut to 32, the longest SSID there is, which also bounds the copy below.
    e.ssidLength = std::uint8_t(std::min<size_t>(ssid.size(), 32));
    std::memcpy(e.ssid, ssid.data(), e.ssidLength);
    return e;
}

class SsidList : public PageTest {
protected:
    void Survey(std::vector<SurveyEntry> adHoc, std::vector<SurveyEntry> infrastructure) {
        // The total is taken before the vectors are moved away, since their sizes can no longer be
        // relied on afterwards.
        g_surveyResults.count = int(adHoc.size() + infrastructure.size());
        g_surveyResults.adHoc = std::move(adHoc);
        g_surveyResults.infrastructure = std::move(infrastructure);
    }
    // Reads the list as it currently stands, so a test has to open the list first to get the
    // latest survey.
    std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        for (int i = 0; i < Combo(IDC_SSID).GetCount(); ++i) {
            std::string text;
            Combo(IDC_SSID).GetLBText(i, text);
            entries.push_back(text);
        }
        return entries;
    }
};

TEST_F(SsidList, OffersTheSurveyTableOfTheNetworkMode) {
    Start([](ProfileRecord& r) { r.networkMode = kInfrastructure; });
    // A name of exactly 32 characters is the longest that can occur and must be offered uncut.
    const std::string longSsid(32, 'L');
    // A hidden network's empty name would be the any-network entry, a name cut at a NUL
    // another network's: neither is offered.
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes in the names. As a plain literal, the one that starts with
    // \0 would arrive as an empty string.
    Survey({Entry(0, "Party"), Entry(0, "Games")},
           {Entry(1, "Office"), Entry(1, std::string(6, '\0')), Entry(1, "\0Lab"s),
            Entry(1, "Gu\0est"s), Entry(1, ""), Entry(1, longSsid)});
    ShowConfiguration();

    OpenComboList(Page(), IDC_SSID);
    EXPECT_EQ(g_workingSettings.ssid, "") << "opening the list empties the SSID";
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"ANY (First Available Access Point)", "Office", longSsid}));
    CloseComboList(Page(), IDC_SSID);
    EXPECT_EQ(g_workingSettings.ssid, "");
    // Opening and closing the list empties the SSID without counting as a change. Only the choice
    // below enables Apply.
    EXPECT_FALSE(ApplyEnabled());

    // Positions count the offered names only: entry 0 is any network and entry 1 is "Office".
    ChooseComboEntry(Page(), IDC_SSID, 1);
    EXPECT_EQ(g_workingSettings.ssid, "Office");
    EXPECT_TRUE(ApplyEnabled());

    ChooseComboEntry(Page(), IDC_NETWORK_MODE, 0);
    OpenComboList(Page(), IDC_SSID);
    // Ad hoc mode has no entry for any network, since such a cell needs a name.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Party", "Games"}));
    CloseComboList(Page(), IDC_SSID);

    // The survey changes while the page stays open. The list is filled at each opening, so it must
    // not show the old names.
    Survey({}, {});
    OpenComboList(Page(), IDC_SSID);
    EXPECT_TRUE(Entries().empty());
    CloseComboList(Page(), IDC_SSID);
}

TEST_F(SsidList, TypedSsidIsStored) {
    Start();
    ShowConfiguration();
    SelectAllText(Page(), IDC_SSID);
    TypeText(Page(), IDC_SSID, "Typed Net");
    EXPECT_EQ(g_workingSettings.ssid, "Typed Net");
    EXPECT_TRUE(ApplyEnabled());
}

// The text shown for any network is only a label. Whatever the language, the adapter and the
// profile must receive "ANY".
TEST_F(SsidList, TheAnyNetworkReachesTheAdapterAsAnyEvenWhenItsTextIsLong) {
    for (const std::string& translation :
         {std::string("(First Available Access Point)"),
          std::string("(Erster verfuegbarer Zugangspunkt in Reichweite)")}) {
        SCOPED_TRACE(translation);
        // Written before Start so that the page is created with this translation.
        test::WriteFile(
            "MultiLanguage.tmp",
            "[Configuration Tab]\r\n(First Available Access Point)=" + translation + "\r\n");
        Start([](ProfileRecord& r) {
            r.networkMode = kInfrastructure;
            r.ssid = "";
        });
        Survey({}, {Entry(1, "Office")});
        ShowConfiguration();
        EXPECT_EQ(Control(IDC_SSID).GetWindowText(), "ANY " + translation);

        // The entry is chosen by hand, so that Apply has a change to work on and the label takes
        // the path of a user's choice.
        ChooseComboEntry(Page(), IDC_SSID, 0);
        StartJournal();
        Apply();
        EXPECT_TRUE(Journalled("API_SetSSID(\"ANY\")"));
        EXPECT_EQ(Stored(0).ssid, "ANY");
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }
}

// ---- what the settings file cannot hold never reaches the adapter ------------------------------

TEST_F(PageTest, PastedOrDroppedTextLeavesOnlyHexDigitsInTheKey) {
    Start([](ProfileRecord& r) { Store(r, State::Off); });
    ShowConfiguration();
    Click(Page(), IDC_ENABLE_ENCRYPTION);
    // The minus, the colon and the z are dropped and 12345 remains. The paste beeps once, not once
    // for each dropped character.
    PasteText(Page(), IDC_KEY, "12-34:5z");
    EXPECT_EQ(Edit(IDC_KEY).GetWindowText(), "12345");
    EXPECT_EQ(g_workingSettings.wepKeys64[0], "12345");
    EXPECT_EQ(beeps.Count(), 1);
    // Of the dropped text only 6 and 7 are hexadecimal, so five digits become seven. Where they
    // land depends on the drop position, so only the content and the length are checked.
    DropText(Page(), IDC_KEY, "g6 7");
    EXPECT_EQ(g_workingSettings.wepKeys64[0].find_first_not_of("0123456789abcdefABCDEF"),
              std::string::npos);
    EXPECT_EQ(g_workingSettings.wepKeys64[0].size(), 7u);
}

TEST_F(PageTest, ASecretTheFileCannotHoldIsRefusedAtApplyWithNothingSavedOrSent) {
    Start([](ProfileRecord& r) { Store(r, State::Off); });
    ShowConfiguration();
    Click(Page(), IDC_ENABLE_ENCRYPTION);
    Click(Page(), IDC_WPA_PSK);
    // The escapes are two non-English letters in UTF-8. With fifteen characters the passphrase is
    // long enough, so it is the character check that refuses it.
    PasteText(Page(), IDC_WPA_PASSPHRASE, "gr\xc3\xbc\xc3\x9f dich, Welt");
    // The whole file is remembered, so that the comparison after the refusal would notice any
    // write and not only a changed passphrase.
    const std::string file = test::ReadFile("OEM.tmp");
    StartJournal();
    Apply();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Keys and passphrases can only hold English letters, digits, blanks and "
              "punctuation.");
    EXPECT_EQ(test::ReadFile("OEM.tmp"), file);
    EXPECT_TRUE(Journal().empty());
    // Apply stays enabled, so the user can correct the text and try again.
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(SsidList, AnSsidWithALineBreakFromTheAirIsRefusedAtApply) {
    Start([](ProfileRecord& r) { r.networkMode = kInfrastructure; });
    // Names from the survey are not chosen by the user. A line break in one would start a new line
    // in a settings file made of lines, so Apply has to stop it.
    Survey({}, {Entry(1, "Evil\nNet")});
    ShowConfiguration();
    ChooseComboEntry(Page(), IDC_SSID, 1);
    const std::string file = test::ReadFile("OEM.tmp");
    StartJournal();
    Apply();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The SSID must not contain a line break.");
    EXPECT_EQ(test::ReadFile("OEM.tmp"), file);
    EXPECT_TRUE(Journal().empty());
}

// Calls the dialog directly and so bypasses the page's own checks. The test for what the file can
// hold has to sit in ApplyWorkingSettings itself.
TEST_F(PageTest, ApplyingWithoutChecksRefusesWhatTheFileCannotHold) {
    Start();
    g_workingSettings.wepPassphrase = "tab\there";
    StartJournal();
    EXPECT_FALSE(dialog->ApplyWorkingSettings());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(Journal().empty());
    // The same call succeeds once the tab is gone, which shows that the tab was the reason for the
    // refusal.
    g_workingSettings.wepPassphrase = "plain";
    EXPECT_TRUE(dialog->ApplyWorkingSettings());
    EXPECT_TRUE(Journalled("API_SetSSID(\"HomeNet\")"));
}

// ---- runs of the text-changed handlers the page itself causes --------------------------------

TEST_F(PageTest, ShowingStoredKeysThatDoNotComeFromThePassphraseKeepsThem) {
    // These keys do not match the stored passphrase. If filling the passphrase field counted as
    // typing, they would be replaced by made ones and the user would lose the stored keys.
    Start([](ProfileRecord& r) { Store(r, State::Passphrase); });  // the first-run keys
    ShowConfiguration();
    ChooseComboEntry(Page(), IDC_NETWORK_MODE, 0);  // refills the page
    EXPECT_EQ(g_workingSettings.wepKeys64[0], "A7E3C5B9D2");
    EXPECT_EQ(g_workingSettings.wepPassphrase, kStoredPhrase);
    EXPECT_EQ(g_workingSettings.wpaPassphrase, kStoredWpa);
}

// Filling the key field with a made key runs its text-changed handler. A Backspace remembered from
// earlier must not be taken for a new one there, or the handler would erase the key just made.
TEST_F(PageTest, AnOldBackspaceInTheKeyFieldDoesNotEraseAGeneratedKey) {
    Start([](ProfileRecord& r) { Store(r, State::Manual); });
    ShowConfiguration();
    PressKey(Page(), IDC_KEY, VK_END);
    PressKey(Page(), IDC_KEY, VK_BACK);  // the key field's last character is Backspace
    Click(Page(), IDC_CREATE_WITH_PASSPHRASE);
    TypeText(Page(), IDC_PASSPHRASE, "co");
    Apply();  // masks the fields again
    ShowConfiguration();
    // Continues the applied "co" to "corvane", so the first key expected below is that of the
    // third vector.
    TypeText(Page(), IDC_PASSPHRASE, "rvane");
    EXPECT_EQ(g_workingSettings.wepKeys64[0], kKeyVectors[2].keys64[0]);
}

TEST_F(PageTest, AdvancedSettingsOpensItsDialog) {
    Start();
    ShowConfiguration();
    std::string title;
    // The title is read while the dialog is open, inside the queued action. The click then only
    // has to bring up one modal dialog.
    modals.QueueAction([&](CWnd& advanced) { title = advanced.GetWindowText(); });
    Click(Page(), IDC_ADVANCED_SETTINGS);
    EXPECT_EQ(modals.Count(), 1);
    EXPECT_EQ(title, "Advanced Settings");
}

// ---- the key field ---------------------------------------------------------------------------

// The ink of a line edit's text: where it differs from the same field with its text colour
// made transparent.
struct InkSpan {
    int left = INT32_MAX, right = -1;
};
// Grabs the field twice, with its text and without it. The frame and background are equal in both
// pictures and cancel out, so only the letters are measured.
InkSpan InkOf(QLineEdit& edit) {
    const QImage with = edit.grab().toImage();
    const QPalette palette = edit.palette();
    QPalette hidden = palette;
    // The colour is changed in the three groups, since the one in use depends on whether the field
    // is enabled and its window active.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        hidden.setColor(group, QPalette::Text, Qt::transparent);
    edit.setPalette(hidden);
    const QImage without = edit.grab().toImage();
    // The field gets its own palette back before the pictures are compared, so the caller finds it
    // unchanged.
    edit.setPalette(palette);
    InkSpan span;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
        }
    }
    return span;
}

// The typed text goes into field, which may be the passphrase. What is examined is always the key
// field.
struct KeyFieldCase {
    const char* name;
    State state;
    int field;         // where the user types
    const char* text;  // what is typed there
    bool readOnly;
};
// googletest finds this function by the argument's type and uses it to name the case in its
// messages, instead of printing the bytes of the struct.
void PrintTo(const KeyFieldCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyField : public PageTest, public ::testing::WithParamInterface<KeyFieldCase> {};

// A 128-bit key shows whole, its first digit included, also the one made from a passphrase,
// which can be read and selected but not typed over.
TEST_P(KeyField, ShowsTheWholeKey) {
    const KeyFieldCase& c = GetParam();
    Start([&](ProfileRecord& r) { Store(r, c.state, 128); });
    ShowConfiguration();
    // Selecting first makes the typed text replace the stored value instead of being added to it.
    SelectAllText(Page(), c.field);
    TypeText(Page(), c.field, c.text);
    // The checks below need font, palette and echo mode, so they go to the Qt widget behind the
    // control.
    auto* edit = qobject_cast<QLineEdit*>(ControlWidget(Page(), IDC_KEY));
    ASSERT_NE(edit, nullptr);
    const std::string key = edit->text().toStdString();
    // 26 digits are a whole 128-bit key. A shorter one would fit easily and prove nothing about
    // the width.
    ASSERT_EQ(key.size(), 26u);
    EXPECT_TRUE(Control(IDC_KEY).IsWindowEnabled());
    EXPECT_EQ(edit->isReadOnly(), c.readOnly);
    ASSERT_EQ(edit->echoMode(), QLineEdit::Normal) << "the key is shown in the clear";

    // With the caret at the end, a field that is too narrow scrolls and hides its first digits,
    // which is the fault the measurement looks for.
    edit->end(false);
    const InkSpan ink = InkOf(*edit);
    // The width the text needs in this font. The ink may be two pixels narrower, to allow for
    // rounding and smoothed edges.
    const int whole = QFontMetrics(edit->font()).boundingRect(edit->text()).width();
    EXPECT_GT(ink.left, 1) << "the first digit is not cut at the frame";
    EXPECT_LT(ink.right, edit->width() - 2) << "nor the last";
    EXPECT_GE(ink.right - ink.left + 1, whole - 2) << "every digit shows";

    if (c.readOnly) {
        // Read-only still lets the user select and read the key, so the typing itself is tried to
        // show that it has no effect.
        TypeText(Page(), IDC_KEY, "0");
        EXPECT_EQ(edit->text().toStdString(), key) << "a made key is not typed over";
    }
}

// The second case repeats one wide digit, which asks for more room than mixed digits do. The last
// one types a passphrase and looks at the key made from it.
INSTANTIATE_TEST_SUITE_P(ConfigurationPage, KeyField,
                         ::testing::Values(KeyFieldCase{"TypedDigits", State::Manual, IDC_KEY,
                                                        "0123456789abcdef0123456789", false},
                                           KeyFieldCase{"TypedWidestDigits", State::Manual, IDC_KEY,
                                                        "DDDDDDDDDDDDDDDDDDDDDDDDDD", false},
                                           KeyFieldCase{"FromPassphrase", State::Passphrase,
                                                        IDC_PASSPHRASE, "corvane", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
