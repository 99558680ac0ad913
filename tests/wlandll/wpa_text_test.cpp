/*
 * Checks the text helpers of wpa_text.h, which turn a WPA daemon's replies into typed values and
 * test or encode text going the other way. The larger groups are table-driven: a case struct, a
 * constant table, an empty fixture taking the struct as parameter, one test body and an
 * instantiation that feeds the table in. Smaller groups loop over rows and use SCOPED_TRACE to say
 * which row failed. Refused input is expected as an empty optional, a zero or a missing entry,
 * depending on the function. No test changes shared state, so they can run in any order, but
 * tables built from helper strings must stay below those strings.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "wlandll/wlandll.h"
#include "wpa/wpa_text.h"

namespace wpa {
namespace {

using namespace std::string_literals;

// Every case table below starts with a name; failure messages show it instead of raw bytes.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
// GoogleTest finds this overload by argument-dependent lookup, because the case structs live in
// the same unnamed namespace. The constraint limits it to types with a name member, so strings,
// vectors and numbers keep GoogleTest's own printing.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Turns the name field into the last part of the test's name. GoogleTest requires these to be
// unique within an instantiation and made of letters and digits, so a new row needs a name without
// spaces, dashes or dots.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// ---------------------------------------------------------------------------------------------
// DecodeSsid: inputs are written the way the daemon's encoder writes them.

struct DecodeCase {
    const char* name;
    std::string escaped;
    // No value means the input must be refused. That differs from an empty string, which is the
    // correct result for an empty SSID.
    std::optional<std::string> bytes;
};

// Builds inputs right at the length limit. The part may be longer than one character: Repeat of a
// four-character hex escape, 32 times, gives 128 characters of input that stand for 32 bytes.
std::string Repeat(std::string_view part, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += part;
    }
    return out;
}

// Raw literals hold the escaped form, ordinary literals the decoded bytes. The s suffix is needed
// where the bytes contain NUL, since a plain literal would be cut at the first one. The limit of
// 32 counts decoded bytes, not input characters: 32 hex escapes pass with 128 characters, while 32
// letters plus one escaped tab make 33 bytes and are refused. A bad escape refuses the whole text;
// no decoded prefix is returned.
const DecodeCase kDecodeCases[] = {
    {"Plain", "HomeNet", "HomeNet"},
    {"Empty", "", ""s},
    {"EscapedBackslash", R"(a\\b)", "a\\b"},
    {"EscapedBackslashBeforeLetter", R"(\\x41)", "\\x41"},
    {"EscapedQuotes", R"(\"quoted\")", "\"quoted\""},
    {"EscapedTab", R"(a\tb)", "a\tb"},
    {"EscapedNewline", R"(line1\nline2)", "line1\nline2"},
    {"EscapedCarriageReturn", R"(a\rb)", "a\rb"},
    {"EscapedEscapeByte", R"(\e[31m)", "\x1b[31m"},
    {"NulByteKept", R"(a\x00b)", "a\0b"s},
    {"OnlyNulBytes", R"(\x00\x00\x00)", "\0\0\0"s},
    {"NonUtf8Bytes", R"(\xff\xfe)", "\xff\xfe"},
    {"OtherControlByte", R"(\x01\x1f\x7f)", "\x01\x1f\x7f"},
    {"EscapedUtf8", R"(caf\xc3\xa9)", "caf\xc3\xa9"},
    {"RawUtf8PassedThrough", "caf\xc3\xa9 \xe2\x98\x95", "caf\xc3\xa9 \xe2\x98\x95"},
    {"UpperCaseHexAccepted", R"(\xAB\xcD)", "\xab\xcd"},
    {"ThirtyTwoPlainBytes", Repeat("a", 32), Repeat("a", 32)},
    {"ThirtyTwoHexEscapedBytes", Repeat(R"(\xff)", 32), Repeat("\xff", 32)},
    {"ThirtyTwoEscapedBackslashes", Repeat(R"(\\)", 32), Repeat("\\", 32)},
    {"ThirtyThreePlainBytesRefused", Repeat("a", 33), std::nullopt},
    {"ThirtyThreeHexEscapedBytesRefused", Repeat(R"(\x00)", 33), std::nullopt},
    {"ThirtyTwoPlusOneEscapedRefused", Repeat("a", 32) + R"(\t)", std::nullopt},
    {"TrailingBackslashRefused", R"(abc\)", std::nullopt},
    {"LoneBackslashRefused", R"(\)", std::nullopt},
    {"HexWithoutDigitsRefused", R"(ab\x)", std::nullopt},
    {"HexWithOneDigitAtEndRefused", R"(ab\x4)", std::nullopt},
    {"HexWithOneDigitThenTextRefused", R"(\x4g)", std::nullopt},
    {"HexWithNonHexDigitsRefused", R"(\xZZ)", std::nullopt},
    {"UnknownEscapeRefused", R"(a\qb)", std::nullopt},
    {"EscapedSingleQuoteRefused", R"(a\'b)", std::nullopt},
};

class DecodeSsidTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSsidTest, GivesTheBytesOrNothing) {
    const DecodeCase& c = GetParam();
    // Compares whole optionals, so a refusal and an empty SSID cannot be mistaken for one another.
    EXPECT_EQ(DecodeSsid(c.escaped), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeSsidTest, ::testing::ValuesIn(kDecodeCases), kCaseName);

// ---------------------------------------------------------------------------------------------
// ParseScanResults

constexpr char kHeader[] = "bssid / frequency / signal level / flags / ssid\n";

// Puts a tab after each of the first four fields and none after the SSID. An empty SSID therefore
// still leaves the fourth tab in place, and the line counts as five fields with the last one
// empty. A real tab inside the SSID argument adds a sixth field, which the too-many-fields case
// uses.
std::string Line(std::string_view bssid, std::string_view frequency, std::string_view level,
                 std::string_view flags, std::string_view ssid) {
    std::string line;
    for (std::string_view field : {bssid, frequency, level, flags}) {
        line += field;
        line += '\t';
    }
    line += ssid;
    return line + "\n";
}

// These good lines are joined into the scan table below. Objects in one source file are
// initialised from top to bottom, so they have to be defined before the table that copies their
// text.
const std::string kFirst = Line("02:00:00:00:00:01", "2412", "-40", "[WPA2-PSK-CCMP][ESS]", "One");
const std::string kLast = Line("02:00:00:00:00:03", "2462", "-80", "[ESS]", "Three");

// What a parsed line should hold, with the BSSID as six bytes and the SSID already unescaped.
// Flags are kept as the raw bracketed text.
struct ExpectedResult {
    Bssid bssid;
    int frequency;
    int level;
    std::string flags;
    std::string ssid;
};

// Must match kFirst field by field, as kLastResult must match kLast; changing one of the lines
// means changing its result too.
const ExpectedResult kFirstResult = {
    {0x02, 0, 0, 0, 0, 0x01}, 2412, -40, "[WPA2-PSK-CCMP][ESS]", "One"};
const ExpectedResult kLastResult = {{0x02, 0, 0, 0, 0, 0x03}, 2462, -80, "[ESS]", "Three"};

struct ScanCase {
    const char* name;
    std::string text;
    std::vector<ExpectedResult> results;
};

// A broken line between two good ones: only the broken one may go.
ScanCase Skipped(const char* name, const std::string& badLine) {
    // Having a good line on both sides catches both ways to go wrong: a parser that stops at the
    // broken line loses kLast and returns one result, and one that keeps the broken line returns
    // three.
    return {name, kHeader + kFirst + badLine + kLast, {kFirstResult, kLastResult}};
}

// The header contains no tab, so it has too few fields wherever it stands, and text without a
// header parses the same way. An escaped tab is a backslash and a letter, so it does not split the
// line: left\tright arrives as one field and is decoded afterwards. The overflow row uses
// 99999999999, above the largest int of 2147483647, and must drop the line instead of wrapping to
// some other frequency.
const ScanCase kScanCases[] = {
    {"EmptyText", "", {}},
    {"HeaderOnly", kHeader, {}},
    {"HeaderAndSeveralLines",
     kHeader + kFirst + Line("02:00:00:00:00:02", "2437", "-60", "[WEP][ESS]", "Two") + kLast,
     {kFirstResult, {{0x02, 0, 0, 0, 0, 0x02}, 2437, -60, "[WEP][ESS]", "Two"}, kLastResult}},
    {"WithoutHeader", kFirst + kLast, {kFirstResult, kLastResult}},
    {"LastLineWithoutNewline",
     kHeader + kFirst + "02:00:00:00:00:03\t2462\t-80\t[ESS]\tThree",
     {kFirstResult, kLastResult}},
    {"UpperCaseBssid",
     Line("AA:BB:CC:DD:EE:FF", "2484", "-92", "[IBSS]", "Adhoc"),
     {{{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, 2484, -92, "[IBSS]", "Adhoc"}}},
    {"EscapedTabInSsidStaysOneField",
     Line("02:00:00:00:00:04", "2417", "-55", "[ESS]", R"(left\tright)"),
     {{{0x02, 0, 0, 0, 0, 0x04}, 2417, -55, "[ESS]", "left\tright"}}},
    {"HostileSsidDecoded",
     Line("02:00:00:00:00:05", "2422", "-55", "[ESS]", R"(\"a\\b\x00\xff\n)"),
     {{{0x02, 0, 0, 0, 0, 0x05}, 2422, -55, "[ESS]", "\"a\\b\0\xff\n"s}}},
    {"HiddenNetworkEmptySsid",
     Line("02:00:00:00:00:06", "2427", "-70", "[ESS]", ""),
     {{{0x02, 0, 0, 0, 0, 0x06}, 2427, -70, "[ESS]", ""}}},
    {"EmptyFlags",
     Line("02:00:00:00:00:07", "2432", "-70", "", "NoFlags"),
     {{{0x02, 0, 0, 0, 0, 0x07}, 2432, -70, "", "NoFlags"}}},
    {"LowAndZeroLevels",
     Line("02:00:00:00:00:08", "2442", "-100", "[ESS]", "Far") +
         Line("02:00:00:00:00:09", "2447", "0", "[ESS]", "Zero"),
     {{{0x02, 0, 0, 0, 0, 0x08}, 2442, -100, "[ESS]", "Far"},
      {{0x02, 0, 0, 0, 0, 0x09}, 2447, 0, "[ESS]", "Zero"}}},
    Skipped("ShortBssidSkipped", Line("02:00:00:00:01", "2437", "-60", "[ESS]", "Bad")),
    Skipped("NonHexBssidSkipped", Line("02:00:00:00:00:0g", "2437", "-60", "[ESS]", "Bad")),
    Skipped("NonNumericFrequencySkipped", Line("02:00:00:00:00:02", "24x7", "-60", "[ESS]", "Bad")),
    Skipped("EmptyFrequencySkipped", Line("02:00:00:00:00:02", "", "-60", "[ESS]", "Bad")),
    Skipped("OverflowingFrequencySkipped",
            Line("02:00:00:00:00:02", "99999999999", "-60", "[ESS]", "Bad")),
    Skipped("NonNumericSignalSkipped", Line("02:00:00:00:00:02", "2437", "-6o", "[ESS]", "Bad")),
    Skipped("FractionalSignalSkipped", Line("02:00:00:00:00:02", "2437", "-60.5", "[ESS]", "Bad")),
    Skipped("TooFewFieldsSkipped", "02:00:00:00:00:02\t2437\t-60\t[ESS]\n"),
    Skipped("TooManyFieldsSkipped", Line("02:00:00:00:00:02", "2437", "-60", "[ESS]", "a\tb")),
    Skipped("MalformedSsidEscapeSkipped",
            Line("02:00:00:00:00:02", "2437", "-60", "[ESS]", R"(bad\q)")),
    Skipped("SsidOver32BytesSkipped",
            Line("02:00:00:00:00:02", "2437", "-60", "[ESS]", std::string(33, 's'))),
    Skipped("EmptyLineSkipped", "\n"),
    Skipped("HeaderInTheMiddleSkipped", kHeader),
};

class ParseScanResultsTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ParseScanResultsTest, KeepsEveryGoodLineInOrder) {
    const ScanCase& c = GetParam();
    const std::vector<ScanResult> results = ParseScanResults(c.text);
    // Has to be an ASSERT: the loop indexes both vectors with the same i and would read past the
    // end of the shorter one if the sizes differed.
    ASSERT_EQ(results.size(), c.results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("result " + std::to_string(i));
        EXPECT_EQ(results[i].bssid, c.results[i].bssid);
        EXPECT_EQ(results[i].frequency, c.results[i].frequency);
        EXPECT_EQ(results[i].level, c.results[i].level);
        EXPECT_EQ(results[i].flags, c.results[i].flags);
        EXPECT_EQ(results[i].ssid, c.results[i].ssid);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseScanResultsTest, ::testing::ValuesIn(kScanCases), kCaseName);

// ---------------------------------------------------------------------------------------------
// ParseKeyValues

constexpr char kStatus[] =
    "bssid=02:00:00:00:01:00\n"
    "freq=2437\n"
    "ssid=my\\\"net\n"
    "id=0\n"
    "mode=station\n"
    "wpa_state=COMPLETED\n"
    "address=02:00:00:00:00:01\n";

TEST(ParseNetworkIdsTest, ReadsTheIdsAfterTheHeader) {
    // An SSID may itself start with digits and a tab-free text; only the first field counts.
    const char* list =
        "network id / ssid / bssid / flags\n"
        "0\thome\tany\t[CURRENT]\n"
        "3\t12 Main St\tany\t[DISABLED]\n"
        "junk line\n"
        "12\t\tany\t\n";
    // The list gives 0, 3 and 12: the SSID that begins with 12 adds nothing to the row of network
    // 3, the line without a numeric first field is dropped without ending the list, and the last
    // row counts although its SSID and flags are empty.
    EXPECT_EQ(wpa::ParseNetworkIds(list), (std::vector<int>{0, 3, 12}));
    EXPECT_TRUE(wpa::ParseNetworkIds("network id / ssid / bssid / flags\n").empty());
    EXPECT_TRUE(wpa::ParseNetworkIds("").empty());
}

TEST(ParseKeyValuesTest, ReadsAStatusText) {
    const auto values = ParseKeyValues(kStatus);
    // One entry for each of the seven lines, so a line that was split wrongly or lost shows here
    // even if the lookups below succeed.
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(values.at("bssid"), "02:00:00:00:01:00");
    EXPECT_EQ(values.at("freq"), "2437");
    EXPECT_EQ(values.at("id"), "0");
    EXPECT_EQ(values.at("mode"), "station");
    EXPECT_EQ(values.at("wpa_state"), "COMPLETED");
    EXPECT_EQ(values.at("address"), "02:00:00:00:00:01");
    // The value stays escaped; the SSID decoder undoes it.
    EXPECT_EQ(values.at("ssid"), R"(my\"net)");
    // Shows the two steps a caller takes for an SSID: look up the escaped value, then decode it.
    EXPECT_EQ(DecodeSsid(values.at("ssid")), "my\"net");
}

struct KeyValueCase {
    const char* name;
    std::string text;
    const char* key;
    // No value means the key must be absent, while an empty string means it is present with
    // nothing after the equals sign.
    std::optional<std::string> value;
};

// A line is split at its first equals sign only, so passphrase=a=b==c gives the value a=b==c. A
// repeated key keeps its first value: id=0 followed by id=1 reads as 0. Lines with no equals sign
// or with nothing before it are passed over, and parsing goes on with the next line.
const KeyValueCase kKeyValueCases[] = {
    {"ValueContainingEquals", "passphrase=a=b==c\n", "passphrase", "a=b==c"},
    {"EmptyValueKept", "ssid=\n", "ssid", ""},
    {"FirstDuplicateWins", "id=0\nid=1\n", "id", "0"},
    {"LastLineWithoutNewline", "freq=2412\nlevel=-50", "level", "-50"},
    {"LineWithoutEqualsSkipped", "garbage\nfreq=2412\n", "garbage", std::nullopt},
    {"LineWithoutEqualsDoesNotStopParsing", "garbage\nfreq=2412\n", "freq", "2412"},
    {"EmptyKeySkipped", "=orphan\nfreq=2412\n", "", std::nullopt},
    {"LineBreaksNotPartOfValue", "a=1\n\nb=2\n", "a", "1"},
    {"EmptyText", "", "freq", std::nullopt},
};

class ParseKeyValuesCaseTest : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(ParseKeyValuesCaseTest, FindsTheValue) {
    const KeyValueCase& c = GetParam();
    const auto values = ParseKeyValues(c.text);
    const auto it = values.find(std::string_view(c.key));
    // Folds the lookup into an optional so that one comparison covers both a wrong value and a key
    // that should not be there.
    const std::optional<std::string> value =
        it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseKeyValuesCaseTest, ::testing::ValuesIn(kKeyValueCases),
                         kCaseName);

// ---------------------------------------------------------------------------------------------
// ParseBssid and ParseInt

struct BssidCase {
    const char* name;
    const char* text;
    std::optional<Bssid> bssid;
};

// The accepted form is exactly 17 characters: six pairs of hex digits in either case with five
// colons between them. Nothing is trimmed, so a leading space or a trailing newline is a refusal.
// The all-zero address parses as a valid value and is not treated as missing.
const BssidCase kBssidCases[] = {
    {"LowerCase", "0a:1b:2c:3d:4e:5f", Bssid{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}},
    {"UpperCase", "0A:1B:2C:3D:4E:5F", Bssid{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}},
    {"AllZero", "00:00:00:00:00:00", Bssid{}},
    {"AllOnes", "ff:ff:ff:ff:ff:ff", Bssid{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
    {"Empty", "", std::nullopt},
    {"FiveGroups", "02:00:00:00:00", std::nullopt},
    {"SevenGroups", "02:00:00:00:00:00:00", std::nullopt},
    {"TrailingColon", "02:00:00:00:00:00:", std::nullopt},
    {"DashSeparated", "02-00-00-00-00-00", std::nullopt},
    {"NoSeparators", "020000000000", std::nullopt},
    {"OneDigitGroup", "2:00:00:00:00:00", std::nullopt},
    {"ThreeDigitGroup", "002:00:00:00:00:00", std::nullopt},
    {"NonHexDigit", "02:00:00:00:00:0g", std::nullopt},
    {"LeadingSpace", " 02:00:00:00:00:00", std::nullopt},
    {"TrailingNewline", "02:00:00:00:00:00\n", std::nullopt},
};

class ParseBssidTest : public ::testing::TestWithParam<BssidCase> {};

TEST_P(ParseBssidTest, AcceptsOnlySixColonSeparatedHexPairs) {
    EXPECT_EQ(ParseBssid(GetParam().text), GetParam().bssid);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseBssidTest, ::testing::ValuesIn(kBssidCases), kCaseName);

struct IntCase {
    const char* name;
    const char* text;
    std::optional<int> value;
};

// The whole text must be the number, with a minus as the only sign allowed. Both ends of the int
// range are covered along with their neighbours one step outside. The smallest value needs care in
// a parser: reading 2147483648 first and negating it afterwards would already have overflowed.
const IntCase kIntCases[] = {
    {"Zero", "0", 0},
    {"Positive", "2437", 2437},
    {"Negative", "-92", -92},
    {"LeadingZeros", "007", 7},
    {"Largest", "2147483647", INT_MAX},
    {"Smallest", "-2147483648", INT_MIN},
    {"Empty", "", std::nullopt},
    {"LoneMinus", "-", std::nullopt},
    {"DoubleMinus", "--1", std::nullopt},
    {"PlusSign", "+5", std::nullopt},
    {"TrailingJunk", "12a", std::nullopt},
    {"LeadingJunk", "a12", std::nullopt},
    {"LeadingSpace", " 12", std::nullopt},
    {"TrailingSpace", "12 ", std::nullopt},
    {"TrailingNewline", "12\n", std::nullopt},
    {"Fraction", "1.5", std::nullopt},
    {"HexPrefix", "0x10", std::nullopt},
    {"OverflowByOne", "2147483648", std::nullopt},
    {"UnderflowByOne", "-2147483649", std::nullopt},
    {"FarOverflow", "99999999999999999999", std::nullopt},
};

class ParseIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntTest, AcceptsOnlyAWholeDecimalInt) {
    EXPECT_EQ(ParseInt(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseIntTest, ::testing::ValuesIn(kIntCases), kCaseName);

// ---------------------------------------------------------------------------------------------
// Channels and frequencies

TEST(ChannelTest, EveryChannelRoundTrips) {
    // Indexed by channel minus one. Channels 1 to 13 follow 2407 + 5 × channel, so channel 6 is
    // 2437, but channel 14 sits at 2484 where that formula would give 2477. Writing the values out
    // keeps the test from repeating the arithmetic it is checking.
    constexpr int kFrequencies[] = {2412, 2417, 2422, 2427, 2432, 2437, 2442,
                                    2447, 2452, 2457, 2462, 2467, 2472, 2484};
    for (int channel = 1; channel <= 14; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        const int mhz = kFrequencies[channel - 1];
        EXPECT_EQ(FrequencyFromChannel(channel), mhz);
        EXPECT_EQ(ChannelFromFrequency(mhz), channel);
    }
}

// The values near the band catch a formula applied too widely. 2407 would come out as channel 0
// and 2477 as channel 14, though neither is a channel centre, and 2414 would round down to channel
// 1 by integer division. INT_MIN is included because subtracting the base frequency from it before
// a range check would overflow.
TEST(ChannelTest, FrequenciesOutsideTheBandGiveZero) {
    for (const int mhz : {2407, 2411, 2413, 2414, 2473, 2477, 2482, 2483, 2485, 2489, 5180, 5825, 0,
                          -1, -2412, INT_MIN, INT_MAX}) {
        SCOPED_TRACE("frequency " + std::to_string(mhz));
        EXPECT_EQ(ChannelFromFrequency(mhz), 0);
    }
}

// 36 is a real channel in the 5 GHz band, but only the 2.4 GHz numbers are mapped here. The
// extreme ints would overflow if multiplied before the range check.
TEST(ChannelTest, ChannelsOutsideOneToFourteenGiveZero) {
    for (const int channel : {0, 15, -1, 36, INT_MIN, INT_MAX}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        EXPECT_EQ(FrequencyFromChannel(channel), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Signal, quality and rate

TEST(PercentFromDbmTest, TwicePlusHundredClamped) {
    // The percentage is 2 × (dBm + 100), held between 0 and 100. So -75 gives 50 and -51 gives 98,
    // while -120 works out at -40 and becomes 0, and -30 works out at 140 and becomes 100.
    struct Row {
        int dbm;
        int percent;
    };
    for (const Row& row : {Row{-120, 0}, Row{-101, 0}, Row{-100, 0}, Row{-99, 2}, Row{-75, 50},
                           Row{-51, 98}, Row{-50, 100}, Row{-30, 100}, Row{0, 100}}) {
        SCOPED_TRACE(std::to_string(row.dbm) + " dBm");
        EXPECT_EQ(PercentFromDbm(row.dbm), row.percent);
    }
}

struct QualityCase {
    const char* name;
    int dbm;
    // May be absent, or present with a placeholder; the rows with 0 and -9999 expect both to be
    // handled as if no noise had been given.
    std::optional<int> noise;
    int percent;
};

// With a real noise level the result is the distance between signal and noise, where 40 dB counts
// as 100 percent: -85 over -95 is 10 dB, hence 25. Without one it is the signal percentage. The
// placeholders must be caught before subtracting: -75 with -9999 would be a distance of 9924 and
// show 100 instead of 50, and with 0 the distance would be negative and show 0.
const QualityCase kQualityCases[] = {
    {"NoNoiseUsesSignalPercent", -75, std::nullopt, 50},
    {"NoisePlaceholderZeroUsesSignalPercent", -75, 0, 50},
    {"NoisePlaceholderMinus9999UsesSignalPercent", -75, -9999, 50},
    {"NoisePlaceholderWithStrongSignal", -40, -9999, 100},
    {"Snr40IsFull", -55, -95, 100},
    {"SnrAbove40IsClamped", -20, -95, 100},
    {"Snr20IsHalf", -75, -95, 50},
    {"Snr10IsQuarter", -85, -95, 25},
    {"SnrZeroIsNothing", -95, -95, 0},
    {"SignalBelowNoiseIsNothing", -100, -95, 0},
};

class QualityPercentTest : public ::testing::TestWithParam<QualityCase> {};

TEST_P(QualityPercentTest, FollowsSignalToNoise) {
    const QualityCase& c = GetParam();
    EXPECT_EQ(QualityPercent(c.dbm, c.noise), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, QualityPercentTest, ::testing::ValuesIn(kQualityCases), kCaseName);

// Indexes 0 to 3 stand for 1, 2, 5.5 and 11 Mbit/s. The rows 1.5, 3.75 and 8.25 lie exactly
// halfway between two rates and take the lower index, and 8.3 is just past the middle and takes
// the higher. Halves and quarters are exact in a double, so the ties are true ties. Rates outside
// the range go to the nearest end: 54 gives 3 and -1 gives 0.
TEST(RateIndexFromMbpsTest, NearestRateTiesGoLower) {
    struct Row {
        double mbps;
        int index;
    };
    for (const Row& row :
         {Row{1, 0}, Row{2, 1}, Row{5.5, 2}, Row{11, 3}, Row{6, 2}, Row{54, 3}, Row{0, 0},
          Row{-1, 0}, Row{1.5, 0}, Row{3.75, 1}, Row{8.25, 2}, Row{8.3, 3}}) {
        SCOPED_TRACE(std::to_string(row.mbps) + " Mbit/s");
        EXPECT_EQ(RateIndexFromMbps(row.mbps), row.index);
    }
}

// ---------------------------------------------------------------------------------------------
// SecurityFromFlags

struct SecurityCase {
    const char* name;
    const char* flags;
    bool privacy;
    int kind;
    bool adHoc;
};

// Encryption is read from the WEP, WPA, WPA2 and RSN groups. WPS and ESS say nothing about it, so
// a network showing only those stays open. All the WPA-type groups, SAE included, report the one
// WPA_PSK kind. The ad-hoc flag comes from IBSS and is independent of the encryption, as the last
// two rows show.
const SecurityCase kSecurityCases[] = {
    {"NoFlags", "", false, WLANDLL_SECURITY_NONE, false},
    {"OpenInfrastructure", "[ESS]", false, WLANDLL_SECURITY_NONE, false},
    {"OpenWithWpsIsNotEncrypted", "[WPS][ESS]", false, WLANDLL_SECURITY_NONE, false},
    {"Wep", "[WEP][ESS]", true, WLANDLL_SECURITY_WEP, false},
    {"WpaTkip", "[WPA-PSK-TKIP][ESS]", true, WLANDLL_SECURITY_WPA_PSK, false},
    {"Wpa2WithWps", "[WPA2-PSK-CCMP][WPS][ESS]", true, WLANDLL_SECURITY_WPA_PSK, false},
    {"WpaAndWpa2Mixed", "[WPA-PSK-CCMP+TKIP][WPA2-PSK-CCMP+TKIP][ESS]", true,
     WLANDLL_SECURITY_WPA_PSK, false},
    {"RsnSae", "[RSN-SAE-CCMP][ESS]", true, WLANDLL_SECURITY_WPA_PSK, false},
    {"OpenAdHoc", "[IBSS]", false, WLANDLL_SECURITY_NONE, true},
    {"WepAdHoc", "[WEP][IBSS]", true, WLANDLL_SECURITY_WEP, true},
};

class SecurityFromFlagsTest : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(SecurityFromFlagsTest, ReadsPrivacyKindAndMode) {
    const SecurityCase& c = GetParam();
    const Security s = SecurityFromFlags(c.flags);
    EXPECT_EQ(s.privacy, c.privacy);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.adHoc, c.adHoc);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecurityFromFlagsTest, ::testing::ValuesIn(kSecurityCases),
                         kCaseName);

// ---------------------------------------------------------------------------------------------
// HexEncode and IsHex

std::optional<std::string> HexDecode(std::string_view hex) {
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // With an odd length the loop would read one character past the last pair.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Two digits make one byte: 1f is 1 × 16 + 15 = 31. Values above 127 are narrowed to char
        // on purpose, giving back the same byte pattern the encoder was handed.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

TEST(HexEncodeTest, EveryByteRoundTripsInLowerCase) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        // Built from a count and a character so that byte 0 gives a string of length one and not
        // an empty one.
        const std::string byte(1, static_cast<char>(b));
        const std::string hex = HexEncode(byte);
        ASSERT_EQ(hex.size(), 2u);
        EXPECT_TRUE(IsHex(hex));
        EXPECT_EQ(HexDecode(hex), byte);
        all += byte;
    }
    // Encodes the 256 bytes in one go as well, which covers a NUL at the start of longer input:
    // 256 bytes must give 512 digits, with nothing cut off.
    const std::string hex = HexEncode(all);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(HexDecode(hex), all);
}

TEST(HexEncodeTest, EmptyGivesEmpty) {
    EXPECT_EQ(HexEncode(""), "");
}

// Empty text is not hex here, although HexEncode returns it for empty input. The last row is a
// digit and a NUL with an explicit length of two, so its length is even and only the check on each
// character can refuse it. The 0x12 row works the same way: four characters, refused for the x.
TEST(IsHexTest, EvenNonEmptyHexDigitsOnly) {
    struct Row {
        std::string_view text;
        bool hex;
    };
    for (const Row& row :
         {Row{"00", true}, Row{"0123456789abcdef", true}, Row{"ABCDEF", true}, Row{"aBcD", true},
          Row{"", false}, Row{"a", false}, Row{"abc", false}, Row{"0g", false}, Row{"0x12", false},
          Row{" 12", false}, Row{"12\n", false}, Row{std::string_view("1\0", 2), false}}) {
        SCOPED_TRACE(std::string(row.text));
        EXPECT_EQ(IsHex(row.text), row.hex);
    }
}

// ---------------------------------------------------------------------------------------------
// CountryForCode and LinkStateFor

struct CountryCase {
    const char* name;
    int code;
    std::optional<std::string_view> country;
};

// Codes 0 to 10 are valid. Those naming a whole region have no single country and give 00, the
// world domain. Codes outside the range give no value, so a caller can tell an unknown code from a
// region.
const CountryCase kCountryCases[] = {
    {"Africa", 0, "00"},
    {"Asia", 1, "00"},
    {"Australia", 2, "AU"},
    {"Canada", 3, "CA"},
    {"Europe", 4, "00"},
    {"France", 5, "FR"},
    {"Israel", 6, "IL"},
    {"Japan", 7, "JP"},
    {"Mexico", 8, "MX"},
    {"SouthAmerica", 9, "00"},
    {"UnitedStates", 10, "US"},
    {"BelowRange", -1, std::nullopt},
    {"AboveRange", 11, std::nullopt},
    {"FarBelowRange", INT_MIN, std::nullopt},
    {"FarAboveRange", INT_MAX, std::nullopt},
};

class CountryForCodeTest : public ::testing::TestWithParam<CountryCase> {};

TEST_P(CountryForCodeTest, GivesTheCountryOrWorldDomain) {
    EXPECT_EQ(CountryForCode(GetParam().code), GetParam().country);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountryForCodeTest, ::testing::ValuesIn(kCountryCases), kCaseName);

struct LinkStateCase {
    const char* name;
    const char* wpaState;
    const char* mode;
    int linkState;
};

// The state is looked at first and the mode matters only once it is COMPLETED: SCANNING in IBSS
// mode is still scanning, not an ad-hoc link. A completed link without a mode counts as
// infrastructure. Other states, including an empty one, are reported as scanning, so there is no
// separate result for a daemon that is idle or disabled.
const LinkStateCase kLinkStateCases[] = {
    {"CompletedStation", "COMPLETED", "station", WLANDLL_LINK_INFRASTRUCTURE},
    {"CompletedIbss", "COMPLETED", "IBSS", WLANDLL_LINK_ADHOC},
    {"CompletedWithoutMode", "COMPLETED", "", WLANDLL_LINK_INFRASTRUCTURE},
    {"Scanning", "SCANNING", "station", WLANDLL_LINK_SCANNING},
    {"ScanningInIbss", "SCANNING", "IBSS", WLANDLL_LINK_SCANNING},
    {"Associating", "ASSOCIATING", "station", WLANDLL_LINK_SCANNING},
    {"FourWayHandshake", "4WAY_HANDSHAKE", "station", WLANDLL_LINK_SCANNING},
    {"Disconnected", "DISCONNECTED", "station", WLANDLL_LINK_SCANNING},
    {"Inactive", "INACTIVE", "station", WLANDLL_LINK_SCANNING},
    {"InterfaceDisabled", "INTERFACE_DISABLED", "", WLANDLL_LINK_SCANNING},
    {"EmptyState", "", "", WLANDLL_LINK_SCANNING},
};

class LinkStateForTest : public ::testing::TestWithParam<LinkStateCase> {};

TEST_P(LinkStateForTest, OnlyCompletedIsLinked) {
    const LinkStateCase& c = GetParam();
    EXPECT_EQ(LinkStateFor(c.wpaState, c.mode), c.linkState);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkStateForTest, ::testing::ValuesIn(kLinkStateCases), kCaseName);

// ---------------------------------------------------------------------------------------------
// SafeArgument

struct ArgumentCase {
    const char* name;
    std::string_view text;
    bool safe;
};

// A line break inside an argument would let the rest be read as another command, as in the row
// where SET_NETWORK follows the newline. The rows with NUL pass an explicit length; without it the
// view would end before the NUL and hold just net, which is acceptable text. Bytes above 127 must
// pass even where char is signed and they compare as negative, so a plain less-than-space test
// would not do.
const ArgumentCase kArgumentCases[] = {
    {"Plain", "HomeNet", true},
    {"Empty", "", true},
    {"SpacesAndQuotes", "\"my net\" key", true},
    {"TabStaysOnTheLine", "a\tb", true},
    {"HighBytes", "caf\xc3\xa9\xff", true},
    {"NewlineInside", "net\nSET_NETWORK 0 psk x", false},
    {"NewlineAtEnd", "net\n", false},
    {"CarriageReturnInside", "net\rx", false},
    {"NulInside", std::string_view("net\0x", 5), false},
    {"NulAtEnd", std::string_view("net\0", 4), false},
    {"NulOnly", std::string_view("\0", 1), false},
};

class SafeArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SafeArgumentTest, RefusesLineBreaksAndNul) {
    EXPECT_EQ(SafeArgument(GetParam().text), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeArgumentTest, ::testing::ValuesIn(kArgumentCases), kCaseName);

}  // namespace
}  // namespace wpa
