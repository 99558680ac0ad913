#pragma once

// Entry-by-entry access to the settings file at g_settingsPath.
#include <functional>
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

// Called when the settings file cannot be written (not for values refused as unstorable):
// the program tells the user.
void SetSaveFailureHandler(std::function<void()> handler);

}  // namespace settings
