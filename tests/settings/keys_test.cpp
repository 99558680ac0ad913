/*
 * Checks WEP key generation and the scrambling of stored values against fixed results and general
 * properties. The generator tests fill four key slots from a passphrase and a key size in bytes,
 * and compare them with literal keys or with a second run. The scrambler tests work on the shared
 * g_scrambler and on the static CanStore, going through the printable range and its ends.
 */
#include <gtest/gtest.h>

#include "settings/value_scrambler.h"
#include "settings/wep_key_generator.h"

namespace {

using Keys = std::array<std::string, 4>;

// Expected keys were computed outside this code (a short script doing the same
// arithmetic, and a stock MD5).
struct KeyVector {
    const char* passphrase;
    Keys keys64;
    // One key is enough here, because the 128-bit size puts the same key in all four slots.
    const char* key128;
};

const KeyVector kVectors[] = {
    {"corvane",
     {"2C57451BEA", "FCF46F03AA", "40D0579026", "93EE680DD4"},
     "D9F715231C0BAC22CB24202BA0"},
    {"a", {"63CACE42D9", "F201F42A09", "D275059AF9", "B4721C60FD"}, "014842D480B571495A4A036379"},
    {"passw0rdABCD",
     {"5036FE2D3F", "9C78F966C0", "7ED54DE0E5", "8F95E580FC"},
     "B30F64D8C8F49E2999D30E6E59"},
};

TEST(WepKeyGenerator, MatchesIndependentlyComputedKeys) {
    CWepKeyGenerator generator;
    for (const KeyVector& v : kVectors) {
        Keys keys;
        generator.Generate(keys, v.passphrase, CWepKeyGenerator::k64BitKeyBytes);
        EXPECT_EQ(keys, v.keys64) << v.passphrase;
        generator.Generate(keys, v.passphrase, CWepKeyGenerator::k128BitKeyBytes);
        EXPECT_EQ(keys, Keys({v.key128, v.key128, v.key128, v.key128})) << v.passphrase;
    }
}

TEST(WepKeyGenerator, SixtyFourBitSeedFoldsPositionsModuloFour) {
    CWepKeyGenerator generator;
    Keys a, b;
    generator.Generate(a, "ABCDEFGH", CWepKeyGenerator::k64BitKeyBytes);
    // Swapping the halves keeps A and E at positions 0 and 4, which fold together, and likewise
    // the other pairs. The literal keys below rule out a generator that ignores its input.
    generator.Generate(b, "EFGHABCD", CWepKeyGenerator::k64BitKeyBytes);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, Keys({"37DD5A0741", "BFF1CBA1E2", "026897D4F4", "7AE69BC4DD"}));
}

TEST(WepKeyGenerator, OneTwentyEightBitUsesTheFirstSixtyFourCharacters) {
    CWepKeyGenerator generator;
    const std::string longer(70, 'x');
    Keys a, b;
    generator.Generate(a, longer, CWepKeyGenerator::k128BitKeyBytes);
    generator.Generate(b, longer.substr(0, 64), CWepKeyGenerator::k128BitKeyBytes);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], "C1BB4F81D892B2D57947682AEB");
}

TEST(WepKeyGenerator, LeavesTheKeysAloneWithoutPassphraseOrKeySize) {
    CWepKeyGenerator generator;
    // The mix of filled and empty slots shows both a cleared key and a filled-in one.
    const Keys untouched = {"k1", "", "k3", "k4"};
    for (auto [passphrase, bytes] : {std::pair{"", 5}, {"", 13}, {"secret", 0}, {"secret", 29}}) {
        Keys keys = untouched;
        generator.Generate(keys, passphrase, bytes);
        EXPECT_EQ(keys, untouched) << '"' << passphrase << "\" " << bytes;
    }
}

TEST(ValueScrambler, RoundTripsPrintableValuesOfEveryLength) {
    std::string printable;
    for (char c = 0x20; c <= 0x7e; ++c)
        printable += c;
    for (size_t length = 0; length <= 160; ++length) {
        std::string plain;
        // Step 7 shares no factor with the 95 printable characters, so 95 steps visit them all.
        // The length shifts the start: length 1 gives "!", length 2 begins with a quote.
        for (size_t i = 0; i < length; ++i)
            plain += printable[(i * 7 + length) % printable.size()];
        std::string scrambled = g_scrambler.Scramble(plain);
        ASSERT_EQ(scrambled.size(), plain.size());
        // An empty value has nothing to change, so it equals its scrambled form.
        if (length > 0) {
            EXPECT_NE(scrambled, plain);
        }
        EXPECT_EQ(g_scrambler.Unscramble(scrambled), plain);
    }
}

TEST(ValueScrambler, PrintableValuesScrambleToBytesTheSettingsFileKeeps) {
    // Blank and tilde are the two ends of the printable range, repeated over 128 positions to
    // cover effects of position.
    std::string blanks(128, ' '), tildes(128, '~');
    for (const std::string& plain : {blanks, tildes}) {
        // Read as unsigned char, since a byte such as 0xfc would be negative in a signed char and
        // fail the lower bound. That bound keeps out line ends, blanks, quotes and "=".
        for (unsigned char c : g_scrambler.Scramble(plain)) {
            EXPECT_GE(c, 0x41);
            EXPECT_LE(c, 0xfc);
        }
    }
}

TEST(ValueScrambler, StorableMeansPrintableAscii) {
    EXPECT_TRUE(CValueScrambler::CanStore(" Any printable text ~!"));
    EXPECT_TRUE(CValueScrambler::CanStore(""));
    // One value each for a byte outside ASCII, a tab, a line break and DEL, which comes right
    // after the tilde.
    for (const char* s : {"caf\xc3\xa9", "tab\there", "line\nbreak", "\x7f"})
        EXPECT_FALSE(CValueScrambler::CanStore(s)) << s;
}

}  // namespace
