#pragma once

#include <string>

// Every text the program shows, looked up by section and English wording in the language
// file ".\MultiLanguage.tmp". The English wording is the answer when the file has no entry,
// so the program works without the file; translating means editing its values.
class CLanguageTable {
public:
    virtual ~CLanguageTable() = default;

    // Creates the language file with the English texts when there is none.
    void Init();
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

}  // namespace language
