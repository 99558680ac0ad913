/*
 * Supplies the program's texts from a language file that a translator can edit. Init picks a
 * shipped translation by the user's locale and creates the file from it; when none can be read,
 * the file is created from the built-in English entries instead. Lookup then asks the file for
 * each text and falls back on the key itself, which is why most keys are the English wording. The
 * texts are not kept in memory here: Init and Lookup share just the file's path, and each sets it
 * before use.
 */
#include "settings/language_table.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/profile_string.h"

#include "settings/settings_io.h"

// The shared table for the whole program. Call Init before the first Lookup that should show
// translated texts: as long as there is no file, lookups just give back their keys.
CLanguageTable g_languageTable;

namespace language {

// clang-format off
const DefaultEntry kDefaultEntries[] = {
    {"Tab Ctrl Name", "Status", "Status"},
    {"Tab Ctrl Name", "Configuration", "Configuration"},
    {"Tab Ctrl Name", "Profile", "Profile"},
    {"Tab Ctrl Name", "Site Survey", "Site Survey"},
    {"Tab Ctrl Name", "Statistics", "Statistics"},
    {"Tab Ctrl Name", "About", "About"},

    {"Status Tab", "Connected To:", "Connected To:"},
    {"Status Tab", "Network Mode:", "Network Mode:"},
    {"Status Tab", "Channel:", "Channel:"},
    {"Status Tab", "Transmit Rate:", "Transmit Rate:"},
    {"Status Tab", "Encryption:", "Encryption:"},
    {"Status Tab", "Data Transmitted:", "Data Transmitted:"},
    {"Status Tab", "Data Received:", "Data Received:"},
    {"Status Tab", "Signal Strength:", "Signal Strength:"},
    {"Status Tab", "Link Quality:", "Link Quality:"},
    {"Status Tab", "Scanning...", "Scanning..."},
    {"Status Tab", "Enable Encryption to join this BSS/IBSS", "Enable Encryption to join this BSS/IBSS"},
    {"Status Tab", "802.11 Ad-Hoc", "802.11 Ad-Hoc"},
    {"Status Tab", "Infrastructure", "Infrastructure"},
    {"Status Tab", "11 Mbps", "11 Mbps"},
    {"Status Tab", "5.5 Mbps", "5.5 Mbps"},
    {"Status Tab", "2 Mbps", "2 Mbps"},
    {"Status Tab", "1 Mbps", "1 Mbps"},
    {"Status Tab", "Disable", "Disable"},
    {"Status Tab", "64-bit WEP", "64-bit WEP"},
    {"Status Tab", "128-bit WEP", "128-bit WEP"},
    {"Status Tab", "WPA", "WPA"},

    {"Configuration Tab", "Network", "Network"},
    {"Configuration Tab", "Network Mode:", "Network Mode:"},
    {"Configuration Tab", "Network SSID:", "Network SSID:"},
    {"Configuration Tab", "Channel:", "Channel:"},
    {"Configuration Tab", "Security", "Security"},
    {"Configuration Tab", "Enable Encryption", "Enable Encryption"},
    {"Configuration Tab", "Key Length:", "Key Length:"},
    {"Configuration Tab", "Create with Passphrase:", "Create with Passphrase:"},
    {"Configuration Tab", "WEP:", "WEP:"},
    {"Configuration Tab", "Key 1:", "Key 1:"},
    {"Configuration Tab", "Key 2:", "Key 2:"},
    {"Configuration Tab", "Key 3:", "Key 3:"},
    {"Configuration Tab", "Key 4:", "Key 4:"},
    {"Configuration Tab", "Advanced Settings", "Advanced Settings"},
    {"Configuration Tab", "802.11 Ad-Hoc (Computer-to-Computer)", "802.11 Ad-Hoc (Computer-to-Computer)"},
    {"Configuration Tab", "Infrastructure (Access Point)", "Infrastructure (Access Point)"},
    {"Configuration Tab", "(First Available Access Point)", "(First Available Access Point)"},
    {"Configuration Tab", "40 / 64 Bit", "40 / 64 Bit"},
    {"Configuration Tab", "128 Bit", "128 Bit"},
    {"Configuration Tab", "WPA", "WPA-PSK"},
    {"Configuration Tab", "Passphrase", "Passphrase:"},
    {"Configuration Tab", "CharactersNum", "(8-63 characters)"},

    {"Profile Tab", "Profile", "Profile"},
    {"Profile Tab", "Profile Name:", "Profile Name:"},
    {"Profile Tab", "Save", "Save"},
    {"Profile Tab", "Delete", "Delete"},
    {"Profile Tab", "Activate", "Activate"},
    {"Profile Tab", "Configuration Settings", "Configuration Settings"},
    {"Profile Tab", "Values", "Values"},
    {"Profile Tab", "Profile:", "Profile:"},
    {"Profile Tab", "Status:", "Status:"},
    {"Profile Tab", "Default", "Default"},
    {"Profile Tab", "Network Mode", "Network Mode"},
    {"Profile Tab", "SSID", "SSID"},
    {"Profile Tab", "Transmit Rate", "Transmit Rate"},
    {"Profile Tab", "Channel", "Channel"},
    {"Profile Tab", "Encryption(WEP)", "Encryption(WEP)"},
    {"Profile Tab", "  Method", "  Method"},
    {"Profile Tab", "  Default WEP", "  Default WEP"},
    {"Profile Tab", "Power Saving", "Power Saving"},
    {"Profile Tab", "Transmit Power", "Transmit Power"},
    {"Profile Tab", "Preamble Type", "Preamble Type"},
    {"Profile Tab", "Fragmentation Threshold", "Fragmentation Threshold"},
    {"Profile Tab", "RTS/CTS Threshold", "RTS/CTS Threshold"},
    {"Profile Tab", "Creating new profile. Remember to Save!", "Creating new profile. Remember to \"Save\"!"},
    {"Profile Tab", "Press Activate to apply profile setting.", "Press \"Activate\" to apply profile setting."},
    {"Profile Tab", "Profile Setting", "Profile Setting"},
    {"Profile Tab", "Modified. Remember to Save!", "Modified. Remember to \"Save\"!"},
    {"Profile Tab", "Ad-Hoc", "Ad-Hoc"},
    {"Profile Tab", "Infrastructure", "Infrastructure"},
    {"Profile Tab", "Fully Automatic", "Fully Automatic"},
    {"Profile Tab", "11 Mbps", "11 Mbps"},
    {"Profile Tab", "5.5 Mbps", "5.5 Mbps"},
    {"Profile Tab", "2 Mbps", "2 Mbps"},
    {"Profile Tab", "1 Mbps", "1 Mbps"},
    {"Profile Tab", "Disable", "Disable"},
    {"Profile Tab", "Enable", "Enable"},
    {"Profile Tab", "Passphrase", "Passphrase"},
    {"Profile Tab", "Manual Entry", "Manual Entry"},
    {"Profile Tab", "WPA", "WPA"},
    {"Profile Tab", "Off", "Off"},
    {"Profile Tab", "Normal", "Normal"},
    {"Profile Tab", "Maximum", "Maximum"},
    {"Profile Tab", "Min.", "Min."},
    {"Profile Tab", "12.5%", "12.5%"},
    {"Profile Tab", "25%", "25%"},
    {"Profile Tab", "50%", "50%"},
    {"Profile Tab", "75%", "75%"},
    {"Profile Tab", "100%", "100%"},
    {"Profile Tab", "Auto", "Auto"},
    {"Profile Tab", "Short", "Short"},
    {"Profile Tab", "Long", "Long"},

    {"Site Survey Tab", "Status", "Status"},
    {"Site Survey Tab", "Rescan", "Rescan"},
    {"Site Survey Tab", "Connect", "Connect"},
    {"Site Survey Tab", "SSID", "SSID"},
    {"Site Survey Tab", "MAC Address", "MAC Address"},
    {"Site Survey Tab", "Channel", "Channel"},
    {"Site Survey Tab", "Signal", "Signal"},
    {"Site Survey Tab", "WEP", "WEP"},
    {"Site Survey Tab", "Mode", "Mode"},
    {"Site Survey Tab", "Scanning...", "Scanning..."},
    {"Site Survey Tab", "Finished", "Finished"},
    {"Site Survey Tab", "Yes", "Yes"},
    {"Site Survey Tab", "No", "No"},
    {"Site Survey Tab", "Ad-Hoc", "Ad-Hoc"},
    {"Site Survey Tab", "Infrastructure", "Infrastructure"},
    {"Site Survey Tab", "WPA", "WPA"},
    {"Site Survey Tab", "(hidden network)", "(hidden network)"},

    {"Statistics Tab", "Transmit/Receive Performance", "Transmit/Receive Performance"},
    {"Statistics Tab", "Transmit/Receive Statistics", "Transmit/Receive Statistics"},
    {"Statistics Tab", "Transmit", "Transmit"},
    {"Statistics Tab", "Receive", "Receive"},
    {"Statistics Tab", "Kbits:", "Kbits:"},
    {"Statistics Tab", "Packets:", "Packets:"},
    {"Statistics Tab", "Max.", "Max."},
    {"Statistics Tab", "Current", "Current"},
    {"Statistics Tab", "Kbps/sec", "Kbps/sec"},

    {"About Tab", "Device", "Device"},
    {"About Tab", "Device Name:", "Device Name:"},
    {"About Tab", "Regulatory Domain:", "Regulatory Domain:"},
    {"About Tab", "Driver Version:", "Driver Version:"},
    {"About Tab", "Driver Date:", "Driver Date:"},
    {"About Tab", "MAC Address:", "MAC Address:"},
    {"About Tab", "Wireless LAN Configuration Utility", "Wireless LAN Configuration Utility"},
    {"About Tab", "Version:", "Version:"},
    {"About Tab", "Date:", "Date:"},
    {"About Tab", "Copyright", "Copyright"},
    {"About Tab", "January", "January"},
    {"About Tab", "February", "February"},
    {"About Tab", "March", "March"},
    {"About Tab", "April", "April"},
    {"About Tab", "May", "May"},
    {"About Tab", "June", "June"},
    {"About Tab", "July", "July"},
    {"About Tab", "August", "August"},
    {"About Tab", "September", "September"},
    {"About Tab", "October", "October"},
    {"About Tab", "November", "November"},
    {"About Tab", "December", "December"},
    {"About Tab", "Date Reserved", ""},
    {"About Tab", "Africa", "Africa"},
    {"About Tab", "Asia", "Asia"},
    {"About Tab", "Australia", "Australia"},
    {"About Tab", "Canada", "Canada"},
    {"About Tab", "Europe", "Europe"},
    {"About Tab", "France", "France"},
    {"About Tab", "Israel", "Israel"},
    {"About Tab", "Japan", "Japan"},
    {"About Tab", "Mexico", "Mexico"},
    {"About Tab", "South America", "South America"},
    {"About Tab", "United States", "United States"},
    {"About Tab", "Utility Date", "April 21, 2004"},
    {"About Tab", "Driver Date", "March 29, 2004"},

    {"Advanced Tab", "Advanced Settings", "Advanced Settings"},
    {"Advanced Tab", "Transmit Rate:", "Transmit Rate:"},
    {"Advanced Tab", "Power Saving:", "Power Saving:"},
    {"Advanced Tab", "Transmit Power:", "Transmit Power:"},
    {"Advanced Tab", "Preamble Type:", "Preamble Type:"},
    {"Advanced Tab", "Fragmentation Threshold:", "Fragmentation Threshold:"},
    {"Advanced Tab", "RTS/CTS Threshold:", "RTS/CTS Threshold:"},
    {"Advanced Tab", "1 Mbps", "1 Mbps"},
    {"Advanced Tab", "2 Mbps", "2 Mbps"},
    {"Advanced Tab", "5.5 Mbps", "5.5 Mbps"},
    {"Advanced Tab", "11 Mbps", "11 Mbps"},
    {"Advanced Tab", "Fully Automatic", "Fully Automatic"},
    {"Advanced Tab", "Auto", "Auto"},
    {"Advanced Tab", "Long Tx Preamble", "Long Tx Preamble"},
    {"Advanced Tab", "Short Tx Preamble", "Short Tx Preamble"},
    {"Advanced Tab", "Auto", "Auto"},
    {"Advanced Tab", "Minimum", "Minimum"},
    {"Advanced Tab", "100 %", "100 %"},
    {"Advanced Tab", "75 %", "75 %"},
    {"Advanced Tab", "50 %", "50 %"},
    {"Advanced Tab", "25 %", "25 %"},
    {"Advanced Tab", "12.5 %", "12.5 %"},
    {"Advanced Tab", "(Disable)", "(Disable)"},
    {"Advanced Tab", "(Enable)", "(Enable)"},
    {"Advanced Tab", "OK", "OK"},
    {"Advanced Tab", "Cancel", "Cancel"},

    {"Main Dialog", "Wireless Configuration Utility", "VORLANX KX4036E Wireless Configuration Utility"},
    {"Main Dialog", "OK", "OK"},
    {"Main Dialog", "Cancel", "Cancel"},
    {"Main Dialog", "Apply", "Apply"},

    {"XP Dialog", "Disable Windows XP Configuration Manager", "Disable Windows XP Configuration Manager"},
    {"XP Dialog",
     "You need to disable Windows XP Wireless Configuration Manager to fully control your VORLANX Wireless Network Card using VORLANX Wireless Configuration Utility.",
     "You need to disable Windows XP Wireless Configuration Manager to fully control your VORLANX Wireless Network Card using VORLANX Wireless Configuration Utility."},
    {"XP Dialog", "Do you want to disable it ?", "Do you want to disable it ?"},
    {"XP Dialog", "Don't show this message again", "Don't show this message again"},
    {"XP Dialog", "Yes", "Yes"},
    {"XP Dialog", "No", "No"},

    {"Warning Dialog", "Warning", "Warning"},
    {"Warning Dialog", "Warning Title", "Vorlanx KX4036E Wireless Configuration Utility"},
    {"Warning Dialog", "Please input more than 8 characters.", "Please input more than 8 characters!"},
    {"Warning Dialog", "Please input WEP keys.", "Please input WEP keys."},
    {"Warning Dialog", "Station can't start a Ad-hoc without a SSID.", "Station can't start a Ad-hoc without a SSID."},
    {"Warning Dialog", "WEP64Length", "Invalid length.Please type in 10 digit Hex number."},
    {"Warning Dialog", "WEP128Length", "Invalid length.Please type in 26 digit Hex number."},
    {"Warning Dialog", "OK", "OK"},
    {"Warning Dialog", "The settings cannot be saved in %s. Changes last only until the utility ends.", "The settings cannot be saved in %s. Changes last only until the utility ends."},
    {"Warning Dialog", "The settings cannot be saved: %s is not a plain file of yours. Changes last only until the utility ends.", "The settings cannot be saved: %s is not a plain file of yours. Changes last only until the utility ends."},
    {"Warning Dialog", "The settings were not saved: another program is using the settings file %s. Try again in a moment.", "The settings were not saved: another program is using the settings file %s. Try again in a moment."},
    {"Warning Dialog", "%s cannot be read as a language file. The texts are shown in English.", "%s cannot be read as a language file. The texts are shown in English."},
    {"Warning Dialog", "Keys and passphrases can only hold English letters, digits, blanks and punctuation.", "Keys and passphrases can only hold English letters, digits, blanks and punctuation."},
    {"Warning Dialog", "The SSID must not contain a line break.", "The SSID must not contain a line break."},
    {"Warning Dialog", "The profile name must not contain a line break.", "The profile name must not contain a line break."},
    {"Warning Dialog", "The system's wireless manager refused the change.", "The system's wireless manager refused the change."},
    {"Warning Dialog", "The profile list is full. Delete a profile before you save a new one.", "The profile list is full. Delete a profile before you save a new one."},
    {"Warning Dialog", "The profiles could not be changed in the settings file.", "The profiles could not be changed in the settings file."},
    {"Warning Dialog", "The name of this network contains a line break or a zero byte, which the settings cannot hold. It cannot be chosen.", "The name of this network contains a line break or a zero byte, which the settings cannot hold. It cannot be chosen."},
    {"Warning Dialog", "This network does not broadcast its name. To join it, type its name as the SSID on the Configuration page.", "This network does not broadcast its name. To join it, type its name as the SSID on the Configuration page."},

    {"System Tray", "Open", "Open"},
    {"System Tray", "About", "About"},
    {"System Tray", "Exit", "Exit"},
    {"System Tray", "Scanning", "Scanning"},
    {"System Tray", "Connect to", "Connect to"},
};
// clang-format on

const size_t kDefaultEntryCount = std::size(kDefaultEntries);

// Returns the bare language code of the locale, or an empty string when there is none to use.
// "de_DE.UTF-8" gives "de"; "C" is too short and "POSIX" too long, so both give an empty string,
// which leads to the English defaults.
std::string LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    std::string_view locale;
    // The order is the one POSIX sets for messages: LC_ALL overrides LC_MESSAGES, which overrides
    // LANG.
    for (const char* value : {lcAll, lcMessages, lang}) {
        // A variable that is set but empty counts as unset, again as POSIX has it. The null test
        // has to come first, since getenv returns null for a missing variable.
        if (value != nullptr && *value != '\0') {
            // The first variable with a value decides, even if no language comes of it: LC_ALL=C
            // with LANG=de_DE gives an empty result, not "de".
            locale = value;
            break;
        }
    }
    // Cuts off territory, encoding and modifier, whichever comes first. Without any of them
    // find_first_of returns npos and the whole value stays; "pt_BR" and "pt_PT" both become "pt",
    // so they share one translation.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    // It becomes part of a path: only a language code passes.
    if (language.size() < 2 || language.size() > 3)
        return {};
    // Comparing with the range a to z, unlike islower, does not depend on the C locale. Dots,
    // slashes and capitals are all refused, so "DE" finds no translation.
    for (char c : language) {
        if (c < 'a' || c > 'z')
            return {};
    }
    // Up to here the code is only a view into the caller's string, so the result has to be a copy.
    return std::string(language);
}

// Builds the path where the translation for the user's language would be, or returns an empty
// string when the language or the program's own place is unknown. Whether a file is there is not
// looked at; TranslationText finds that out.
std::string ShippedTranslation() {
    const std::string language =
        LocaleLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // With an error_code passed in, read_symlink reports a failure here instead of throwing, and
    // the program goes on in English.
    std::error_code error;
    // On Linux this link leads to the running program itself, so the translations are found
    // whatever the current directory is and however the program was started.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (language.empty() || error)
        return {};
    // A program in /opt/x/bin with the language "de" looks for de.ini in the translations
    // directory, taken from /opt/x/bin. If that directory is configured as an absolute path, the /
    // operator drops the program's directory and uses it alone.
    return (program.parent_path() / CORVANE_TRANSLATIONS_DIR / (language + ".ini")).string();
}

}  // namespace language

namespace {

// The size in bytes, not letters, of the longest text Lookup can return, with its closing zero:
// 199 bytes of text. The longest built-in text, the explanation in "XP Dialog", takes 159, so a
// translation of it has 40 bytes to spare, and accented letters in UTF-8 use up more than one
// each.
constexpr unsigned kValueBufferSize = 200;

// The translation's text with CRLF line ends, as the program writes its files, without the
// last line's end; nothing when it is not a readable language file.
std::optional<std::string> TranslationText(const std::string& path) {
    // The empty path is what ShippedTranslation returns when it has nothing to offer, and it is
    // sorted out before the file system is asked. A file in any condition but kUsable is treated
    // just like a missing one.
    if (path.empty() ||
        platform::ProfileFileCondition(path.c_str()) != platform::FileCondition::kUsable)
        return std::nullopt;
    // Binary mode leaves the line ends as they are in the file, for the loop to deal with. If the
    // file cannot be opened, the first getline fails, the text stays empty and the result is
    // nothing.
    std::ifstream in(path, std::ios::binary);
    std::string text, line;
    // getline removes the "\n" and makes no extra line out of one that ends the file. So
    // "[A]\nx=1\n" gives two lines and the text "[A]\r\nx=1".
    for (bool first = true; std::getline(in, line); first = false) {
        // Takes off the "\r" of a CRLF file, so that files with either kind of line end, or a mix,
        // come out alike and no line gets two. The empty test guards back(), which is undefined on
        // an empty string.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The line end goes in front of each line but the first, which is what leaves the last
        // line without one. Blank lines in the middle are kept.
        text += first ? line : "\r\n" + line;
    }
    // Reaching the end of the file sets eof and fail but not bad, so bad means that reading broke
    // off. A text cut short that way is dropped whole rather than becoming a language file with
    // its later sections missing. A file that is empty or holds a single line break counts as no
    // translation either.
    if (in.bad() || text.empty())
        return std::nullopt;
    return text;
}

}  // namespace

// Costs one assignment and can be repeated freely, so whichever of InitFrom and Lookup runs first
// finds the path in place.
void CLanguageTable::SetPath() {
    m_strPath = kLanguageFile;
}

// The normal way in, with the translation chosen by the environment. InitFrom does all the work
// and accepts any path, so a caller can also name a translation directly.
void CLanguageTable::Init() {
    InitFrom(language::ShippedTranslation());
}

// Creates the language file from exactly one of two sources, the translation or the English
// defaults; they are never merged. An empty or unreadable path is no error here, it simply selects
// the defaults.
void CLanguageTable::InitFrom(const std::string& translation) {
    // Has to come before the creation below, which takes its target from m_strPath.
    SetPath();
    // An existing file is the translator's: it is neither examined nor completed. A new
    // one appears whole or not at all.
    if (std::optional<std::string> text = TranslationText(translation)) {
        // The translation goes in as it stands, with no entries added. A key it lacks is not
        // filled in from the defaults: Lookup will return the key itself, so that one text appears
        // as its key among the translated ones.
        platform::CreatePrivateProfile(m_strPath.c_str(), *text, {});
        // Without this return the English defaults would be offered for the same file as well.
        return;
    }
    // The defaults are turned into the entry type that the profile functions take, as the table in
    // this file has a type of its own.
    std::vector<platform::ProfileEntry> entries;
    entries.reserve(language::kDefaultEntryCount);
    // The table's order is kept, which has each section's entries next to each other. "Auto" is
    // listed twice in "Advanced Tab", both times with the same text, so it makes no difference
    // which of the two is read.
    for (const auto& entry : language::kDefaultEntries)
        entries.push_back({entry.section, entry.key, entry.value});
    // The second argument is the text the file begins with: the entire translation in the branch
    // above, only this section line here, with the entries passed separately.
    platform::CreatePrivateProfile(m_strPath.c_str(), "[MultiLanguageSupport]", entries);
}

// Returns the text for a key in a section, or the key when the file or the entry is missing. For
// "Save" that fallback reads well; for a key such as "WEP64Length" the bare name comes back.
// Placeholders like %s are returned unfilled, so a caller has to put in the file name itself.
std::string CLanguageTable::Lookup(const std::string& section, const std::string& key) {
    // Makes a lookup work even when Init has not run yet.
    SetPath();
    char buffer[kValueBufferSize];
    // The key is passed twice, first as the name to find and then as the default.
    // Lookup("Configuration Tab", "WPA") gives "WPA-PSK" from the default file, but "WPA" if that
    // entry is deleted. A text longer than the buffer is cut to fit, not reported.
    GetPrivateProfileStringA(section.c_str(), key.c_str(), key.c_str(), buffer, sizeof buffer,
                             m_strPath.c_str());
    // Copies the buffer up to its closing zero into a new string, which is needed because the
    // buffer ends with this call.
    return buffer;
}
