#include "platform/profile_string.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <sys/file.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/system.h"

namespace {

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

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

struct Line {
    std::string text;     // without its line end
    std::string eol;      // "\r\n", "\n", "\r" or "" for a last line without one
    bool header = false;  // a section header: writes look for sections often
};

// What a line means to a lookup.
struct Parsed {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed
};

Parsed ParseLine(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty() || s.front() == ';')
        return {};
    if (s.front() == '[') {
        size_t close = s.rfind(']');
        if (close != std::string_view::npos && close > 0)
            return {Parsed::kSection, Trim(s.substr(1, close - 1)), {}};
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return {};
    return {Parsed::kEntry, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

// The index range [begin, end) of the lines inside the first section called `section`,
// header excluded, or nothing when the file has no such section.
struct SectionRange {
    size_t header, begin, end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].header || !EqualNoCase(ParseLine(lines[i].text).name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !lines[end].header)
            ++end;
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool IsWritableSection(std::string_view s) {
    return !Trim(s).empty() && !HasLineBreak(s) && s.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view k) {
    std::string_view t = Trim(k);
    return !t.empty() && !HasLineBreak(k) && k.find('=') == std::string_view::npos &&
           t.front() != ';' && t.front() != '[';
}

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(content.substr(start)), ""});
            break;
        }
        size_t eolLength =
            (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1;
        lines.push_back({std::string(content.substr(start, end - start)),
                         std::string(content.substr(end, eolLength))});
        start = end + eolLength;
    }
    for (Line& l : lines)
        l.header = ParseLine(l.text).kind == Parsed::kSection;
    return lines;
}

// ---- the parsed files --------------------------------------------------------------------

struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
        size_t h = 14695981039346656037ull;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
        return h;
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualNoCase(a, b); }
};

template <typename Value>
using NoCaseMap = std::unordered_map<std::string_view, Value, NoCaseHash, NoCaseEqual>;

// One reading of a file. Lookups index it on first use; writes only need the text.
class ParsedFile {
public:
    explicit ParsedFile(std::string text) : content(std::move(text)) {}
    ParsedFile(const ParsedFile&) = delete;
    ParsedFile& operator=(const ParsedFile&) = delete;

    std::optional<std::string_view> LookUp(std::string_view section, std::string_view key) const {
        std::call_once(indexed_, [this] { Index(); });
        auto s = sections_.find(section);
        if (s == sections_.end())
            return std::nullopt;
        auto k = s->second.find(key);
        if (k == s->second.end())
            return std::nullopt;
        return k->second;
    }

    const std::string content;

private:
    // The views point into content.
    void Index() const {
        std::string_view all = content;
        NoCaseMap<std::string_view>* section = nullptr;
        for (size_t start = 0; start < all.size();) {
            size_t end = std::min(all.find_first_of("\r\n", start), all.size());
            Parsed p = ParseLine(all.substr(start, end - start));
            start = end + 1;  // an empty line between '\r' and '\n' is harmless here
            if (p.kind == Parsed::kSection) {
                // The first section of a name, and the first key in it, win.
                auto [it, isNew] = sections_.try_emplace(p.name);
                section = isNew ? &it->second : nullptr;
            } else if (p.kind == Parsed::kEntry && section != nullptr) {
                section->try_emplace(p.name, p.value);
            }
        }
    }

    mutable std::once_flag indexed_;
    mutable NoCaseMap<NoCaseMap<std::string_view>> sections_;
};

// What identifies one version of a file without reading it.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    explicit Identity(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim) {}
    Identity() = default;
    bool operator==(const Identity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// File times tick with a coarse clock (whole seconds on some file systems): a file changed
// in place within one tick keeps its identity. A file this recently changed is read again
// at every call, as version control tools do with their indexes.
constexpr long kRacyNs = 2'000'000'000;

timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool ChangedRecently(const timespec& modified, const timespec& now = Now()) {
    long long age =
        (now.tv_sec - modified.tv_sec) * 1'000'000'000ll + now.tv_nsec - modified.tv_nsec;
    return age < kRacyNs;
}

struct CacheEntry {
    Identity identity;
    // Read when its file was no longer recent: a later change in place shows in the time.
    // A copy read earlier may miss a change made in the same tick after the reading, so
    // it is read again, even once the file looks old, until a reading is trusted.
    bool trusted = false;
    std::shared_ptr<const ParsedFile> file;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;

enum class State { kMissing, kFile, kRefused };

struct Loaded {
    State state = State::kMissing;
    std::shared_ptr<const ParsedFile> file;  // set for kFile
    mode_t mode = 0;
};

bool IsUsable(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size >= 0 &&
           static_cast<uintmax_t>(st.st_size) <= platform::kMaxProfileFileSize;
}

// The file that made this thread's last failed write fail, when it was not the file itself.
thread_local std::string t_fileAtFault;

// Whether the link `link` at `path` may be followed. As the kernel's protected_symlinks rule
// has it: in a directory that is sticky and writable by all, only a link of the user's own
// or of the directory's owner, so that nobody sharing the directory leads our writes into
// the user's other files.
bool MayFollow(const std::string& path, const struct stat& link) {
    const size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : path.substr(0, slash);
    struct stat dir {};
    if (::stat(directory.c_str(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

// The file as it is now. Only regular files of a sane size are read: a FIFO would block,
// a device or a huge file would never end.
Loaded Load(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {errno == ENOENT ? State::kMissing : State::kRefused, nullptr, 0};
    const bool link = S_ISLNK(st.st_mode);
    if (link && !MayFollow(path, st)) {
        t_fileAtFault = path;
        return {State::kRefused, nullptr, 0};
    }
    if (link && ::stat(path.c_str(), &st) != 0)
        return {errno == ENOENT ? State::kMissing : State::kRefused, nullptr, 0};
    if (!IsUsable(st))
        return {State::kRefused, nullptr, 0};
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.trusted && it->second.identity == Identity(st) &&
            !ChangedRecently(st.st_mtim))
            return {State::kFile, it->second.file, mode_t(st.st_mode & 07777)};
    }

    // A link planted after the look above is not followed.
    int fd = ::open(path.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return {errno == ENOENT ? State::kMissing : State::kRefused, nullptr, 0};
    std::string content;
    bool ok = ::fstat(fd, &st) == 0 && IsUsable(st);
    const bool trusted = ok && !ChangedRecently(st.st_mtim);  // before the first byte is read
    if (ok)
        content.reserve(size_t(st.st_size));
    char chunk[16384];
    while (ok) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0 && content.size() + size_t(n) <= platform::kMaxProfileFileSize;
        if (n <= 0)
            break;
        content.append(chunk, size_t(n));
    }
    ::close(fd);
    if (!ok)
        return {State::kRefused, nullptr, 0};

    auto file = std::make_shared<const ParsedFile>(std::move(content));
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = {Identity(st), trusted, file};
    return {State::kFile, file, mode_t(st.st_mode & 07777)};
}

// The versions this thread's ProfileReadSnapshots hold, by path.
thread_local int t_snapshotDepth = 0;
thread_local std::map<std::string, Loaded> t_snapshot;

// The file for a lookup: inside a snapshot, the version its first read found.
Loaded LoadForLookup(const std::string& path) {
    if (t_snapshotDepth == 0)
        return Load(path);
    auto it = t_snapshot.find(path);
    if (it == t_snapshot.end())
        it = t_snapshot.emplace(path, Load(path)).first;
    return it->second;
}

// ---- the file a write replaces, and its lock -----------------------------------------------

// A link to a file (dotfiles kept elsewhere) stays a link: writes replace its target. A
// link to nothing, or one that cannot be resolved, is left to the rules for the name
// itself. Nothing for a link that may not be followed (MayFollow).
std::optional<std::string> WriteTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    if (!MayFollow(path, st))
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> target(::realpath(path.c_str(), nullptr),
                                                       &std::free);
    return target ? std::string(target.get()) : path;
}

// Writers of a file take turns on "<file>.lock" beside it: the file itself is replaced at
// every write, so a lock on it would be on a file the next writer never opens. The lock
// file is never removed, since a writer may be waiting on it; the lock ends with its
// holder's process, killed or not.
constexpr std::string_view kLockSuffix = ".lock";

using LockKey = std::pair<dev_t, ino_t>;

struct HeldLock {
    int fd;     // -1 for a turn that was refused
    int depth;  // the turns of this thread that count on it
    int error;  // why a refused turn was refused
};

// The locks this thread holds, and the turns a ProfileWriteLock of it was refused. flock
// belongs to an open file, so the holder opening the lock file again for a write inside its
// hold would wait for itself; and a write inside a refused turn would wait once more for a
// lock it was just refused.
thread_local std::map<LockKey, HeldLock> t_heldLocks;

thread_local std::chrono::milliseconds t_lockWait = platform::kProfileLockWait;

struct Turn {
    int error = 0;
    bool counted = false;  // an entry of t_heldLocks counts it: release it
    LockKey key{};
};

// Waits, within this thread's bound, for the lock on `fd`. Returns 0 or an errno value.
int WaitForLock(int fd) {
    int error = 0;
    const auto tryLock = [fd, &error] {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            error = errno;
        return error != 0;
    };
    switch (platform::WaitFor(tryLock, t_lockWait)) {
        case platform::WaitResult::kReady:
            return error;
        case platform::WaitResult::kTimedOut:
            return EWOULDBLOCK;
        case platform::WaitResult::kEnded:
            break;
    }
    return ECANCELED;
}

// Takes the lock of `target` (already resolved) or a turn of it this thread holds. A turn
// that is kept (a ProfileWriteLock's) also keeps its refusal for the writes inside it.
Turn AcquireLock(const std::string& target, bool keep) {
    const std::string name = target + std::string(kLockSuffix);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A link planted under the lock's name is not followed.
        int fd = ::open(name.c_str(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        const int error = errno;
        // Where the lock file itself is at fault, the user is told of it, not the directory.
        struct stat opened {};
        const bool lockAtFault = fd < 0 ? ::lstat(name.c_str(), &opened) == 0
                                        : ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode);
        if (lockAtFault)
            t_fileAtFault = name;
        if (fd < 0)
            return {error};
        if (lockAtFault) {
            ::close(fd);
            return {ENOLCK};
        }
        const LockKey key = {opened.st_dev, opened.st_ino};
        if (auto held = t_heldLocks.find(key); held != t_heldLocks.end()) {
            ::close(fd);
            if (held->second.fd < 0 && !keep)
                return {held->second.error};
            ++held->second.depth;
            return {held->second.error, true, key};
        }
        if (const int error = WaitForLock(fd); error != 0) {
            ::close(fd);
            if (keep && (error == EWOULDBLOCK || error == ECANCELED)) {
                t_heldLocks[key] = {-1, 1, error};
                return {error, true, key};
            }
            return {error};
        }
        // A lock file removed or replaced while we waited no longer serialises anyone.
        struct stat named {};
        if (::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            t_heldLocks[key] = {fd, 1, 0};
            return {0, true, key};
        }
        ::close(fd);
    }
    return {ENOLCK};
}

void ReleaseLock(const Turn& turn) {
    if (!turn.counted)
        return;
    auto held = t_heldLocks.find(turn.key);
    if (held == t_heldLocks.end() || --held->second.depth > 0)
        return;
    if (held->second.fd >= 0)
        ::close(held->second.fd);
    t_heldLocks.erase(held);
}

class TargetLock {
public:
    explicit TargetLock(const std::string& target) : turn_(AcquireLock(target, false)) {}
    ~TargetLock() { ReleaseLock(turn_); }
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    int error() const { return turn_.error; }

private:
    Turn turn_;
};

// ---- replacing a file --------------------------------------------------------------------

// Temporary files sit beside their file, named "<file>.~<random>": the name cannot be
// guessed and planted in advance. The writer holds a lock on its temporary file, so one
// that is unlocked belongs to a writer that died.
constexpr std::string_view kTempMarker = ".~";

std::string RandomSuffix() {
    unsigned char bytes[8];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        // Unpredictable enough for a name that is created exclusively anyway.
        uint64_t fallback =
            uint64_t(::getpid()) << 32 ^ uint64_t(::clock()) ^ uint64_t(time(nullptr));
        std::memcpy(bytes, &fallback, sizeof bytes);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix;
    for (unsigned char b : bytes) {
        suffix += kHex[b >> 4];
        suffix += kHex[b & 15];
    }
    return suffix;
}

bool WriteAll(int fd, std::string_view content) {
    for (size_t done = 0; done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

enum class Placement { kReplace, kCreateOnly };

// Writes `content` to a new file beside `path` and moves it into place in one step, so an
// interrupted write leaves the old or the new file whole. Returns 0, or an errno value
// (EEXIST: kCreateOnly found a file there).
int PlaceFile(const std::string& path, std::string_view content, mode_t mode, Placement how) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temp = path + std::string(kTempMarker) + RandomSuffix();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        ::flock(fd, LOCK_EX);
        int error = 0;
        if (::fchmod(fd, mode) != 0 || !WriteAll(fd, content))
            error = errno ? errno : EIO;
        if (error == 0) {
            if (how == Placement::kReplace) {
                if (::rename(temp.c_str(), path.c_str()) != 0)
                    error = errno;
            } else if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(),
                                   RENAME_NOREPLACE) != 0) {
                error = errno;
                // Some file systems know no such rename; a hard link also fails on a name
                // that exists.
                if (error == EINVAL || error == ENOSYS)
                    error = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
                ::unlink(temp.c_str());
            }
        }
        if (error != 0 && how == Placement::kReplace)
            ::unlink(temp.c_str());
        ::close(fd);
        // A cleaner of stale files may have taken our file between its creation and the
        // lock: write it again under a new name.
        if (error == ENOENT && attempt + 1 < 16)
            continue;
        return error;
    }
    return EEXIST;
}

// Applies one write to the lines, as WritePrivateProfileStringA does to its file.
void Apply(std::vector<Line>& lines, const platform::ProfileEntry& w) {
    std::string eol = "\r\n";
    auto firstEnded =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return !l.eol.empty(); });
    if (firstEnded != lines.end())
        eol = firstEnded->eol;

    const std::string entry = w.key + "=" + w.value;
    auto range = FindSection(lines, Trim(w.section));
    if (!range) {
        if (!lines.empty() && lines.back().eol.empty())
            lines.back().eol = eol;
        lines.push_back({"[" + w.section + "]", eol, true});
        lines.push_back({entry, eol, false});
        return;
    }
    size_t insertAt = range->header + 1;
    for (size_t i = range->begin; i < range->end; ++i) {
        Parsed p = ParseLine(lines[i].text);
        if (p.kind != Parsed::kEntry)
            continue;
        if (EqualNoCase(p.name, Trim(w.key))) {
            std::string& text = lines[i].text;
            std::string_view prefix(text.data(), text.find('='));
            while (!prefix.empty() && IsBlank(prefix.back()))
                prefix.remove_suffix(1);
            text = std::string(prefix) + "=" + w.value;
            return;
        }
        insertAt = i + 1;
    }
    Line& before = lines[insertAt - 1];
    if (before.eol.empty())
        before.eol = eol;
    lines.insert(lines.begin() + long(insertAt), Line{entry, eol, false});
}

bool IsWritable(const platform::ProfileEntry& w) {
    return IsWritableSection(w.section) && IsWritableKey(w.key) && !HasLineBreak(w.value) &&
           w.value.find('\0') == std::string::npos;
}

std::string Join(const std::vector<Line>& lines) {
    size_t size = 0;
    for (const Line& l : lines)
        size += l.text.size() + l.eol.size();
    std::string content;
    content.reserve(size);
    for (const Line& l : lines)
        content.append(l.text).append(l.eol);
    return content;
}

// The file's content after the writes, or nothing (errno set) when they cannot be made.
std::optional<std::string> Edited(std::string_view before,
                                  std::span<const platform::ProfileEntry> writes) {
    if (!std::all_of(writes.begin(), writes.end(), IsWritable)) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::vector<Line> lines = SplitLines(before);
    for (const platform::ProfileEntry& w : writes)
        Apply(lines, w);
    std::string after = Join(lines);
    if (after.size() > platform::kMaxProfileFileSize) {
        errno = EFBIG;
        return std::nullopt;
    }
    return after;
}

}  // namespace

namespace platform {

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool WritePrivateProfileEntries(std::span<const ProfileEntry> writes, const char* path) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (!std::all_of(writes.begin(), writes.end(), IsWritable)) {
        errno = EINVAL;
        return false;
    }
    t_fileAtFault.clear();
    const std::optional<std::string> target = WriteTarget(NativePath(path));
    if (!target) {
        t_fileAtFault = NativePath(path);
        errno = EACCES;
        return false;
    }
    const std::string& file = *target;
    Loaded now;
    std::optional<std::string> after;
    // Whether anything changes is seen without the lock, so that a write that changes
    // nothing never waits for another writer. What does change is read, changed and replaced
    // again in one turn: a writer in between would be undone.
    std::optional<TargetLock> lock;
    for (;;) {
        now = Load(file);
        if (now.state == State::kRefused) {
            errno = EACCES;
            return false;  // there but not a file we may read: rewriting it would lose it
        }
        const std::string_view before =
            now.file ? std::string_view(now.file->content) : std::string_view();
        after = Edited(before, writes);
        if (!after)
            return false;
        if (now.state == State::kFile && *after == before)
            return true;  // nothing changes: no need to touch the file, locked or not
        if (lock)
            break;
        lock.emplace(file);
        if (lock->error() != 0) {
            errno = lock->error();
            return false;
        }
    }
    // An existing file keeps its mode; a new one holds secrets: its owner's only.
    int error =
        PlaceFile(file, *after, now.state == State::kFile ? now.mode : 0600, Placement::kReplace);
    // This thread's own write is what its later reads see, snapshot or not.
    t_snapshot.erase(NativePath(path));
    errno = error;
    return error == 0;
}

CreateResult CreatePrivateProfile(const char* path, std::string_view firstLine,
                                  std::span<const ProfileEntry> writes) {
    const std::string file = NativePath(path);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 || errno != ENOENT)
        return CreateResult::kExisted;
    std::optional<std::string> content = Edited(std::string(firstLine) + "\r\n", writes);
    if (!content)
        return CreateResult::kFailed;
    // A link to nothing is replaced, as a write through it would do.
    const bool danglingLink = ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    int error = PlaceFile(file, *content, 0600,
                          danglingLink ? Placement::kReplace : Placement::kCreateOnly);
    errno = error;
    return error == 0 ? CreateResult::kCreated
                      : (error == EEXIST ? CreateResult::kExisted : CreateResult::kFailed);
}

FileCondition ProfileFileCondition(const char* path) {
    switch (Load(NativePath(path)).state) {
        case State::kMissing:
            return FileCondition::kMissing;
        case State::kFile:
            return FileCondition::kUsable;
        case State::kRefused:
            break;
    }
    return FileCondition::kRefused;
}

std::string ProfileFileAtFault() {
    return t_fileAtFault;
}

ProfileReadSnapshot::ProfileReadSnapshot() {
    ++t_snapshotDepth;
}

ProfileReadSnapshot::~ProfileReadSnapshot() {
    if (--t_snapshotDepth == 0)
        t_snapshot.clear();
}

ProfileLockWait::ProfileLockWait(std::chrono::milliseconds bound) : previous_(t_lockWait) {
    t_lockWait = bound;
}

ProfileLockWait::~ProfileLockWait() {
    t_lockWait = previous_;
}

ProfileWriteLock::ProfileWriteLock(const char* path) {
    if (path == nullptr || *path == '\0') {
        error_ = EINVAL;
        return;
    }
    const std::optional<std::string> target = WriteTarget(NativePath(path));
    if (!target) {
        error_ = EACCES;
        return;
    }
    const Turn turn = AcquireLock(*target, true);
    error_ = turn.error;
    counted_ = turn.counted;
    device_ = uint64_t(turn.key.first);
    inode_ = uint64_t(turn.key.second);
}

ProfileWriteLock::~ProfileWriteLock() {
    ReleaseLock({error_, counted_, {dev_t(device_), ino_t(inode_)}});
}

int RemoveStaleTemporaryFiles(const char* path) {
    const std::string file = WriteTarget(NativePath(path)).value_or(NativePath(path));
    const size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? file : file.substr(slash + 1)) + std::string(kTempMarker);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return 0;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string name = dir + (slash == std::string::npos ? "/" : "") + e->d_name;
        int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {
        }, named{};
        // Only our own regular files, and only when no live writer holds them.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::getuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
            ::unlink(name.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

}  // namespace platform

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path) {
    if (buffer == nullptr || size == 0)
        return 0;

    std::string_view result = defaultValue ? defaultValue : "";
    while (!result.empty() && IsBlank(result.back()))
        result.remove_suffix(1);

    std::string_view sectionName = Trim(section ? section : "");
    std::string_view keyName = Trim(key ? key : "");
    Loaded loaded;
    if (!sectionName.empty() && !keyName.empty() && path != nullptr)
        loaded = LoadForLookup(platform::NativePath(path));
    if (loaded.file) {
        if (auto found = loaded.file->LookUp(sectionName, keyName)) {
            result = Unquote(*found);
            result = result.substr(0, result.find('\0'));
        }
    }

    size_t count = std::min<size_t>(result.size(), size - 1);
    std::memcpy(buffer, result.data(), count);
    buffer[count] = '\0';
    return DWORD(count);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr)
        return FALSE;
    const platform::ProfileEntry write{section, key, value};
    return platform::WritePrivateProfileEntries({&write, 1}, path) ? TRUE : FALSE;
}
