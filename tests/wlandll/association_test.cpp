/*
 * Configures an adapter among a fixed set of simulated networks, lets time pass and checks which
 * network it links to and which state and authentication codes it reports. A test applies a Setup,
 * calls Settle or Advance so that the join can run, and then reads the link back; a read without
 * that wait shows the state before the join is decided. A table drives the combinations of
 * configuration and network, and the single tests after it cover timing, rejoining, channel plans,
 * ad-hoc cells, the operating system's manager and refused arguments.
 */
#include <set>
#include <string>

#include "wlansim_fixture.h"

namespace wlansim_test {
namespace {

// The signals are chosen so that strength alone does not decide. Europe-Only (95) and Wep64 (90)
// are both stronger than Open-Strong (80), yet an unnamed open setup must pick Open-Strong:
// channel 13 lies outside the starting plan of 1 to 11, and Wep64 needs a key. Changing a signal
// or channel here can change the expected rows below.
constexpr char kNetworks[] = R"(
[Network-1]
SSID=Open-Strong
BSSID=02-00-00-00-00-01
Channel=6
Signal=80
[Network-2]
SSID=Open-Weak
BSSID=02-00-00-00-00-02
Channel=1
Signal=30
[Network-3]
SSID=Wep64
BSSID=02-00-00-00-00-03
Channel=11
Signal=90
Privacy=WEP
Key=A7E3C5B9D2
[Network-4]
SSID=Wep128
BSSID=02-00-00-00-00-04
Channel=4
Signal=60
Privacy=WEP
Key=0123456789ABCDEF0123456789
[Network-5]
SSID=Wpa
BSSID=02-00-00-00-00-05
Channel=3
Signal=70
Privacy=WPA-PSK
Key=correct horse battery
[Network-6]
SSID=Cell
BSSID=02-00-00-00-00-06
Channel=10
Signal=40
Mode=Ad-Hoc
[Network-7]
SSID=WpaCell
BSSID=02-00-00-00-00-07
Channel=2
Signal=50
Mode=Ad-Hoc
Privacy=WPA-PSK
Key=cell passphrase
[Network-8]
SSID=Europe-Only
BSSID=02-00-00-00-00-08
Channel=13
Signal=95
)";

// Every test here starts with these networks loaded and the adapter open, but with no
// configuration applied yet.
class AssociationTest : public WlanSimTest {
protected:
    AssociationTest() {
        Load(kNetworks);
        Open();
    }
};

struct Outcome {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    Setup setup;
    // In the rows below, 0 is no link because nothing suitable was found, 1 a link to an access
    // point, 2 an ad-hoc cell joined or started, and 3 a network that was found but refused.
    int state;
    // 1 goes with every linked row and 0 with nothing found. Among the refusals, 2 is a WEP
    // network met without WEP, 3 a wrong key or authentication mode, 4 a WPA network met without
    // WPA encryption, and 5 an open network met with encryption on.
    int auth;
    const char* ssid;  // when linked
    int channel;       // when linked
};

// clang-format off
const Outcome kOutcomes[] = {
    {"AnyOpenTakesStrongestOpenInPlan", {}, 1, 1, "Open-Strong", 6},
    {"AnyWepTakesNetworkWithThatKey", {.privacy = 1, .wepKey = "A7E3C5B9D2"}, 1, 1, "Wep64", 11},
    {"AnyWepWithWrongKeyIsRefused", {.privacy = 1, .wepKey = "0000000000"}, 3, 3, "", 0},
    {"NamedOpen", {.ssid = "Open-Weak"}, 1, 1, "Open-Weak", 1},
    {"NamedWepKeyInAnyCaseSharedKey",
        {.ssid = "Wep64", .privacy = 1, .auth = 1, .wepKey = "a7e3c5b9d2"}, 1, 1, "Wep64", 11},
    {"NamedWep128OnKeyIndex2",
        {.ssid = "Wep128", .privacy = 1, .keyLength = 128, .auth = 2,
         .wepKey = "0123456789ABCDEF0123456789", .keyIndex = 2}, 1, 1, "Wep128", 4},
    {"NamedWepWrongKey", {.ssid = "Wep64", .privacy = 1, .wepKey = "A7E3C5B9D3"}, 3, 3, "", 0},
    {"NamedWepWithoutEncryption", {.ssid = "Wep64"}, 3, 2, "", 0},
    {"NamedWepWithWpaConfigured",
        {.ssid = "Wep64", .privacy = 2, .auth = 4, .passphrase = "correct horse battery"},
        3, 2, "", 0},
    {"NamedWpaTkip",
        {.ssid = "Wpa", .privacy = 2, .auth = 4, .passphrase = "correct horse battery"},
        1, 1, "Wpa", 3},
    {"NamedWpaAes",
        {.ssid = "Wpa", .privacy = 3, .auth = 4, .passphrase = "correct horse battery"},
        1, 1, "Wpa", 3},
    {"NamedWpaWrongPassphrase",
        {.ssid = "Wpa", .privacy = 2, .auth = 4, .passphrase = "wrong horse battery"},
        3, 3, "", 0},
    {"NamedWpaWithoutPskAuthentication",
        {.ssid = "Wpa", .privacy = 2, .auth = 3, .passphrase = "correct horse battery"},
        3, 3, "", 0},
    {"NamedWpaWithoutEncryption", {.ssid = "Wpa"}, 3, 4, "", 0},
    {"NamedWpaWithWep", {.ssid = "Wpa", .privacy = 1, .wepKey = "A7E3C5B9D2"}, 3, 4, "", 0},
    {"NamedOpenWithEncryption",
        {.ssid = "Open-Weak", .privacy = 1, .wepKey = "A7E3C5B9D2"}, 3, 5, "", 0},
    {"NamedAbsent", {.ssid = "Nowhere"}, 0, 0, "", 0},
    {"NamedOutsideChannelPlan", {.ssid = "Europe-Only"}, 0, 0, "", 0},
    {"InfrastructureIgnoresAdHocCell", {.ssid = "Cell"}, 0, 0, "", 0},
    {"AdHocJoinsCell", {.infrastructure = 0, .ssid = "Cell", .channel = 1}, 2, 1, "Cell", 10},
    {"AdHocJoinsWpaNoneCell",
        {.infrastructure = 0, .ssid = "WpaCell", .privacy = 2, .auth = 5,
         .passphrase = "cell passphrase"}, 2, 1, "WpaCell", 2},
    {"AdHocStartsCellOnConfiguredChannel",
        {.infrastructure = 0, .ssid = "MyCell", .channel = 5}, 2, 1, "MyCell", 5},
    {"AdHocDoesNotJoinAccessPoint",
        {.infrastructure = 0, .ssid = "Open-Strong", .channel = 9}, 2, 1, "Open-Strong", 9},
};
// clang-format on

class AssociationOutcomeTest : public AssociationTest,
                               public ::testing::WithParamInterface<Outcome> {};

// The SSID is compared in every row, so a refused or absent network must report an empty one. The
// channel is compared only when linked, since an unlinked adapter hops; the 0 in those rows is
// never read.
TEST_P(AssociationOutcomeTest, FollowsConfiguration) {
    const Outcome& o = GetParam();
    Apply(o.setup);
    Settle();
    const LinkInfo link = ReadLink();
    EXPECT_EQ(link.state, o.state);
    EXPECT_EQ(API_GetStatusAuthStatus(), o.auth);
    EXPECT_EQ(link.mode, o.setup.infrastructure);
    EXPECT_EQ(link.ssid, o.ssid);
    if (o.state == 1 || o.state == 2) {
        EXPECT_EQ(API_GetChannel(), o.channel);
    } else {
        // Without a link the BSSID must be all zeros, not a leftover of the network that refused.
        EXPECT_EQ(link.bssid, (std::array<unsigned char, 6>{}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AssociationOutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

// Brackets the join time: still unlinked at 900 ms, linked by 1100 ms.
TEST_F(AssociationTest, JoiningTakesAboutASecond) {
    Apply({.ssid = "Open-Weak"});
    Advance(900);
    EXPECT_EQ(ReadLink().state, 0);
    EXPECT_EQ(API_GetStatusAuthStatus(), 0);
    Advance(200);
    EXPECT_EQ(ReadLink().state, 1);
    EXPECT_EQ(ReadLink().bssid, (std::array<unsigned char, 6>{2, 0, 0, 0, 0, 2}));
}

TEST_F(AssociationTest, SettingTheSsidAgainRejoins) {
    Apply({.ssid = "Open-Weak"});
    Settle();
    ASSERT_EQ(ReadLink().state, 1);
    API_SetSSID("Open-Strong");
    // Read with no time passed, so the old link must drop within the API_SetSSID call itself and
    // not when the new join completes.
    EXPECT_EQ(ReadLink().state, 0);
    Settle();
    EXPECT_EQ(ReadLink().ssid, "Open-Strong");
}

TEST_F(AssociationTest, RadioSettingsDoNotDropTheLink) {
    Apply({.ssid = "Open-Weak"});
    Settle();
    API_SetTxRate(0, 1);
    API_SetTxPower(1, 50);
    API_SetPowerSaveMode(2);
    API_SetChannel(7);  // infrastructure follows the access point's channel
    EXPECT_EQ(ReadLink().state, 1);
    // Still the channel of Open-Weak, although 7 was just asked for.
    EXPECT_EQ(API_GetChannel(), 1);
}

TEST_F(AssociationTest, RefusedLinkRecoversWhenTheKeyIsFixed) {
    Apply({.ssid = "Wep64", .privacy = 1, .wepKey = "1111111111"});
    Settle();
    ASSERT_EQ(ReadLink().state, 3);
    API_SetWEPKey(0, 64, "A7E3C5B9D2");
    // The network name is set again to start a new attempt with the corrected key.
    API_SetSSID("Wep64");
    Settle();
    EXPECT_EQ(ReadLink().state, 1);
    EXPECT_EQ(API_GetStatusAuthStatus(), 1);
}

// The key is the one Wep64 uses, but the configured length is 128 while the key was set as 64. The
// result is the same pair, 3 and 3, as for a wrong key.
TEST_F(AssociationTest, KeyLengthMustMatchTheConfiguredPrivacy) {
    API_SetWEPKey(0, 64, "A7E3C5B9D2");
    Apply({.ssid = "Wep64", .privacy = 1, .keyLength = 128});
    Settle();
    EXPECT_EQ(ReadLink().state, 3);
    EXPECT_EQ(API_GetStatusAuthStatus(), 3);
}

TEST_F(AssociationTest, ScanningHopsAcrossTheChannelPlan) {
    // No such network exists, so the adapter stays unlinked and goes on hopping.
    Apply({.ssid = "Nowhere"});
    const auto channelsVisited = [] {
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            // Forty samples 100 ms apart cover four seconds, enough for every channel of the
            // longest plan here. The first is taken before time moves, and the sets are compared
            // exactly, so after a plan change the adapter must already be on a channel of the new
            // plan: one sample of 2 would fail the check for France.
            seen.insert(API_GetChannel());
            Advance(100);
        }
        return seen;
    };
    EXPECT_EQ(channelsVisited(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_EQ(API_SetChannelPlanByCountry(5), 1);  // France
    EXPECT_EQ(channelsVisited(), (std::set<int>{10, 11, 12, 13}));
    ASSERT_EQ(API_SetChannelPlanByCountry(6), 1);  // Israel
    EXPECT_EQ(channelsVisited(), (std::set<int>{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(AssociationTest, ChannelPlanDecidesWhatCanBeJoined) {
    ASSERT_EQ(API_SetChannelPlanByCountry(4), 1);  // Europe: channels 1 to 13
    Apply({.ssid = "Europe-Only"});
    Settle();
    ASSERT_EQ(ReadLink().state, 1);
    EXPECT_EQ(API_GetChannel(), 13);
    API_SetChannelPlanByCountry(10);  // United States: the network is out of reach
    Settle();
    EXPECT_EQ(ReadLink().state, 0);
    // The same channel that was in use under the European plan is refused as a setting once the
    // plan ends at 11.
    EXPECT_EQ(API_SetChannel(13), 0);
    EXPECT_EQ(API_SetChannelPlanByCountry(11), 0);
}

TEST_F(AssociationTest, OwnAdHocCellMergesIntoACellThatAppears) {
    Apply({.infrastructure = 0, .ssid = "Party", .channel = 5});
    Settle();
    const LinkInfo own = ReadLink();
    ASSERT_EQ(own.state, 2);
    EXPECT_EQ(own.bssid[0] & 0x02, 0x02);  // locally administered
    // The whole list is loaded again with one more network: a cell of the same name on channel 8.
    // The adapter must give up its own cell on channel 5 and take the other's BSSID and channel.
    Load(std::string(kNetworks) +
         "[Network-9]\nSSID=Party\nBSSID=02-00-00-00-00-09\n"
         "Channel=8\nSignal=60\nMode=Ad-Hoc\n");
    Settle();
    const LinkInfo merged = ReadLink();
    EXPECT_EQ(merged.state, 2);
    EXPECT_EQ(merged.bssid, (std::array<unsigned char, 6>{2, 0, 0, 0, 0, 9}));
    EXPECT_EQ(API_GetChannel(), 8);
}

// A cell can be started only under a name; a configured channel alone is not enough.
TEST_F(AssociationTest, AdHocWithoutSsidNeverLinks) {
    Apply({.infrastructure = 0, .ssid = "", .channel = 5});
    Settle();
    EXPECT_EQ(ReadLink().state, 0);
}

// While the manager is on, the applied WEP setup is kept but not used: the adapter links as an
// unnamed open setup would and reports privacy 0. Turning the manager off drops that link at once,
// and the kept setup then joins Wep64 without being applied again.
TEST_F(AssociationTest, OperatingSystemManagerOverridesTheConfiguration) {
    WlanSim_SetOSManager(1);
    EXPECT_EQ(API_IsXPConfig(), 1);
    Apply({.ssid = "Wep64", .privacy = 1, .wepKey = "A7E3C5B9D2"});
    Settle();
    EXPECT_EQ(ReadLink().ssid, "Open-Strong");
    int privacy = -1;
    int keyLength = -1;
    API_GetPrivacy(&privacy, &keyLength);
    EXPECT_EQ(privacy, 0);

    EXPECT_EQ(API_EnableZeroConfig(0), 1);
    EXPECT_EQ(API_IsXPConfig(), 0);
    EXPECT_EQ(ReadLink().state, 0);
    Settle();
    EXPECT_EQ(ReadLink().ssid, "Wep64");

    API_EnableZeroConfig(1);
    EXPECT_EQ(API_IsXPConfig(), 1);
    Settle();
    EXPECT_EQ(ReadLink().ssid, "Open-Strong");
}

TEST_F(AssociationTest, PrivacyReportsTheConfiguredEncryption) {
    Apply({.ssid = "Wep128", .privacy = 1, .keyLength = 128});
    int privacy = -1;
    // Starting from -1 shows that both values were really written. No Settle is needed, as the
    // answer comes from the configuration and not from a link.
    int keyLength = -1;
    API_GetPrivacy(&privacy, &keyLength);
    EXPECT_EQ(privacy, 1);
    EXPECT_EQ(keyLength, 128);
}

TEST_F(AssociationTest, InvalidValuesAreRejected) {
    struct Rejected {
        const char* call;
        int result;
    };
    // The calls run while the array is built, in the order written, so all of them are made before
    // the first result is checked. Several sit just past a limit, such as 7 characters for a
    // passphrase, 33 for an SSID or 101 for power. The 64-character passphrase is refused because
    // that length is read as a hexadecimal key.
    const Rejected cases[] = {
        {"SetPrivacy(4, 64)", API_SetPrivacy(4, 64)},
        {"SetPrivacy(1, 40)", API_SetPrivacy(1, 40)},
        {"SetAuthenticationMode(6)", API_SetAuthenticationMode(6)},
        {"SetWEPKey(4, 64, ...)", API_SetWEPKey(4, 64, "A7E3C5B9D2")},
        {"SetWEPKey(0, 64, 9 digits)", API_SetWEPKey(0, 64, "A7E3C5B9D")},
        {"SetWEPKey(0, 128, 10 digits)", API_SetWEPKey(0, 128, "A7E3C5B9D2")},
        {"SetWEPKey(0, 64, not hex)", API_SetWEPKey(0, 64, "A7E3C5B9DG")},
        {"SetWEPKey(0, 64, NULL)", API_SetWEPKey(0, 64, nullptr)},
        {"SetDefaultKeyID(-1)", API_SetDefaultKeyID(-1)},
        {"SetWPAPSKKey(2, 7 chars)", API_SetWPAPSKKey(2, "1234567", "Wpa")},
        {"SetWPAPSKKey(1, ...)", API_SetWPAPSKKey(1, "correct horse battery", "Wpa")},
        {"SetWPAPSKKey(2, 64 chars not hex)",
         API_SetWPAPSKKey(2, "correct horse battery staple correct horse battery staple correc",
                          "Wpa")},
        {"SetPreambleMode(3)", API_SetPreambleMode(3)},
        {"SetFragmentationThreshold(255)", API_SetFragmentationThreshold(255)},
        {"SetRTSThreshold(2433)", API_SetRTSThreshold(2433)},
        {"SetPowerSaveMode(3)", API_SetPowerSaveMode(3)},
        {"SetIEEEMode(2)", API_SetIEEEMode(2)},
        {"SetTxRate(1, 4)", API_SetTxRate(1, 4)},
        {"SetTxPower(1, 101)", API_SetTxPower(1, 101)},
        {"SetChannel(0)", API_SetChannel(0)},
        {"SetBeaconInterval(0)", API_SetBeaconInterval(0)},
        {"SetSSID(33 chars)", API_SetSSID("123456789012345678901234567890123")},
        {"SetSSID(NULL)", API_SetSSID(nullptr)},
    };
    for (const Rejected& c : cases) {
        EXPECT_EQ(c.result, 0) << c.call;
    }
    // The program's own values, including thresholds of 2432 ("off") and power for the
    // domain's first channel (15), are accepted.
    EXPECT_EQ(API_SetFragmentationThreshold(2432), 1);
    // 64 hexadecimal digits are the key itself.
    EXPECT_EQ(API_SetWPAPSKKey(
                  2, "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF", "Wpa"),
              1);
    EXPECT_EQ(API_SetRTSThreshold(2432), 1);
    EXPECT_EQ(API_SetTxPower(15, 75), 1);
    // Setting power for 15 reached channels 1 and 14 alike. The later call for channel 3 changes
    // that channel alone, so 4 still gives 75.
    EXPECT_EQ(API_GetTxPower(1), 75);
    EXPECT_EQ(API_GetTxPower(14), 75);
    EXPECT_EQ(API_SetTxPower(3, 25), 1);
    EXPECT_EQ(API_GetTxPower(3), 25);
    EXPECT_EQ(API_GetTxPower(4), 75);
}

}  // namespace
}  // namespace wlansim_test
