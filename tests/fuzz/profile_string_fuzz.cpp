// Fuzzes the private-profile reader and writer against the rules platform/profile_string.h
// documents. An input is
//
//     section NUL key NUL value NUL file-content
//
// With fewer than three NULs there is no file, and missing fields are empty. Each input
// puts the file in a private directory, checks that every lookup reads what the rules say,
// makes the one write and checks that it was refused exactly when the rules refuse it (the
// file then unchanged, and no lock made), or that it changed its entry and no other,
// touched no line end of the file and left no other file behind than its lock, an empty
// file of its owner's only; a batch of two writes must leave the bytes of the same single
// writes. A broken rule aborts, so libFuzzer keeps the input.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/profile_string.h"

namespace {

[[noreturn]] void Violated(const char* rule) {
    std::fprintf(stderr, "profile_string_fuzz: broken rule: %s\n", rule);
    std::abort();
}

void Require(bool ok, const char* rule) {
    if (!ok)
        Violated(rule);
}

// The rules, written again from the header: a model to hold the code to.

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return lower;
}

std::string Upper(std::string_view s) {
    std::string upper(s);
    for (char& c : upper)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return upper;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// What a read gives for a value as the file holds it after '='.
std::string ReadValue(std::string_view raw) {
    std::string_view v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, v.find('\0')));
}

// Every entry a lookup can reach, keyed by lower-cased section and key names.
using Entries = std::map<std::pair<std::string, std::string>, std::string>;

Entries Model(std::string_view content) {
    Entries entries;
    std::set<std::string> sections;
    std::optional<std::string> current;  // the section being read, if it is the first of its name
    for (size_t pos = 0; pos < content.size();) {
        size_t end = std::min(content.find_first_of("\r\n", pos), content.size());
        std::string_view line = Trim(content.substr(pos, end - pos));
        pos = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.find(']') != std::string_view::npos) {
            std::string name = Lower(Trim(line.substr(1, line.rfind(']') - 1)));
            current = sections.insert(name).second ? std::optional(name) : std::nullopt;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || !current)
            continue;
        // emplace keeps the first key of a name.
        entries.emplace(std::pair(*current, Lower(Trim(line.substr(0, eq)))),
                        ReadValue(line.substr(eq + 1)));
    }
    return entries;
}

std::optional<std::string> LookUp(const Entries& entries, std::string_view section,
                                  std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty())
        return std::nullopt;
    auto it = entries.find({Lower(section), Lower(key)});
    return it == entries.end() ? std::nullopt : std::optional(it->second);
}

bool MustRefuse(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view k = Trim(key);
    return Trim(section).empty() || k.empty() || HasLineBreak(section) || HasLineBreak(key) ||
           HasLineBreak(value) || section.find(']') != std::string_view::npos ||
           key.find('=') != std::string_view::npos || k.front() == ';' || k.front() == '[';
}

// Reading, through the code under test.

// Reads into a buffer of exactly `size` bytes, so that the address sanitizer sees any byte
// written past it.
std::string Read(const char* section, const char* key, const char* defaultValue, DWORD size,
                 const char* path) {
    auto buffer = std::make_unique<char[]>(size);
    std::memset(buffer.get(), 'x', size);
    DWORD n = GetPrivateProfileStringA(section, key, defaultValue, buffer.get(), size, path);
    Require(n < size && buffer[n] == '\0' && std::strlen(buffer.get()) == n,
            "a read returns the count it copied, terminated");
    return std::string(buffer.get(), n);
}

void CheckLookUp(const Entries& entries, const std::string& section, const std::string& key,
                 const char* defaultValue, const char* path, bool shortBuffer = false) {
    std::string expected;
    if (auto found = LookUp(entries, section, key)) {
        expected = *found;
    } else {
        expected = defaultValue ? defaultValue : "";
        while (!expected.empty() && IsBlank(expected.back()))
            expected.pop_back();
    }
    // One byte of room beyond the value shows a read that gives more.
    Require(Read(section.c_str(), key.c_str(), defaultValue, DWORD(expected.size() + 2), path) ==
                expected,
            "a lookup reads the value the rules give, or the default");
    if (shortBuffer && !expected.empty()) {
        DWORD size = DWORD(expected.size() / 2 + 1);
        Require(Read(section.c_str(), key.c_str(), defaultValue, size, path) ==
                    expected.substr(0, size - 1),
                "a short buffer gets the start of the value");
    }
}

// Looks up every entry, in turn as the model names it and in capitals with blanks around,
// plus the input's own names.
void CheckReads(const Entries& entries, const std::string& section, const std::string& key,
                const std::string& value, const char* path) {
    bool odd = false;
    for (const auto& [names, ignored] : entries) {
        // A name holding a NUL is looked up as far as the NUL, like any caller would.
        std::string s = names.first.c_str(), k = names.second.c_str();
        if (odd) {
            s = " \t" + Upper(s) + " ";
            k = "\t" + Upper(k) + "  ";
        }
        odd = !odd;
        CheckLookUp(entries, s, k, "(default) ", path);
    }
    CheckLookUp(entries, section, key, value.c_str(), path, true);
    CheckLookUp(entries, section, key, nullptr, path, true);
    Require(Read(nullptr, key.c_str(), "d", 8, path) == "d" &&
                Read(section.c_str(), nullptr, "d", 8, path) == "d",
            "a null name reads the default");
    char untouched = 'x';
    Require(GetPrivateProfileStringA(section.c_str(), key.c_str(), "d", &untouched, 0, path) == 0 &&
                untouched == 'x',
            "a read into no room copies nothing");
}

// The file and its directory.

std::optional<std::string> Slurp(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char chunk[8192];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        content.append(chunk, size_t(n));
    ::close(fd);
    return content;
}

// The lock file writers of `file` share.
std::string LockOf(const std::string& file) {
    return file + ".lock";
}

// The file under test, alone in a private directory. One path serves every input, as in
// the program: a reader that keeps files parsed then keeps one, not one per input. libFuzzer
// ends without running exit handlers, so each input removes its file and its lock, and the
// empty directory stays behind (run.sh and the test put it in the build tree).
class Scratch {
public:
    Scratch() : dir_(Directory()), file_(dir_ + "/test.ini") {}
    ~Scratch() {
        ::unlink(file_.c_str());
        ::unlink(LockOf(file_).c_str());
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& file() const { return file_; }
    const std::string& dir() const { return dir_; }

    // Its modification time is made up and never repeats, so that no reader can take it for
    // the file of an earlier input.
    void Put(const std::string& content, mode_t mode) const { Put(file_, content, mode); }
    void Put(const std::string& file, const std::string& content, mode_t mode) const {
        static long tick = 0;
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        Require(fd >= 0 && ::fchmod(fd, mode) == 0, "the fuzzer can create its file");
        Require(::write(fd, content.data(), content.size()) == ssize_t(content.size()),
                "the fuzzer can write its file");
        ++tick;
        const timespec times[2] = {{1000000 + tick, 0}, {1000000 + tick, 0}};
        Require(::futimens(fd, times) == 0 && ::close(fd) == 0, "the fuzzer can date its file");
    }

    // The files in the directory other than the lock of the file under test.
    int Files() const {
        DIR* dir = ::opendir(dir_.c_str());
        Require(dir != nullptr, "the fuzzer can list its directory");
        int count = 0;
        while (const dirent* e = ::readdir(dir))
            count += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
                     std::strcmp(e->d_name, "test.ini.lock") != 0;
        ::closedir(dir);
        return count;
    }

    bool Locked() const {
        struct stat st {};
        if (::lstat(LockOf(file_).c_str(), &st) != 0)
            return false;
        Require(S_ISREG(st.st_mode) && st.st_size == 0 && (st.st_mode & 07777) == 0600,
                "a lock file is an empty regular file, its owner's only");
        return true;
    }

private:
    static const std::string& Directory() {
        static const std::string dir = [] {
            const char* tmp = std::getenv("TMPDIR");
            std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/profile-fuzz-XXXXXX";
            Require(::mkdtemp(made.data()) != nullptr, "the fuzzer has a private directory");
            return made;
        }();
        return dir;
    }

    const std::string& dir_;
    const std::string file_;
};

// Only the changed part of one line, or whole new lines, differ: no line end of the old file
// is lost.
bool KeepsEveryLineEnd(std::string_view before, std::string_view after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return !HasLineBreak(before.substr(prefix, before.size() - prefix - suffix));
}

struct Input {
    std::string section, key, value;
    std::optional<std::string> content;
};

// A batch leaves the bytes the same single writes leave, or, when any of them is refused,
// nothing at all. Its two writes: the input's, then one with section and key swapped.
void CheckBatch(const Scratch& scratch, const Input& in, mode_t mode) {
    const std::string singles = scratch.dir() + "/singles.ini";
    const std::string batch = scratch.dir() + "/batch.ini";
    if (in.content) {
        scratch.Put(singles, *in.content, mode);
        scratch.Put(batch, *in.content, mode);
    }
    const platform::ProfileEntry writes[] = {{in.section, in.key, in.value},
                                             {in.key, in.section, in.value}};
    bool allWritten = true;
    for (const platform::ProfileEntry& w : writes)
        allWritten = WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(), w.value.c_str(),
                                                singles.c_str()) &&
                     allWritten;
    const bool batchWritten = platform::WritePrivateProfileEntries(writes, batch.c_str());
    Require(batchWritten == allWritten, "a batch is refused when one of its writes is");
    if (allWritten)
        Require(Slurp(batch) == Slurp(singles), "a batch leaves the bytes of its single writes");
    else
        Require(Slurp(batch) == in.content, "a refused batch leaves the file as it was");
    struct stat st {};
    if (batchWritten)
        Require(
            ::stat(batch.c_str(), &st) == 0 && (st.st_mode & 07777) == (in.content ? mode : 0600),
            "a batch keeps the file's mode, and a new file is its owner's only");
    for (const std::string& file : {singles, batch}) {
        ::unlink(file.c_str());
        ::unlink(LockOf(file).c_str());
    }
}

Input Split(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    Input in;
    for (std::string* field : {&in.section, &in.key, &in.value}) {
        size_t nul = rest.find('\0');
        *field = rest.substr(0, nul);
        if (nul == std::string_view::npos)
            return in;
        rest.remove_prefix(nul + 1);
    }
    in.content = rest;
    return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Input in = Split(data, size);
    const Scratch scratch;
    const mode_t mode = in.value.size() % 2 ? 0640 : 0600;
    if (in.content)
        scratch.Put(*in.content, mode);
    // Backslashes stand for slashes in a path.
    std::string path = scratch.file();
    if (in.key.size() % 2)
        std::replace(path.begin(), path.end(), '/', '\\');

    const Entries before = in.content ? Model(*in.content) : Entries{};
    CheckReads(before, in.section, in.key, in.value, path.c_str());
    CheckBatch(scratch, in, mode);

    const char *section = in.section.c_str(), *key = in.key.c_str(), *value = in.value.c_str();
    Require(!WritePrivateProfileStringA(nullptr, key, value, path.c_str()) &&
                !WritePrivateProfileStringA(section, nullptr, value, path.c_str()) &&
                !WritePrivateProfileStringA(section, key, nullptr, path.c_str()),
            "a write with a null name or value is refused");
    Require(Slurp(scratch.file()) == in.content, "a refused write leaves the file as it was");

    const bool written = WritePrivateProfileStringA(section, key, value, path.c_str());
    const std::optional<std::string> after = Slurp(scratch.file());
    Require(scratch.Files() == (after ? 1 : 0), "a write leaves no other file behind");
    const bool locked = scratch.Locked();
    if (MustRefuse(in.section, in.key, in.value)) {
        Require(!written, "a write the rules refuse is refused");
        Require(after == in.content, "a refused write leaves the file as it was");
        Require(!locked, "a refused write makes no lock");
        return 0;
    }
    // A write that would leave the file as it was takes no turn on it.
    Require(locked || after == in.content, "a write that changes the file takes its lock");
    Require(written, "a write the rules allow succeeds");
    Require(after.has_value(), "a write leaves a file");
    if (!in.content) {
        struct stat st {};
        Require(::stat(scratch.file().c_str(), &st) == 0 && (st.st_mode & 07777) == 0600,
                "a new file is its owner's only");
    }
    if (in.content) {
        Require(KeepsEveryLineEnd(*in.content, *after), "a write keeps every line end");
        struct stat st {};
        Require(::stat(scratch.file().c_str(), &st) == 0 && (st.st_mode & 07777) == mode,
                "a write keeps the file's mode");
    }

    Entries expected = before;
    expected.insert_or_assign(std::pair(Lower(Trim(in.section)), Lower(Trim(in.key))),
                              ReadValue(in.value));
    const Entries now = Model(*after);
    Require(now == expected, "a write changes its own entry and no other");
    CheckReads(now, in.section, in.key, in.value, path.c_str());
    return 0;
}
