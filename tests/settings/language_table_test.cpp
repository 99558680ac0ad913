#include "settings/language_table.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/scratch_dir.h"

namespace {

constexpr const char* kFile = "MultiLanguage.tmp";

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
    test::ScratchDir dir;
    CLanguageTable table;
};

TEST_F(LanguageTable, WithoutAFileEveryLookupIsItsKey) {
    EXPECT_EQ(table.Lookup("Main Dialog", "Wireless Configuration Utility"),
              "Wireless Configuration Utility");
    EXPECT_FALSE(test::Exists(kFile));
}

TEST_F(LanguageTable, InitWritesTwelveSectionsOfEnglishTextsInOrder) {
    table.Init();
    std::vector<std::string> lines = Lines(test::ReadFile(kFile));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[MultiLanguageSupport]");

    std::vector<std::pair<std::string, int>> sections;  // name, entry count
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].front() == '[')
            sections.emplace_back(lines[i].substr(1, lines[i].size() - 2), 0);
        else
            ++sections.back().second;
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"Tab Ctrl Name", 6}, {"Status Tab", 21},      {"Configuration Tab", 22},
        {"Profile Tab", 50},  {"Site Survey Tab", 15}, {"Statistics Tab", 9},
        {"About Tab", 36},    {"Advanced Tab", 25},    {"Main Dialog", 4},
        {"XP Dialog", 6},     {"Warning Dialog", 13},   {"System Tray", 5}};
    EXPECT_EQ(sections, expected);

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
    const std::string translated =
        "[MultiLanguageSupport]\r\n[Tab Ctrl Name]\r\nStatus=  Zustand  \r\nAbout=" +
        std::string(250, 'a') + "\r\n";
    test::WriteFile(kFile, translated);
    table.Init();
    EXPECT_EQ(test::ReadFile(kFile), translated);
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "Status"), "Zustand");
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "About"), std::string(199, 'a'));
    EXPECT_EQ(table.Lookup("Tab Ctrl Name", "Profile"), "Profile");
}

TEST_F(LanguageTable, AWorkingDirectoryThatTakesNoFilesLeavesTheKeys) {
    std::filesystem::current_path("/proc");
    table.Init();
    EXPECT_EQ(table.Lookup("Main Dialog", "Apply"), "Apply");
    std::filesystem::current_path(dir.path());
}

}  // namespace
