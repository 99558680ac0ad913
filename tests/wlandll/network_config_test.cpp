/*
 * Checks the translation between the adapter's settings and the daemon's terms, without a running
 * daemon. NetworkFields turns a configuration, an SSID and a priority into name and value pairs,
 * and CompleteTag condenses those pairs into a tag by which a network is recognised later.
 * RefusalFromScan goes the other way and derives from scan results why a configuration does not
 * fit a network. Small helpers build the configurations, and the tests compare the resulting text
 * exactly.
 */
#include "wpa/network_config.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "wlandll/wlandll.h"

namespace {

using wpa::AdapterConfig;
using wpa::NetworkFields;
using wpa::RefusalFromScan;
using wpa::ScanResult;

// Collects the pairs in a map, so tests look fields up by name and do not depend on their order.
// The default priority of 7 is the value the first NetworkFields test expects back.
std::map<std::string, std::string> Fields(const AdapterConfig& c, const std::string& ssid,
                                          int priority = 7) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : NetworkFields(c, ssid, priority)) {
        // A map would silently keep the first of two equal names, so a failed insertion is
        // reported. ASSERT is not possible here, as the function returns a value.
        EXPECT_TRUE(out.emplace(name, value).second) << "field twice: " << name;
    }
    return out;
}

// Fills key slots 0 and 2 and leaves 1 and 3 empty, with slot 2 as the default, so a test can tell
// whether slots keep their numbers.
AdapterConfig Wep(int auth) {
    AdapterConfig c;
    c.privacyMode = 1;
    c.authMode = auth;
    c.wepKeys = {"0102030405", "", "a1b2c3d4e5", ""};
    c.defaultKey = 2;
    return c;
}

AdapterConfig WpaPsk(std::string passphrase) {
    AdapterConfig c;
    c.privacyMode = 3;
    c.authMode = 4;
    c.wpaPskPassphrase = std::move(passphrase);
    return c;
}

// The one check both backends make of a WPA-PSK key.
TEST(ValidPassphrase, PassphraseOrTheKeyItselfInHex) {
    // The rows sit on both sides of each limit: 8 to 63 printable ASCII characters make a
    // passphrase, and exactly 64 hex digits make a key. Sixty-four characters with one that is not
    // a hex digit are neither.
    const struct {
        const char* name;
        std::string key;
        bool valid;
    } rows[] = {
        {"SevenCharacters", "1234567", false},
        {"EightCharacters", "12345678", true},
        {"SixtyThreeCharacters", std::string(63, 'x'), true},
        {"SixtyFourHexDigitsAreTheKey", std::string(32, 'a') + std::string(32, '9'), true},
        {"SixtyFourUpperCaseHexDigits", std::string(64, 'F'), true},
        {"SixtyFourCharactersNotHex", std::string(63, 'a') + "g", false},
        {"SixtyFiveHexDigits", std::string(65, 'a'), false},
        {"ControlCharacter", "pass\tphrase", false},
        {"NotAscii", "pass\xc3\xa9phrase", false},
        {"Empty", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wlansim::ValidPassphrase(row.key), row.valid);
    }
}

TEST(NetworkFields, OpenNamedNetworkIsPreferredAndTagged) {
    const auto f = Fields(AdapterConfig{}, "Cafe");
    // The SSID goes out as hex without quotes: C, a, f, e are 43, 61, 66, 65.
    EXPECT_EQ(f.at("ssid"), "43616665");
    EXPECT_EQ(f.at("key_mgmt"), "NONE");
    EXPECT_EQ(f.at("auth_alg"), "OPEN");
    EXPECT_EQ(f.at("priority"), "7");
    EXPECT_EQ(f.at("id_str"), "\"corvane\"");
    // Fields that do not apply are left out altogether, not sent empty.
    EXPECT_EQ(f.count("wep_key0"), 0u);
    EXPECT_EQ(f.count("frequency"), 0u);
}

// A later run knows its own unchanged network by the tag alone: every field counts, the keys
// the daemon never hands back included, and nothing of them shows.
TEST(CompleteTag, DiffersWithEveryFieldAndShowsNoKey) {
    const auto tag = [](const AdapterConfig& c, const std::string& ssid, int priority = 7) {
        return wpa::CompleteTag(NetworkFields(c, ssid, priority));
    };
    const std::string open = tag(AdapterConfig{}, "Cafe");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(open.rfind("corvane:", 0), 0u) << open;
    // The part after the colon has a fixed 32 characters, whatever the length of the fields.
    EXPECT_EQ(open.size(), std::string("corvane:").size() + 32);
    EXPECT_EQ(tag(AdapterConfig{}, "Cafe"), open) << "the same fields, the same tag";
    const std::pair<const char*, std::string> others[] = {
        {"another SSID", tag(AdapterConfig{}, "Cafe2")},
        {"another priority", tag(AdapterConfig{}, "Cafe", 8)},
        {"a passphrase", tag(WpaPsk("correct horse battery"), "Cafe")},
        {"another passphrase", tag(WpaPsk("correct horse staple"), "Cafe")},
        {"WEP keys", tag(Wep(0), "Cafe")},
    };
    std::set<std::string> seen = {open};
    for (const auto& [what, other] : others) {
        SCOPED_TRACE(what);
        // The set starts with the open network's tag and grows with each row, so a tag must differ
        // from all those before it.
        EXPECT_TRUE(seen.insert(other).second) << "the same tag as another row";
        // Both passphrases contain this word, so finding it would mean that key text had leaked
        // into the tag.
        EXPECT_EQ(other.find("correct"), std::string::npos);
    }
}

TEST(CompleteTag, OnlyCorvanesTagsAreOwn) {
    // The quotes are part of the expected value, as in the id_str field. The bare name and the
    // name with 32 hex digits count as own; an empty suffix, a longer name, a missing quote or an
    // error reply does not.
    const std::pair<const char*, bool> rows[] = {
        {"\"corvane\"", true},   {"\"corvane:0123456789abcdef0123456789abcdef\"", true},
        {"\"corvane:\"", false}, {"\"corvanes\"", false},
        {"\"mine\"", false},     {"corvane", false},
        {"FAIL\n", false},
    };
    for (const auto& [idStr, own] : rows) {
        SCOPED_TRACE(idStr);
        EXPECT_EQ(wpa::IsOwnTag(idStr), own);
    }
}

TEST(NetworkFields, WepSendsOnlyTheKeysThatAreThere) {
    for (const auto& [auth, alg] :
         std::map<int, std::string>{{0, "OPEN"}, {1, "SHARED"}, {2, "OPEN SHARED"}}) {
        SCOPED_TRACE(alg);
        const auto f = Fields(Wep(auth), "Office");
        EXPECT_EQ(f.at("auth_alg"), alg);
        EXPECT_EQ(f.at("wep_key0"), "0102030405");
        // The empty slot is skipped without renumbering the rest. The third key stays wep_key2, so
        // wep_tx_keyidx 2 still points at it.
        EXPECT_EQ(f.count("wep_key1"), 0u);
        EXPECT_EQ(f.at("wep_key2"), "a1b2c3d4e5");
        EXPECT_EQ(f.at("wep_tx_keyidx"), "2");
    }
}

TEST(NetworkFields, KeysOfADisabledEncryptionStayBehind) {
    AdapterConfig c = Wep(0);
    // The keys stay in the configuration, and the privacy mode alone decides that they are not
    // sent.
    c.privacyMode = 0;
    EXPECT_EQ(Fields(c, "Cafe").count("wep_key0"), 0u);
}

TEST(NetworkFields, WpaPassphraseIsQuotedAndARawKeyIsNot) {
    // The quotes around the value mark it as a passphrase. Quotes inside it are passed on without
    // escaping.
    EXPECT_EQ(Fields(WpaPsk("say \"hello\" now"), "Home").at("psk"), "\"say \"hello\" now\"");
    const std::string raw(64, 'f');
    // 64 hex digits are the key itself and go without quotes; with them the value would be taken
    // as a passphrase.
    EXPECT_EQ(Fields(WpaPsk(raw), "Home").at("psk"), raw);
    EXPECT_EQ(Fields(WpaPsk(raw), "Home").at("key_mgmt"), "WPA-PSK");
}

TEST(NetworkFields, AdHocNamesItsFrequencyAndBeacon) {
    AdapterConfig c;
    c.infrastructure = false;
    c.channel = 14;
    c.beaconInterval = 250;
    const auto f = Fields(c, "Party");
    EXPECT_EQ(f.at("mode"), "1");
    // Channels 1 to 13 follow 2407 + 5 * channel, but channel 14 does not: the formula would give
    // 2477 where 2484 is right.
    EXPECT_EQ(f.at("frequency"), "2484");
    EXPECT_EQ(f.at("beacon_int"), "250");
}

TEST(NetworkFields, AnyNetworkHasNoSsidAndNoPreference) {
    for (const char* any : {"ANY", ""}) {
        SCOPED_TRACE(any);
        const auto f = Fields(AdapterConfig{}, any);
        EXPECT_EQ(f.count("ssid"), 0u);
        // The priority of 7 passed in by Fields is replaced by 0, so named networks are preferred.
        EXPECT_EQ(f.at("priority"), "0");
    }
}

TEST(NetworkFields, WhatTheDaemonCannotExpressGivesNothing) {
    AdapterConfig adHoc;
    adHoc.infrastructure = false;
    // An ad hoc cell needs a name, so "ANY" gives an empty list, as does ad hoc combined with
    // WPA-PSK below.
    EXPECT_TRUE(NetworkFields(adHoc, "ANY", 1).empty());
    AdapterConfig adHocWpa = WpaPsk("passphrase");
    adHocWpa.infrastructure = false;
    EXPECT_TRUE(NetworkFields(adHocWpa, "Cell", 1).empty());
}

TEST(NetworkFields, EveryByteOfTheSsidIsHexEncoded) {
    // The length is passed explicitly, because the constructor would otherwise stop at the
    // embedded zero byte.
    const std::string ssid("a\n\"\0\xff", 5);
    EXPECT_EQ(Fields(AdapterConfig{}, ssid).at("ssid"), "610a2200ff");
}

ScanResult Bss(std::string ssid, std::string flags) {
    ScanResult r;
    r.ssid = std::move(ssid);
    r.flags = std::move(flags);
    return r;
}

struct RefusalCase {
    const char* name;
    std::vector<ScanResult> results;
    std::string ssid;
    AdapterConfig config;
    int expected;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, FollowsTheScanResults) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(RefusalFromScan(c.results, c.ssid, c.config), c.expected);
}

// An empty config stands for the default, an open infrastructure network. A refusal needs at least
// one infrastructure network with the wanted SSID and none that fits: with one WEP and one open
// "Lab", the open configuration is not refused. A WPA network asks for WPA even when the
// configuration has WEP keys, while an open network met with any encryption is a privacy mismatch.
const RefusalCase kRefusals[] = {
    {"OpenConfigWepNetwork", {Bss("Lab", "[WEP][ESS]")}, "Lab", {}, WLANDLL_AUTH_WEP_REQUIRED},
    {"OpenConfigWpaNetwork",
     {Bss("Lab", "[WPA2-PSK-CCMP][ESS]")},
     "Lab",
     {},
     WLANDLL_AUTH_WPA_REQUIRED},
    {"WepConfigOpenNetwork", {Bss("Lab", "[ESS]")}, "Lab", Wep(0), WLANDLL_AUTH_PRIVACY_MISMATCH},
    {"WepConfigWpaNetwork",
     {Bss("Lab", "[WPA-PSK-TKIP][ESS]")},
     "Lab",
     Wep(0),
     WLANDLL_AUTH_WPA_REQUIRED},
    {"MatchingNetwork", {Bss("Lab", "[WEP][ESS]")}, "Lab", Wep(2), WLANDLL_AUTH_NONE},
    {"OneOfTwoMatches",
     {Bss("Lab", "[WEP][ESS]"), Bss("Lab", "[ESS]")},
     "Lab",
     {},
     WLANDLL_AUTH_NONE},
    {"OtherSsidIgnored", {Bss("Lab2", "[WEP][ESS]")}, "Lab", {}, WLANDLL_AUTH_NONE},
    {"NothingInRange", {}, "Lab", {}, WLANDLL_AUTH_NONE},
    {"AnyNetworkNeverRefused", {Bss("Lab", "[WEP][ESS]")}, "ANY", {}, WLANDLL_AUTH_NONE},
    {"AdHocCellIgnoredInInfrastructure", {Bss("Lab", "[WEP][IBSS]")}, "Lab", {}, WLANDLL_AUTH_NONE},
    {"WpaConfigOpenNetwork",
     {Bss("Lab", "[ESS]")},
     "Lab",
     WpaPsk("passphrase"),
     WLANDLL_AUTH_PRIVACY_MISMATCH},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
