#include "settings/value_scrambler.h"

#include <algorithm>

#include "settings/scramble_key.h"

namespace {

constexpr size_t kKeyLength = sizeof kScrambleKey - 1;

constexpr bool KeyIsPrintable() {
    for (size_t i = 0; i < kKeyLength; ++i)
        if (kScrambleKey[i] < 0x21 || kScrambleKey[i] > 0x7e)
            return false;
    return true;
}
static_assert(kKeyLength == 160, "the scramble key must have 160 characters");
static_assert(KeyIsPrintable(), "the scramble key must be printable ASCII without blanks");

// Values never exceed the key; should one, the key repeats rather than running off its end.
unsigned char KeyAt(size_t i) {
    return static_cast<unsigned char>(kScrambleKey[i % kKeyLength]);
}

// A stored value is a C string: a NUL produced here would end it.
std::string CutAtNul(std::string s) {
    s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
    return s;
}

}  // namespace

CValueScrambler g_scrambler;

std::string CValueScrambler::Scramble(std::string plain) const {
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) + KeyAt(i));
    return CutAtNul(std::move(plain));
}

std::string CValueScrambler::Unscramble(std::string scrambled) const {
    for (size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>(static_cast<unsigned char>(scrambled[i]) - KeyAt(i));
    return CutAtNul(std::move(scrambled));
}

bool CValueScrambler::CanStore(std::string_view plain) {
    return std::all_of(plain.begin(), plain.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}
