/*
 * Checks which adapter library calls applying a profile makes, with which arguments and in which
 * order. The fixture fills one profile record and brings up an adapter; a test then changes a few
 * fields, applies the record and reads the calls back as lines of text. Some tests compare the
 * entire list, others a slice of it or single entries. The record is passed by reference and its
 * ssid can come back shortened, so two tests look at the record as well as at the calls.
 */
#include "adapter_fixture.h"
#include "settings/settings_file.h"

namespace {

using Calls = std::vector<std::string>;

class ApplySettings : public test::AdapterTest {
protected:
    ApplySettings() {
        record.networkMode = kInfrastructure;
        record.ssid = "HomeNet";
        record.channel = 6;
        record.encryptionMode = kWep;
        record.keyLength = 128;
        // The record counts keys from 1 and the library from 0, so this 2 is expected as
        // API_SetDefaultKeyID(1).
        record.defaultKey = 2;
        record.authenticationMode = kAuthAuto;
        record.wepKeys64 = {"1111111111", "2222222222", "3333333333", "4444444444"};
        record.wepKeys128 = {std::string(26, 'A'), std::string(26, 'B'), std::string(26, 'C'),
                             std::string(26, 'D')};
        record.wpaPassphrase = "secret passphrase";
        record.preamble = kPreambleShort;
        record.fragmentationThreshold = 2346;
        record.rtsThreshold = 512;
        record.powerSaveMode = kMaxPowerSave;
        record.transmitPower = kTxPower75;
        record.autoRate = 0;
        record.fixedRateIndex = kRate2M;
        Load("[Adapter]\nPresent=1\n");
        EXPECT_EQ(g_adapter.CheckAdapter(), 1);
        // Comes after CheckAdapter so that the calls made while opening the adapter stay out of
        // the lists compared below.
        StartJournal();
    }

    ProfileRecord record;
};

// The whole list is compared, so an extra, missing or moved call fails. With a key length of 128
// the four keys come from wepKeys128, and the SSID goes out last.
TEST_F(ApplySettings, WepWithAutomaticAuthenticationSendsTheFullSequence) {
    g_adapter.ApplySettings(record);
    EXPECT_EQ(Journal(), (Calls{
                             "API_SetNetworkType(1)",
                             "API_SetPrivacy(1, 128)",
                             "API_SetAuthenticationMode(2)",
                             "API_SetWEPKey(0, 128, \"AAAAAAAAAAAAAAAAAAAAAAAAAA\")",
                             "API_SetWEPKey(1, 128, \"BBBBBBBBBBBBBBBBBBBBBBBBBB\")",
                             "API_SetWEPKey(2, 128, \"CCCCCCCCCCCCCCCCCCCCCCCCCC\")",
                             "API_SetWEPKey(3, 128, \"DDDDDDDDDDDDDDDDDDDDDDDDDD\")",
                             "API_SetDefaultKeyID(1)",
                             "API_SetPreambleMode(2)",
                             "API_SetFragmentationThreshold(2346)",
                             "API_SetRTSThreshold(512)",
                             "API_SetPowerSaveMode(1)",
                             "API_SetIEEEMode(0)",
                             "API_SetTxRate(0, 1)",
                             "API_SetTxPower(6, 75)",
                             "API_SetChannel(6)",
                             "API_SetBeaconInterval(100)",
                             "API_SetSSID(\"HomeNet\")",
                         }));
}

TEST_F(ApplySettings, KeysFollowTheAuthenticationMode) {
    struct Case {
        int mode, keyLength;
        int networkMode;
        Calls keyCalls;  // between API_SetAuthenticationMode and API_SetPreambleMode
    };
    const std::string psk = "(2, \"secret passphrase\", \"HomeNet\")";
    // A WEP key length other than 64 or 128, here 40, sends no keys but still the default key
    // number. A kWpaPsk profile in an ad hoc cell uses the same call as kWpaNone. kWpa and the
    // unknown mode 9 send nothing in this stretch.
    const Case cases[] = {
        {kOpenSystem,
         64,
         kInfrastructure,
         {"API_SetWEPKey(0, 64, \"1111111111\")", "API_SetWEPKey(1, 64, \"2222222222\")",
          "API_SetWEPKey(2, 64, \"3333333333\")", "API_SetWEPKey(3, 64, \"4444444444\")",
          "API_SetDefaultKeyID(1)"}},
        {kSharedKey, 40, kInfrastructure, {"API_SetDefaultKeyID(1)"}},
        {kWpa, 128, kInfrastructure, {}},
        {kWpaPsk, 128, kInfrastructure, {"API_SetWPAPSKKey" + psk}},
        {kWpaPsk, 128, kAdHoc, {"API_SetWPANoneKey" + psk}},
        {kWpaNone, 128, kAdHoc, {"API_SetWPANoneKey" + psk}},
        {9, 128, kInfrastructure, {}},
    };
    for (const Case& c : cases) {
        // Restarting the journal for each case drops the lines of the case before, so the searches
        // below find this case's calls.
        StartJournal();
        record.authenticationMode = c.mode;
        record.keyLength = c.keyLength;
        record.networkMode = c.networkMode;
        g_adapter.ApplySettings(record);
        Calls calls = Journal();
        auto from = std::find_if(calls.begin(), calls.end(), [](const std::string& s) {
            return s.starts_with("API_SetAuthenticationMode");
        });
        auto to = std::find_if(calls.begin(), calls.end(), [](const std::string& s) {
            return s.starts_with("API_SetPreamble");
        });
        // Must stop the test: without the first marker, from + 1 would step past the end of the
        // list.
        ASSERT_TRUE(from != calls.end() && to != calls.end());
        EXPECT_EQ(Calls(from + 1, to), c.keyCalls) << "mode " << c.mode << ", " << c.keyLength;
    }
}

TEST_F(ApplySettings, ChannelFifteenIsTheDomainsFirstChannelButNotForTheTransmitPower) {
    // Cleared first, so that the 10 expected below has to come from ApplyDomain, which works from
    // the country name set before it.
    g_domainFirstChannel = 0;
    g_countryName = "France";
    settings::ApplyDomain();
    // The marker's value is 15. The channel call gets the domain's first channel, 10, in its
    // place, while the power call still gets the 15.
    record.channel = kDomainFirstChannelMarker;
    StartJournal();
    g_adapter.ApplySettings(record);
    Calls calls = Journal();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "API_SetChannel(10)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "API_SetTxPower(15, 75)"), calls.end());
}

TEST_F(ApplySettings, TransmitPowerCodesBecomePercent) {
    // Codes 0 to 5 have their own percentage; a code outside that range, such as 6 or -1, gives
    // full power.
    const std::pair<int, int> cases[] = {{0, 0},  {1, 12},  {2, 25},  {3, 50},
                                         {4, 75}, {5, 100}, {6, 100}, {-1, 100}};
    for (auto [code, percent] : cases) {
        StartJournal();
        record.transmitPower = code;
        // Called directly, so the journal holds this one call. Its first argument is the record's
        // channel, 6.
        g_adapter.SetTxPower(record);
        EXPECT_EQ(Journal(), Calls{"API_SetTxPower(6, " + std::to_string(percent) + ")"}) << code;
    }
}

TEST_F(ApplySettings, TheAnyNetworkEntryBecomesAnyAfterThePassphraseGotTheFullText) {
    record.ssid = "ANY (First Available Access Point)";
    record.authenticationMode = kWpaPsk;
    g_adapter.ApplySettings(record);
    // The shortening is done in the caller's record, not in a copy.
    EXPECT_EQ(record.ssid, "ANY");
    Calls calls = Journal();
    EXPECT_EQ(calls.back(), "API_SetSSID(\"ANY\")");
    // The passphrase call carries the long text, which shows that it was made before the SSID was
    // shortened.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "API_SetWPAPSKKey(2, \"secret passphrase\", \"ANY (First Available Access "
                        "Point)\")"),
              calls.end());
}

TEST_F(ApplySettings, LongSsidsAreCutToThirtyTwoCharacters) {
    // 40 characters, of which the cut removes exactly the eight digits.
    record.ssid = std::string(32, 'x') + "12345678";
    g_adapter.ApplySettings(record);
    EXPECT_EQ(record.ssid, std::string(32, 'x'));
    EXPECT_EQ(Journal().back(), "API_SetSSID(\"" + std::string(32, 'x') + "\")");
}

TEST_F(ApplySettings, SsidsFromTheAirReachTheAdapterAsTheyAre) {
    record.ssid = "quote\" back\\slash \xe9";
    g_adapter.ApplySettings(record);
    // The backslashes belong to the journal's notation: a quote and a backslash get one in front,
    // and the byte E9 is written as \xE9.
    EXPECT_EQ(Journal().back(), "API_SetSSID(\"quote\\\" back\\\\slash \\xE9\")");
}

TEST_F(ApplySettings, AnAdHocCellUsesTheAdHocIeeeMode) {
    record.networkMode = kAdHoc;
    // The two modes differ, so taking the infrastructure one by mistake would show up as 7 instead
    // of 3.
    record.ieeeModeAdHoc = 3;
    record.ieeeModeInfrastructure = 7;
    g_adapter.ApplySettings(record);
    Calls calls = Journal();
    EXPECT_EQ(calls.front(), "API_SetNetworkType(0)");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "API_SetIEEEMode(3)"), calls.end());
}

}  // namespace
