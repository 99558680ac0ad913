#pragma once

#include <string>

// Every text the program shows, looked up by section and English wording in the language
// file ".\MultiLanguage.tmp". The English wording is the answer when the file has no entry,
// so the program works without the file; translating means editing its values.
class CLanguageTable {
public:
    virtual ~CLanguageTable() = default;

    // Creates the language file when there is none: from the translation shipped for the
    // user's locale if there is one, else with the English texts.
    void Init();
    // As Init, with `translation` (a language file to start from; empty for none) in place of
    // the shipped one.
    void InitFrom(const std::string& translation);
    void SetPath();
    std::string Lookup(const std::string& section, const std::string& key);

private:
    std::string m_strPath;
};

extern CLanguageTable g_languageTable;

constexpr const char* kLanguageFile = ".\\MultiLanguage.tmp";

namespace language {

struct DefaultEntry {
    const char* section;
    const char* key;
    const char* value;
};

// The entries the language file is created with, in file order. "Auto" of "Advanced Tab"
// appears twice: the second write replaces the first with the same text.
extern const DefaultEntry kDefaultEntries[];
extern const size_t kDefaultEntryCount;

// The language of the user's messages, from the first of LC_ALL, LC_MESSAGES and LANG that
// is set: "de" for "de_DE.UTF-8"; empty for "C", "POSIX" or a value that names none.
std::string LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// The translation shipped for the user's language, <language>.ini in the folder installed
// beside the program; empty when the locale names no language.
std::string ShippedTranslation();

}  // namespace language
