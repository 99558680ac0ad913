#pragma once

// Entry-by-entry access to the settings file at g_settingsPath.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_string.h"
#include "platform/wintypes.h"

extern std::string g_settingsPath;

namespace settings {

// Reads see at most 99 characters of a value, unless the field needs more.
constexpr DWORD kValueBufferSize = 100;

std::string Read(const char* section, const char* key, const char* defaultValue,
                 DWORD bufferSize = kValueBufferSize);
bool Write(const char* section, const char* key, const std::string& value);

// Writes that belong together (a whole profile, a renumbering) reach the file at once: a
// kill leaves all of them or none.
class WriteBatch {
public:
    void Put(const std::string& section, const char* key, const std::string& value);
    // False, with nothing written, when any value cannot be stored or the file cannot be
    // replaced.
    bool Commit();
    // Creates the settings file with `firstLine` and the writes, unless it exists.
    platform::CreateResult CreateFile(const char* firstLine);

private:
    std::vector<platform::ProfileEntry> m_writes;
};

// Reads a decimal number as sscanf with `format` ("%3d", "%d", ...) would; a value that
// does not begin with a number leaves `field` as it was.
void ReadNumber(const char* section, const char* key, const char* defaultValue, const char* format,
                int& field);

// Removes what writers of the settings and language files left when they were killed.
// Returns how many it removed.
int RemoveStaleTemporaryFiles();

// Why a save failed.
enum class SaveFailure {
    kNone,        // it did not (or only a value was refused as unstorable)
    kUnwritable,  // the file cannot be written
    kInUse,       // another program kept its turn on the file past the wait
    kEnding,      // the program is ending: the wait was cut short
};

// How the last save of this thread went.
SaveFailure LastSaveFailure();

// Called when the settings file cannot be written or another program holds it (not for
// values refused as unstorable, nor while the program ends): the program tells the user.
void SetSaveFailureHandler(std::function<void(SaveFailure)> handler);

// While it lives, saves of this thread wait for no other program's turn on the settings file,
// and one that would have to wait fails untold (kInUse all the same): for writes the program
// makes by itself, again later, while nobody waits for an answer.
class WithoutWaiting {
public:
    WithoutWaiting();
    ~WithoutWaiting();
    WithoutWaiting(const WithoutWaiting&) = delete;
    WithoutWaiting& operator=(const WithoutWaiting&) = delete;

private:
    platform::ProfileLockWait noWait_;
    bool wasQuiet_;
};

// A turn on the settings file over a caller's own reads and the writes that depend on them
// (platform::ProfileWriteLock). A failed save inside it is told once the turn is over: no
// message left open may keep other writers waiting.
class Turn {
public:
    Turn();
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    std::optional<platform::ProfileWriteLock> lock_;
};

}  // namespace settings
