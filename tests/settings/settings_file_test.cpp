/*
 * Checks the general part of the settings file: its creation on a first start, the XP flags, the
 * first-run mark, the domain and the list column widths. The functions under test exchange their
 * results mainly through globals, so a test puts text into the file, calls a read function and
 * then looks at the globals. Several expectations depend on what a global held before the call,
 * because some reads leave it unchanged when the text is unusable. The last test repeats the main
 * steps where no file can be created.
 */
#include "settings/settings_file.h"

#include "settings/language_table.h"
#include "settings/value_scrambler.h"
#include "settings_fixture.h"

namespace {

using Settings = test::SettingsTest;

TEST_F(Settings, AFirstStartWritesTheDefaultsInOrderReadableByTheOwnerOnly) {
    settings::EnsureSettingsFile();

    // The whole file is compared as one string, so the order of sections and entries and the CR LF
    // line ends are part of what is fixed here.
    std::string expected =
        "[Current Setting]\r\n"
        "Current Profile=1\r\nProfile Number=1\r\nXPDialog=Enable\r\nXPZeroConfig=Disable\r\n"
        "Domain=United States\r\nFirstRun=Yes\r\n"
        "ProfileTabListCtrl1=155\r\nProfileTabListCtrl2=155\r\n"
        "SitesurveyTabListCtrl1=105\r\nSitesurveyTabListCtrl2=125\r\n"
        "SitesurveyTabListCtrl3=60\r\nSitesurveyTabListCtrl4=45\r\n"
        "SitesurveyTabListCtrl5=45\r\nSitesurveyTabListCtrl6=75\r\n";
    auto s = [](const char* plain) { return g_scrambler.Scramble(plain); };
    // The empty name stands for section 0 and "Default" for section 1; the two sections differ in
    // nothing but number and name.
    for (const char* name : {"", "Default"}) {
        expected += std::string("[Profile-") + (*name ? "1" : "0") + "]\r\n" +
                    "Profile Name=" + name + "\r\n" +
                    "Channel=7\r\nNetwork Mode=Infrastructure\r\nSSID=ANY\r\n"
                    "OperationalRateSet=Auto\r\nWEP Type=Disable\r\nPassphrase=Disable\r\n"
                    "Passphrase Key=" +
                    s("k7q2") + "\r\n" +
                    "WEP KeyLength=64bit\r\nWEP DefaultKey=1\r\nWEP AuthenticationMode=Auto\r\n"
                    "WEP 64bit Key1=" +
                    s("A7E3C5B9D2") + "\r\n" + "WEP 64bit Key2=" + s("B8F4D6C0E3") + "\r\n" +
                    "WEP 64bit Key3=" + s("C9A5E7D1F4") + "\r\n" +
                    "WEP 64bit Key4=" + s("DAB6F8E2A5") + "\r\n" +
                    "WEP128bit Key1=" + s("A7E3C5B9D2F6A8C4E0B3D7F5C9") + "\r\n" +
                    "WEP128bit Key2=" + s("B8F4D6C0E3A7B9D5F1C4E8A6D0") + "\r\n" +
                    "WEP128bit Key3=" + s("C9A5E7D1F4B8C0E6A2D5F9B7E1") + "\r\n" +
                    "WEP128bit Key4=" + s("DAB6F8E2A5C9D1F7B3E6A0C8F2") + "\r\n" +
                    "Preamble Type=Auto\r\nFragmentation Threshold=2432\r\nRTS Threshold=2432\r\n"
                    "Transmit Power=Auto\r\nPowerSave Mode=CAM\r\n";
    }
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(File().find("A7E3C5B9D2"), std::string::npos) << "keys are stored scrambled";
    EXPECT_EQ(test::Mode("OEM.tmp"), 0600u);
}

TEST_F(Settings, AnExistingFileOnlyGetsProfileOnesNameInTheCurrentLanguage) {
    test::WriteFile("MultiLanguage.tmp", "[Profile Tab]\r\nDefault=Standard\r\n");
    // An empty file still counts as existing, so the defaults are not filled in and only the name
    // entry is added.
    test::WriteFile("OEM.tmp", "");
    settings::EnsureSettingsFile();
    EXPECT_EQ(File(), "[Profile-1]\r\nProfile Name=Standard\r\n");

    // A name changed by hand is replaced by the word from the language table, while the channel
    // entry keeps its text down to the blank before 3.
    test::WriteFile("OEM.tmp", "[Profile-1]\r\nProfile Name=Renamed by hand\r\nChannel= 3\r\n");
    settings::EnsureSettingsFile();
    EXPECT_EQ(File(), "[Profile-1]\r\nProfile Name=Standard\r\nChannel= 3\r\n");
}

TEST_F(Settings, XpFlagsAreOffOnlyForTheExactWordDisable) {
    struct Case {
        const char* stored;  // nullptr: no key
        int enabled;
    };
    // " Disable " switches the flags off because outer blanks are stripped before the comparison.
    // Another letter case, an empty text or a missing key leaves them on.
    for (const Case& c : {Case{nullptr, 1}, Case{"Disable", 0}, Case{"disable", 1},
                          Case{"Enable", 1}, Case{"", 1}, Case{" Disable ", 0}}) {
        // Starts the row from a section without entries; otherwise the keys of an earlier row
        // would still be there when none is to be stored.
        test::WriteFile("OEM.tmp", "[Current Setting]\r\n");
        if (c.stored) {
            settings::Write(settings::kCurrentSetting, "XPDialog", c.stored);
            settings::Write(settings::kCurrentSetting, "XPZeroConfig", c.stored);
        }
        settings::ReadXPSettings();
        EXPECT_EQ(g_xpDialogEnabled, c.enabled) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(g_xpZeroConfig, c.enabled) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(Settings, FirstRunIsConsumedOnceAndOnlyByTheExactWordYes) {
    EXPECT_TRUE(settings::ConsumeFirstRun()) << "missing key defaults to Yes";
    // The first call stored "No", which this one finds, so the answer is true just once.
    EXPECT_FALSE(settings::ConsumeFirstRun());
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "FirstRun", ""), "No");

    settings::Write(settings::kCurrentSetting, "FirstRun", "yes");
    EXPECT_FALSE(settings::ConsumeFirstRun());
    // Text other than "Yes" is left as it stands; only a first run that was really consumed is
    // rewritten to "No".
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "FirstRun", ""), "yes");
}

// Telling the adapter, and waiting for it, is the caller's part.
TEST_F(Settings, ApplyDomainSetsThePlanAndGivesTheCountryCode) {
    struct Case {
        const char* domain;
        int plan, firstChannel;
        std::optional<int> code;
    };
    // Africa shows why the code is optional: 0 is a valid country code and must differ from no
    // match. Names match in exact letter case, so "france" finds nothing.
    for (const Case& c :
         {Case{"France", 4, 10, 5}, Case{"Israel", 7, 3, 6}, Case{"Africa", 2, 1, 0},
          Case{"United States", 0, 1, 10}, Case{"Narnia", -1, -1, std::nullopt},
          Case{"france", -1, -1, std::nullopt}}) {
        // No domain in the table sets -1, so finding it afterwards shows that an unknown name left
        // both globals untouched.
        g_channelPlan = g_domainFirstChannel = -1;
        sleeps.clear();
        settings::Write(settings::kCurrentSetting, "Domain", c.domain);
        settings::ReadDomain();
        EXPECT_EQ(settings::ApplyDomain(), c.code) << c.domain;
        EXPECT_EQ(g_countryName, c.domain);
        EXPECT_EQ(g_channelPlan, c.plan) << c.domain;
        EXPECT_EQ(g_domainFirstChannel, c.firstChannel) << c.domain;
        EXPECT_TRUE(sleeps.empty()) << c.domain;
    }
}

TEST_F(Settings, LoadDomainDoesNotWait) {
    // No domain is stored yet, so the name falls back to "United States" and gives plan 0 with
    // first channel 1.
    settings::LoadDomain();
    EXPECT_EQ(g_countryName, "United States");
    EXPECT_EQ(g_channelPlan, 0);
    EXPECT_EQ(g_domainFirstChannel, 1);
    settings::Write(settings::kCurrentSetting, "Domain", "France");
    settings::LoadDomain();
    EXPECT_EQ(g_channelPlan, 4);
    EXPECT_EQ(g_domainFirstChannel, 10);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(Settings, AnOverlongDomainIsCutToTheFieldAndMatchesNothing) {
    settings::Write(settings::kCurrentSetting, "Domain", "United States of Somewhere Else");
    settings::LoadDomain();
    EXPECT_EQ(g_countryName, "United States of So");
    EXPECT_EQ(g_channelPlan, 0);
    // This is the line that shows the missing match: "United States" would have set the first
    // channel to 1, whereas its plan is 0 as well. The name was cut to 19 characters before the
    // lookup.
    EXPECT_EQ(g_domainFirstChannel, 0);
}

TEST_F(Settings, ColumnWidthsReadTheirDefaultsAndSurviveASave) {
    // Nothing has been written at this point, so the widths come from the defaults for missing
    // entries.
    settings::ReadProfileListWidths();
    settings::ReadSiteSurveyListWidths();
    EXPECT_EQ(g_profileColumnWidths, (std::array<int, 2>{155, 155}));
    EXPECT_EQ(g_siteSurveyColumnWidths, (std::array<int, 6>{105, 125, 60, 45, 45, 75}));

    g_profileColumnWidths = {10, 20};
    g_siteSurveyColumnWidths = {1, 2, 3, 4, 5, 600};
    settings::SaveProfileListWidths();
    settings::SaveSiteSurveyListWidths();
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "SitesurveyTabListCtrl6", ""), "600");
    // Clears the arrays so that the values found below can only come from the file, not from the
    // assignment before the save.
    g_profileColumnWidths = {};
    g_siteSurveyColumnWidths = {};
    settings::ReadProfileListWidths();
    settings::ReadSiteSurveyListWidths();
    EXPECT_EQ(g_profileColumnWidths, (std::array<int, 2>{10, 20}));
    EXPECT_EQ(g_siteSurveyColumnWidths, (std::array<int, 6>{1, 2, 3, 4, 5, 600}));
}

TEST_F(Settings, AWidthThatIsNotANumberKeepsTheColumnAsItWas) {
    settings::Write(settings::kCurrentSetting, "ProfileTabListCtrl1", "wide");
    settings::ReadProfileListWidths();
    // The 0 is what the first column held before the call. The second has no entry at all and
    // therefore gets its default of 155: unusable text and a missing entry are treated
    // differently.
    EXPECT_EQ(g_profileColumnWidths, (std::array<int, 2>{0, 155}));
}

TEST_F(Settings, AWorkingDirectoryThatTakesNoFilesYieldsDefaultsAndNoCrash) {
    // The settings file is found relative to the working directory, and /proc refuses new files
    // even to a privileged user, unlike a directory that is merely write-protected.
    std::filesystem::current_path("/proc");
    settings::EnsureSettingsFile();
    settings::ReadXPSettings();
    settings::ReadProfileListWidths();
    // A missing key would normally answer true, but "No" cannot be stored here, and the question
    // would then come back at every start.
    EXPECT_FALSE(settings::ConsumeFirstRun()) << "a choice that cannot be kept is not asked for";
    settings::LoadDomain();
    EXPECT_EQ(g_countryName, "United States");
    EXPECT_EQ(g_xpDialogEnabled, 1);
    EXPECT_EQ(g_profileColumnWidths, (std::array<int, 2>{155, 155}));
    // Returns to the fixture's own directory, so that the process does not stay in /proc after the
    // test.
    std::filesystem::current_path(dir.path());
}

}  // namespace
