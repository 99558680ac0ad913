#pragma once

#include <string>
#include <string_view>

// Hides the secrets of the settings file (WEP keys and passphrases) by adding a fixed key
// to them byte by byte. It keeps them from being read at a glance; it is not encryption.
class CValueScrambler {
public:
    virtual ~CValueScrambler() = default;

    std::string Scramble(std::string plain) const;
    std::string Unscramble(std::string scrambled) const;

    // Whether `plain` survives scrambling and the settings file unchanged: printable ASCII
    // only. Other bytes could scramble to a NUL, a line break or a blank at either end.
    static bool CanStore(std::string_view plain);
};

extern CValueScrambler g_scrambler;
