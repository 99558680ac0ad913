#pragma once

// Private-profile (INI) files, with the behaviour of the Windows functions of the same
// names, because settings and language files move between systems and are edited by hand.
//
// Reading
//   - Section and key names match regardless of ASCII letter case; blanks (space, tab)
//     around names and values are not part of them, also in the caller's arguments.
//   - A value wrapped in one matching pair of double or single quotes loses that pair.
//   - A line whose first non-blank character is ';' is a comment; lines before the first
//     section and lines without '=' take no part in lookups.
//   - The first occurrence of a section, and of a key inside it, wins.
//   - CRLF, LF and CR-only line ends read the same; lines may be of any length.
//   - A section header is '[' up to the last ']' of the line; a line with '[' but no ']'
//     is an ordinary line.
//   - A file that is not text is read line by line all the same; a value is cut at a NUL.
//   - A missing file, section or key, an empty (or null) section or key name: the caller's
//     default, without its trailing blanks, is copied instead.
//   - At most size - 1 characters are copied and the buffer is always terminated; the
//     result is the number of characters copied.
//
// Writing
//   - An existing key's value is replaced in place; a new key goes after the last entry of
//     its section; a new section is appended at the end of the file. Every other byte of
//     the file, line ends included, stays as it was. New lines use the line end of the
//     file's first line (CRLF for a new file).
//   - The value is written as given. Names keep the letter case of their first write.
//   - The new content is written beside the file under a name that cannot be guessed and
//     renamed into place, so an interrupted write leaves the old or the new file whole. An
//     existing file keeps its permissions; a new one is readable by its owner only.
//   - Writers take turns, across processes: each write reads, changes and replaces the file
//     while it holds the file's lock, so no write undoes another. The lock is a flock on
//     "<file>.lock" beside the file (created readable by its owner only, never removed, not
//     followed when it is a link); a killed holder's lock ends with it. ProfileWriteLock
//     holds it over a caller's own read-change-write. Reads take no lock, nor does
//     CreatePrivateProfile, which only ever makes a file that is not there.
//   - A writer waits for the lock at most kProfileLockWait (ProfileLockWait sets another
//     bound for its thread); on the window thread the windows keep painting meanwhile, and
//     the program's end cuts the wait short (platform::WaitFor, system.h). A write that does
//     not get the lock fails with the file untouched: errno EWOULDBLOCK when another holder
//     kept it past the bound, ECANCELED when the wait was ended.
//   - A write that changes nothing leaves the file untouched and takes no lock: it succeeds
//     while another program holds it, and where it cannot be made (a directory that takes
//     no files).
//   - Refused (FALSE, file untouched): a name or value holding a line break; an empty or
//     null section or key name; a null value (deleting is not supported); a section name
//     with ']' or a key name with '=' or starting with ';' or '[', which would read back
//     as something else.
//
// Files
//   - Only regular files of at most kMaxProfileFileSize bytes are read. Anything else (a
//     FIFO, a device, a directory, a larger file) reads as missing and refuses writes,
//     without blocking.
//   - A symbolic link to a file stays a link: writes replace the file it leads to (its
//     temporary files and its lock beside that file). A link to anything else is refused
//     like its target; a link to nothing is replaced by the new file. In a directory that
//     is sticky and writable by all (/tmp), a link is followed only when it is the user's
//     own or the directory owner's, as the kernel's protected_symlinks rule has it; any
//     other reads as refused and refuses writes (EACCES).
//   - A file is read once and kept parsed while it stays unchanged (device, inode, size and
//     modification time), so lookups cost no file reading. A copy read while its file was
//     changed less than two seconds before is not trusted that way: coarse file times may
//     hide a change made in the same tick, so it is read again until a reading comes later.
//
// Paths may use backslashes (".\OEM.tmp" opens "./OEM.tmp").
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path);

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path);

namespace platform {

// Far above any settings or language file, far below what would hurt to read.
constexpr size_t kMaxProfileFileSize = 4 * 1024 * 1024;

// Far above a turn any writer takes; short enough to report a lock held for good while the
// user still waits for an answer.
constexpr std::chrono::milliseconds kProfileLockWait{2000};

// While it lives, writes and ProfileWriteLocks of the calling thread wait at most `bound`
// for the lock (zero: not at all).
class ProfileLockWait {
public:
    explicit ProfileLockWait(std::chrono::milliseconds bound);
    ~ProfileLockWait();
    ProfileLockWait(const ProfileLockWait&) = delete;
    ProfileLockWait& operator=(const ProfileLockWait&) = delete;

private:
    std::chrono::milliseconds previous_;
};

// While it lives, the calling thread's reads of a file find it as their first read inside
// it did: several lookups (a whole record) come from one version of the file, whatever
// another program saves meanwhile. The thread's own writes are seen. Nests.
class ProfileReadSnapshot {
public:
    ProfileReadSnapshot();
    ~ProfileReadSnapshot();
    ProfileReadSnapshot(const ProfileReadSnapshot&) = delete;
    ProfileReadSnapshot& operator=(const ProfileReadSnapshot&) = delete;
};

struct ProfileEntry {
    std::string section, key, value;
};

// Makes the writes, in order, in one reading and one replacement of the file: it then
// holds exactly the bytes the same WritePrivateProfileStringA calls would have left. When
// any of them would be refused, or the file cannot be replaced, nothing is written and
// errno tells why (EINVAL: a write that would be refused on its own).
bool WritePrivateProfileEntries(std::span<const ProfileEntry> writes, const char* path);

// Creates the file holding `firstLine` (with CRLF) and then the writes, in one step, unless
// something of that name exists.
enum class CreateResult { kCreated, kExisted, kFailed };
CreateResult CreatePrivateProfile(const char* path, std::string_view firstLine,
                                  std::span<const ProfileEntry> writes);

// Holds the write lock of the file at `path` while it lives, so that a caller's reads and
// the writes that depend on them (a count read, then the next number written) are one turn:
// the writes inside it, by this thread, take the lock again without waiting for
// themselves; other threads and processes wait. Release it on the thread that took it.
class ProfileWriteLock {
public:
    explicit ProfileWriteLock(const char* path);
    ~ProfileWriteLock();
    ProfileWriteLock(const ProfileWriteLock&) = delete;
    ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

    // False when the lock file could not be made or locked (error() tells why). The writes
    // inside then try the lock again and fail as they would alone; when the lock was busy
    // (EWOULDBLOCK) or the wait ended (ECANCELED) they fail the same way at once, without
    // a second wait.
    bool held() const { return error_ == 0; }
    int error() const { return error_; }

private:
    int error_ = 0;
    bool counted_ = false;
    uint64_t device_ = 0, inode_ = 0;
};

// The file that made this thread's last failed write fail when it was not the file written
// itself (its lock file, or a link that is not followed); empty otherwise.
std::string ProfileFileAtFault();

enum class FileCondition { kMissing, kUsable, kRefused };
FileCondition ProfileFileCondition(const char* path);

// Removes the temporary files that writers of `path` left when they died; returns how many.
int RemoveStaleTemporaryFiles(const char* path);

// The path with backslashes turned into slashes.
std::string NativePath(const char* path);

}  // namespace platform
