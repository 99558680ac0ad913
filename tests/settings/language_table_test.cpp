/*
 * Tests the table of interface texts: how its file is created, read and, at first start, taken
 * from a translation. The fixtures give each test a scratch directory and a fresh CLanguageTable;
 * a test prepares files there, calls Init or InitFrom, then looks at the file's bytes or at Lookup
 * results. The remaining tests need no fixture: one compares the German translation with the
 * built-in entries, the other checks how a language is chosen from locale values.
 */
#include "settings/language_table.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <vector>

#include "platform/profile_string.h"
#include "support/scratch_dir.h"

namespace {

constexpr const char* kFile = "MultiLanguage.tmp";

// Splits at CRLF and drops the line ends. Text after the last CRLF is not returned but fails the
// check: for "a\r\nb" start stops at 3 while the size is 4.
std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = content.find("\r\n", start)) != std::string::npos) {
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, content.size()) << "every line ends with CRLF";
    return lines;
}

class LanguageTable : public ::testing::Test {
protected:
    // Declared before the table, so the directory exists before the table is built and outlives
    // it. The tests use relative file names and so need it as the working directory.
    test::ScratchDir dir;
    CLanguageTable table;
};

TEST_F(LanguageTable, WithoutAFileEveryLookupIsItsKey) {
    EXPECT_EQ(table.Lookup("Main Dialog", "Wireless Configuration Utility"),
              "Wireless Configuration Utility");
    // A lookup must not create the file; that is left to Init and InitFrom.
    EXPECT_FALSE(test::Exists(kFile));
}

TEST_F(LanguageTable, InitWritesTwelveSectionsOfEnglishTextsInOrder) {
    table.Init();
    std::vector<std::string> lines = Lines(test::ReadFile(kFile));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[MultiLanguageSupport]");

    std::vector<std::pair<std::string, int>> sections;  // name, entry count
    // Starts after the heading checked above. The loop needs non-empty lines and a section before
    // the first entry, because front() and back() require something to return.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].front() == '[')
            sections.emplace_back(lines[i].substr(1, lines[i].size() - 2), 0);
        else
            ++sections.back().second;
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"Tab Ctrl Name", 6}, {"Status Tab", 21},      {"Configuration Tab", 22},
        {"Profile Tab", 50},  {"Site Survey Tab", 17}, {"Statistics Tab", 9},
        {"About Tab", 36},    {"Advanced Tab", 25},    {"Main Dialog", 4},
        {"XP Dialog", 6},     {"Warning Dialog", 20},  {"System Tray", 5}};
    // Comparing vectors checks the order of the sections as well as their entry counts, which add
    // up to 221.
    EXPECT_EQ(sections, expected);

    // These are compared as whole lines, so blanks count: "  Method=  Method" is not found if the
    // file has them trimmed. Quotes may stand in the text while the key goes without them.
    for (const char* line :
         {"Status=Status", "  Method=  Method", "WPA=WPA-PSK", "CharactersNum=(8-63 characters)",
          "Creating new profile. Remember to Save!=Creating new profile. Remember to \"Save\"!",
          "Date Reserved=", "Copyright=Copyright", "Utility Date=April 21, 2004",
          "Wireless Configuration Utility=VORLANX KX4036E Wireless Configuration Utility",
          "WEP128Length=Invalid length.Please type in 26 digit Hex number.",
          "Connect to=Connect to"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

TEST_F(LanguageTable, LookupsFollowTheFileRules) {
    table.Init();
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    };
    // Blanks before a text are dropped on reading, so "  Default WEP" gives "Default WEP". An
    // entry with nothing after the "=" gives an empty text and not its key.
    for (const Case& c : {
             Case{"Profile Tab", "Modified. Remember to save!", "Modified. Remember to \"Save\"!"},
             Case{"profile tab", "Method", "Method"},
             Case{"Profile Tab", "  Default WEP", "Default WEP"},
             Case{"About Tab", "Date Reserved", ""},
             Case{"Advanced Tab", "Auto", "Auto"},
             Case{"Advanced Tab", "Maximum", "Maximum"},
             Case{"Configuration Tab", "Manual Entry:", "Manual Entry:"},
             Case{"Main Dialog", "Wireless Configuration Utility",
                  "VORLANX KX4036E Wireless Configuration Utility"},
         }) {
        EXPECT_EQ(table.Lookup(c.section, c.key), c.text) << c.section << "/" << c.key;
    }
}

TEST_F(LanguageTable, AnExistingFileIsTheTranslatorsAndIsNotCompleted) {
    // Holds three cases for the lookups below: a text with blanks around it, one of 250
    // characters, and no entry at all for "Profile".
    const std::string translated =
        "[MultiLanguageSupport]\r\n[Tab Ctrl Name]\r\nStatus=  Zustand  \r\nAbout=" +
        std::string(250, 'a') + "\r\n";
    test::WriteFile(kFile, translated);
    table.Init();
    EXPECT_EQ(test::ReadFile(kFile), translated);
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "Status"), "Zustand");
    // A longer text is cut to 199 bytes, here from 250.
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "About"), std::string(199, 'a'));
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "Profile"), "Profile");
}

TEST_F(LanguageTable, AWorkingDirectoryThatTakesNoFilesLeavesTheKeys) {
    // /proc accepts no new files even from root, whom a directory without write permission would
    // not stop.
    std::filesystem::current_path("/proc");
    table.Init();
    EXPECT_EQ(table.Lookup("Main Dialog", "Apply"), "Apply");
    // Runs even when the lookup check fails, as EXPECT does not end the test, so the process is
    // not left in /proc.
    std::filesystem::current_path(dir.path());
}

// The German file holds every entry of the table in its section, so a text added to the
// table and not translated shows up here.
TEST(GermanLanguageFile, HoldsEveryEntryOfTheTable) {
    const std::string file = CORVANE_TRANSLATIONS_SOURCE "/de.ini";
    ASSERT_TRUE(test::Exists(file));
    // Accepts one to four bytes per character, with the lead byte fixing how many continuation
    // bytes follow. "Ü" is C3 9C and passes by the second alternative; a lone Latin-1 DC does not
    // match.
    const std::regex utf8(
        "([\\x01-\\x7f]|[\\xc2-\\xdf][\\x80-\\xbf]|[\\xe0-\\xef][\\x80-\\xbf]{2}|"
        "[\\xf0-\\xf4][\\x80-\\xbf]{3})*");
    // The control character in front keeps this default from being mistaken for a real
    // translation. An entry present but empty yields an empty string and counts as translated.
    constexpr const char* kMissing = "\x01missing";
    for (size_t i = 0; i < language::kDefaultEntryCount; ++i) {
        const language::DefaultEntry& entry = language::kDefaultEntries[i];
        SCOPED_TRACE(std::string(entry.section) + " / " + entry.key);
        // Larger than the 199 bytes a lookup returns, so that an overlong translation shows its
        // excess instead of being cut to a passing length.
        char value[400];
        GetPrivateProfileStringA(entry.section, entry.key, kMissing, value, sizeof value,
                                 file.c_str());
        const std::string text = value;
        EXPECT_NE(text, kMissing) << "not translated";
        // A lookup returns at most 199 bytes: a longer value would be cut, maybe inside a
        // character.
        EXPECT_LT(text.size(), 200u);
        EXPECT_TRUE(std::regex_match(text, utf8)) << "not UTF-8: " << text;
        // The program fills in "%s" where the English text has it.
        EXPECT_EQ(text.find("%s") == std::string::npos,
                  std::string_view(entry.value).find("%s") == std::string_view::npos)
            << text;
    }
}

// Adds the path of the real German translation to the scratch directory and table of the base
// fixture, for the tests of InitFrom.
class FirstStart : public LanguageTable {
protected:
    const std::string german = CORVANE_TRANSLATIONS_SOURCE "/de.ini";
};

TEST_F(FirstStart, WithATranslationStartsFromIt) {
    table.InitFrom(german);
    const std::string content = test::ReadFile(kFile);
    EXPECT_EQ(Lines(content)[0], "[MultiLanguageSupport]");
    // The new file is readable and writable by its owner alone.
    EXPECT_EQ(test::Mode(kFile), 0600u);
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "Configuration"), "Konfiguration");
    EXPECT_EQ(table.Lookup("Main Dialog", "Apply"), "Übernehmen");
    EXPECT_EQ(table.Lookup("Profile Tab", "Method"), "Verfahren");
    // An empty translation stays empty and does not fall back to the key.
    EXPECT_EQ(table.Lookup("About Tab", "Date Reserved"), "");
}

TEST_F(FirstStart, TranslationLineEndsBecomeCrLf) {
    // Mixes both kinds of line end: a lone LF gains a CR, an existing CRLF must not gain a second
    // one, and the blank line stays.
    test::WriteFile("xx.ini", "[MultiLanguageSupport]\n\n[Main Dialog]\r\nApply=Anwenden\n");
    table.InitFrom("xx.ini");
    EXPECT_EQ(test::ReadFile(kFile),
              "[MultiLanguageSupport]\r\n\r\n[Main Dialog]\r\nApply=Anwenden\r\n");
}

TEST_F(FirstStart, AnUnusableTranslationGivesTheEnglishFile) {
    std::filesystem::create_directory("folder.ini");
    test::WriteFile("empty.ini", "");
    // In turn: no name, a file that does not exist, a directory, and a file without content.
    for (const char* translation : {"", "none.ini", "folder.ini", "empty.ini"}) {
        SCOPED_TRACE(translation);
        // InitFrom leaves an existing file alone, so without this the later turns would only see
        // the first turn's file. Removing a file that is not there is no error.
        std::filesystem::remove(kFile);
        table.InitFrom(translation);
        EXPECT_EQ(table.Lookup("Main Dialog", "Wireless Configuration Utility"),
                  "VORLANX KX4036E Wireless Configuration Utility");
        // The heading, twelve section lines, and one entry line fewer than the table has entries.
        EXPECT_EQ(Lines(test::ReadFile(kFile)).size(), 1 + 12 + language::kDefaultEntryCount - 1);
    }
}

TEST_F(FirstStart, AnExistingFileIsLeftAlone) {
    const std::string english = "[MultiLanguageSupport]\r\n[Tab Ctrl Name]\r\nStatus=Status\r\n";
    test::WriteFile(kFile, english);
    table.InitFrom(german);
    EXPECT_EQ(test::ReadFile(kFile), english);
    // The German file would give "Konfiguration"; getting the key back shows that nothing was
    // merged into the existing file.
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "Configuration"), "Configuration");
}

TEST(LocaleLanguage, IsTheLanguageOfTheFirstLocaleVariableSet) {
    struct Case {
        const char *lcAll, *lcMessages, *lang, *language;
    };
    // The first value that is neither null nor empty decides, even if it names no language: "C" in
    // lcAll gives an empty result although lang is German. Region, encoding and modifier are cut
    // off, and names not starting with a lower-case language code, such as "De_DE", give nothing.
    for (const Case& c : {
             Case{nullptr, nullptr, "de_DE.UTF-8", "de"},
             Case{nullptr, nullptr, "de_AT@euro", "de"},
             Case{nullptr, nullptr, "de", "de"},
             Case{nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
             Case{"en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "en"},
             Case{"", "", "de_DE.UTF-8", "de"},  // set but empty counts as unset
             Case{nullptr, nullptr, "C.UTF-8", ""},
             Case{nullptr, nullptr, "POSIX", ""},
             Case{"C", nullptr, "de_DE.UTF-8", ""},
             Case{nullptr, nullptr, "../../etc/passwd", ""},
             Case{nullptr, nullptr, "De_DE", ""},
             Case{nullptr, nullptr, nullptr, ""},
         }) {
        // Null pointers are shown as "-", because a std::string cannot be built from null.
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
                     (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(language::LocaleLanguage(c.lcAll, c.lcMessages, c.lang), c.language);
    }
}

}  // namespace
