/*
 * Checks how INI files are read with GetPrivateProfileStringA and changed with
 * WritePrivateProfileStringA. Two tables drive most of it: a read case writes a file and looks one
 * value up through Get, a write case stores one value and compares the whole file byte by byte.
 * The single tests cover what a table row cannot express, such as buffer sizes, refused input,
 * file permissions and a writer killed halfway. The file name is relative and resolves in the
 * fixture's scratch directory, so code that touches it has to run inside a fixture that holds one.
 */
#include "platform/profile_string.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "support/scratch_dir.h"

namespace {

// Test names from the cases' descriptions: "names ignore letter case" -> NamesIgnoreLetterCase.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    // Anything but letters and digits is dropped and makes the next letter upper case, so "first
    // section's value" becomes FirstSectionSValue. The framework wants unique names within a
    // suite, so two descriptions must differ in more than blanks, punctuation or the case of a
    // word's first letter.
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        // The casts matter because the ctype functions are undefined for a negative char other
        // than EOF.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

constexpr const char* kFile = "test.ini";

// Reads one value and checks on every call that the returned count equals the length of the text
// in the buffer. The size is passed on as given, so it must not exceed the 512 bytes of the
// buffer. With the default size of 200 a value is cut to 199 characters.
std::string Get(const char* section, const char* key, const char* defaultValue = "(default)",
                DWORD size = 200, const char* path = kFile) {
    char buffer[512];
    DWORD n = GetPrivateProfileStringA(section, key, defaultValue, buffer, size, path);
    // strlen needs a terminated buffer. A size of 0 leaves no room for a terminator, so that case
    // calls the function directly instead of going through Get.
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

// One file and one lookup in it. The content is a std::string because some cases hold NUL bytes;
// the names are plain pointers to literals, which outlive the suite.
struct ReadCase {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of ReadCase. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {
protected:
    test::ScratchDir dir;
};

TEST_P(ProfileRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    test::WriteFile(kFile, c.content);
    EXPECT_EQ(Get(c.section, c.key), c.expected) << c.what;
}

// An expected "(default)" is the default of Get and means the entry was not found, while an
// expected empty string means it was found with nothing in it. Contents with a NUL need their
// length spelled out, or the string would end at the first one: 5 bytes of noise, 5 of "[S]" with
// its line end and 5 of "k=v" with its own make 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"names ignore letter case", "[Main Dialog]\r\nApply=x\r\n", "main DIALOG", "APPLY",
                 "x"},
        ReadCase{"blanks around key and value", "[S]\r\n  key\t =  a value \t\r\n", "S", "key",
                 "a value"},
        ReadCase{"blanks in the caller's names", "[S]\r\nMethod=m\r\n", " S ", "  Method", "m"},
        ReadCase{"blanks inside the brackets", "  [  S  ]  \r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"double quotes", "[S]\r\nk= \"a b \" \r\n", "S", "k", "a b "},
        ReadCase{"single quotes", "[S]\r\nk='a'\r\n", "S", "k", "a"},
        ReadCase{"one pair only", "[S]\r\nk=\"\"a\"\"\r\n", "S", "k", "\"a\""},
        ReadCase{"unmatched quotes stay", "[S]\r\nk=\"a'\r\n", "S", "k", "\"a'"},
        ReadCase{"a lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        ReadCase{"empty quotes", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        ReadCase{"empty value is not missing", "[S]\r\nk=\r\n", "S", "k", ""},
        ReadCase{"comment line", "[S]\r\n;k=hidden\r\n  ; k=hidden\r\n", "S", "k", "(default)"},
        ReadCase{"semicolon inside is data", "[S]\r\nk=a;b\r\n", "S", "k", "a;b"},
        ReadCase{"first section wins", "[S]\r\na=1\r\n[T]\r\n[s]\r\na=2\r\nb=3\r\n", "S", "b",
                 "(default)"},
        ReadCase{"first section's value", "[S]\r\na=1\r\n[s]\r\na=2\r\n", "S", "a", "1"},
        ReadCase{"first key wins", "[S]\r\na=1\r\nA=2\r\n", "S", "a", "1"},
        ReadCase{"lines before any section", "k=v\r\n[S]\r\n", "S", "k", "(default)"},
        ReadCase{"line without equals", "[S]\r\nk\r\n", "S", "k", "(default)"},
        ReadCase{"key of another section", "[S]\r\n[T]\r\nk=v\r\n", "S", "k", "(default)"},
        ReadCase{"equals in the value", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        ReadCase{"LF line ends", "[S]\na=1\nb=2\n", "S", "b", "2"},
        ReadCase{"CR line ends", "[S]\ra=1\rb=2\r", "S", "b", "2"},
        ReadCase{"no line end at all", "[S]\r\nb=2", "S", "b", "2"},
        ReadCase{"header without a closing bracket", "[S]\r\n[T\r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"header up to the last bracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "v"},
        ReadCase{"a file that is not text", std::string("\x00\xff\x01\r\n[S]\r\nk=v\r\n", 15), "S",
                 "k", "v"},
        ReadCase{"a value holding a NUL is cut there", std::string("[S]\r\nk=ab\0cd\r\n", 14), "S",
                 "k", "ab"},
        ReadCase{"empty key name", "[S]\r\n=v\r\n", "S", "", "(default)"},
        ReadCase{"empty section name", "[]\r\nk=v\r\n", "", "k", "(default)"},
        ReadCase{"non-ASCII bytes compare exactly", "[S]\r\n\xc4k=v\r\n", "S", "\xe4k",
                 "(default)"}),
    CaseName<ReadCase>);

class ProfileStrings : public ::testing::Test {
protected:
    test::ScratchDir dir;
};

// The default loses its trailing blanks but keeps the leading ones, and a null default reads as
// empty text. The first lookup runs before any file exists; the others miss the section and then
// the key.
TEST_F(ProfileStrings, MissingFileSectionOrKeyYieldsTheDefaultWithoutTrailingBlanks) {
    EXPECT_EQ(Get("S", "k", "  some default \t "), "  some default");
    test::WriteFile(kFile, "[S]\r\nk=v\r\n");
    EXPECT_EQ(Get("T", "k", "d"), "d");
    EXPECT_EQ(Get("S", "x", "d"), "d");
    EXPECT_EQ(Get("S", "x", nullptr), "");
}

// The size counts the terminator: 4 leaves room for "abc" of "abcdef", and the default is cut by
// the same rule, "default" to "def".
TEST_F(ProfileStrings, CopiesAtMostSizeMinusOneCharacters) {
    test::WriteFile(kFile, "[S]\r\nk=abcdef\r\n");
    EXPECT_EQ(Get("S", "k", "", 4), "abc");
    EXPECT_EQ(Get("S", "nothing", "default", 4), "def");
    // A single byte has room for the terminator alone, so the 'x' must be overwritten and the
    // count is 0. A size of 0 also returns 0.
    char buffer[1] = {'x'};
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, 1, kFile), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, 0, kFile), 0u);
}

// The key after the long line must still be found, which fails if a reader splits lines at a fixed
// length.
TEST_F(ProfileStrings, VeryLongLinesAreReadAndCutToTheBuffer) {
    std::string longValue(100000, 'v');
    test::WriteFile(kFile, "[S]\r\nlong=" + longValue + "\r\nnext=n\r\n");
    EXPECT_EQ(Get("S", "long"), std::string(199, 'v'));
    EXPECT_EQ(Get("S", "next"), "n");
    // Changing a short entry has to carry the 100000-character line over whole, although a read
    // through Get returns just 199 characters of it.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "next", "m", kFile));
    EXPECT_EQ(test::ReadFile(kFile), "[S]\r\nlong=" + longValue + "\r\nnext=m\r\n");
}

// A backslash is an ordinary file name character on Linux, so an untranslated path would create a
// file literally called ".\OEM.tmp". Looking for the plain name proves the translation, and
// reading must apply the same one.
TEST_F(ProfileStrings, BackslashPathsOpenRelativeToTheWorkingDirectory) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", ".\\OEM.tmp"));
    EXPECT_TRUE(test::Exists("OEM.tmp"));
    EXPECT_EQ(Get("S", "k", "", 200, ".\\OEM.tmp"), "v");
}

struct WriteCase {
    const char* what;
    // An absent file and an empty one are separate cases: nullopt skips the writing, "" creates a
    // file of no bytes.
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    // The complete file after the write, so that a change to any other byte fails the case.
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.what;
}

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {
protected:
    test::ScratchDir dir;
};

TEST_P(ProfileWrite, ChangesOnlyItsEntry) {
    const WriteCase& c = GetParam();
    if (c.before)
        test::WriteFile(kFile, *c.before);
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, kFile)) << c.what;
    EXPECT_EQ(test::ReadFile(kFile), c.after) << c.what;
}

// A replaced entry keeps its name's spelling and indent but loses the blanks around the equals
// sign: "A = 1" set to 9 gives "A=9". Added lines take the line end the file already uses, and an
// unterminated last line gets one before anything follows it. A new key goes directly after the
// section's last entry, ahead of trailing comments and blank lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"a new file uses CRLF", std::nullopt, "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"replaced in place, name keeps its case", "[S]\r\nA = 1\r\nb=2\r\n", "s", "a",
                  "9", "[S]\r\nA=9\r\nb=2\r\n"},
        WriteCase{"indented key keeps its indent", "[S]\r\n  Method=x\r\n", "S", "Method", "y",
                  "[S]\r\n  Method=y\r\n"},
        WriteCase{"new key after the last entry", "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\nx=1\r\n", "S",
                  "b", "2", "[S]\r\na=1\r\nb=2\r\n; note\r\n\r\n[T]\r\nx=1\r\n"},
        WriteCase{"new key into an empty section", "[S]\r\n[T]\r\n", "S", "a", "1",
                  "[S]\r\na=1\r\n[T]\r\n"},
        WriteCase{"new section at the end", "[S]\r\na=1\r\n", "T", "k", "v",
                  "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        WriteCase{"file without a final line end", "[S]\r\na=1", "T", "k", "v",
                  "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        WriteCase{"new key at the unterminated end", "[S]\r\na=1", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n"},
        WriteCase{"LF file stays LF", "[S]\na=1\n", "S", "b", "2", "[S]\na=1\nb=2\n"},
        WriteCase{"CR file stays CR", "[S]\ra=1\r", "T", "b", "2", "[S]\ra=1\r[T]\rb=2\r"},
        WriteCase{"mixed line ends are kept", "[S]\na=1\r\nb=2\r", "S", "a", "3",
                  "[S]\na=3\r\nb=2\r"},
        WriteCase{"the value is written as given", "[S]\r\n", "S", "k", "  v \"q\" ",
                  "[S]\r\nk=  v \"q\" \r\n"},
        WriteCase{"names are written as given", std::nullopt, "Profile Tab", "  Method", "  Method",
                  "[Profile Tab]\r\n  Method=  Method\r\n"},
        WriteCase{"first of duplicate sections", "[S]\r\na=1\r\n[S]\r\na=2\r\n", "S", "a", "3",
                  "[S]\r\na=3\r\n[S]\r\na=2\r\n"},
        WriteCase{"comments and unknown lines stay", "junk\r\n[S]\r\n;a=0\r\nnoise\r\na=1\r\n", "S",
                  "a", "2", "junk\r\n[S]\r\n;a=0\r\nnoise\r\na=2\r\n"},
        WriteCase{"an empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"}),
    CaseName<WriteCase>);

// Names or values that would change the file's structure are refused. Key "a=b" with value "v",
// for instance, would be stored as "a=b=v" and read back as key "a" with value "b=v". Null
// arguments and names that are empty or blank are refused as well.
TEST_F(ProfileStrings, RefusesWritesThatWouldNotReadBackAndLeavesTheFileAlone) {
    const std::string before = "[S]\r\nk=v\r\n";
    test::WriteFile(kFile, before);
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Refused& r :
         {Refused{"S", "k", "line\r\nInjected=1"}, Refused{"S", "k", "a\nb"},
          Refused{"S", "k", "a\rb"}, Refused{"S", "k\n", "v"}, Refused{"S\r\n[T]", "k", "v"},
          Refused{"S", "a=b", "v"}, Refused{"a]b", "k", "v"}, Refused{"S", " ;k", "v"},
          Refused{"S", "[k", "v"}, Refused{"S", "", "v"}, Refused{" ", "k", "v"},
          Refused{nullptr, "k", "v"}, Refused{"S", nullptr, "v"}, Refused{"S", "k", nullptr}}) {
        // Null names are replaced by a word because streaming a null char pointer is not allowed.
        EXPECT_FALSE(WritePrivateProfileStringA(r.section, r.key, r.value, kFile))
            << (r.section ? r.section : "null") << "/" << (r.key ? r.key : "null");
    }
    // One comparison after the loop is enough, since not one of the calls may have written
    // anything.
    EXPECT_EQ(test::ReadFile(kFile), before);
}

// These characters have a meaning at the start of a line or in a name, but are plain data after
// the first equals sign. The list has no outer blanks or matching quotes, because reading strips
// those and the text would not come back equal.
TEST_F(ProfileStrings, RoundTripsOddButLegalValues) {
    for (const char* value : {"", "=", ";x", "[x]", "a=b=c", "\xff\xfe", "tab\tinside"}) {
        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", value, kFile));
        EXPECT_EQ(Get("S", "k"), value);
    }
}

TEST_F(ProfileStrings, KeepsPermissionsAndLeavesNoTemporaryFile) {
    test::WriteFile(kFile, "[S]\r\n");
    // Narrowed to 0600 so that a file recreated with ordinary default permissions would show a
    // different mode.
    std::filesystem::permissions(
        kFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    EXPECT_EQ(test::Mode(kFile), 0600u);
    // Beside it only its lock, which stays for the writers to come.
    std::set<std::string> files;
    // Lists the whole directory, so a temporary file left under any name turns up as an extra
    // entry.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{kFile, std::string(kFile) + ".lock"}));
}

TEST_F(ProfileStrings, AWriteThatCannotHappenChangesNothing) {
    // The write fails without creating the missing directories on the way.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "no/such/dir/file.ini"));
    EXPECT_FALSE(test::Exists("no"));
    // /proc takes no new files, whoever asks.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "/proc/corvane-test.ini"));
    // Reading a file that cannot exist gives the default, as with any missing file.
    EXPECT_EQ(Get("S", "k", "d", 200, "/proc/corvane-test.ini"), "d");
}

// Both contents have 20010 bytes and differ in one digit near the end. A file caught half written
// would therefore match neither, and its size in the message tells a short file from a mixed one.
TEST_F(ProfileStrings, AKilledWriterLeavesTheOldOrTheNewFile) {
    const std::string big(20000, 'x');
    const std::string first = "[S]\r\nk=" + big + "1\r\n";
    const std::string second = "[S]\r\nk=" + big + "2\r\n";
    test::WriteFile(kFile, first);
    // The kill comes after 2, 5, 8, 11 and 14 milliseconds, to hit the writer at different points.
    // Later rounds start from whatever the killed writer left.
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loops until it is killed and so never returns into the test framework. It
            // alternates between the two values, beginning with "2".
            for (int i = 0;; ++i)
                WritePrivateProfileStringA("S", "k", (big + (i % 2 ? "1" : "2")).c_str(), kFile);
        }
        ::usleep(2000 + 3000 * round);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for by now, so nothing changes the file during this read.
        std::string content = test::ReadFile(kFile);
        EXPECT_TRUE(content == first || content == second) << "size " << content.size();
    }
}

}  // namespace
