#pragma once

// Entry-by-entry access to the settings file at g_settingsPath.
#include <string>

#include "platform/wintypes.h"

extern std::string g_settingsPath;

namespace settings {

// Every read of the settings file sees at most 99 characters of a value.
constexpr DWORD kValueBufferSize = 100;

std::string Read(const char* section, const char* key, const char* defaultValue);
bool Write(const char* section, const char* key, const std::string& value);

// Reads a decimal number as sscanf with `format` ("%3d", "%d", ...) would; a value that
// does not begin with a number leaves `field` as it was.
void ReadNumber(const char* section, const char* key, const char* defaultValue, const char* format,
                int& field);

// Creates `path` holding `firstLine` and a CRLF, unless a file of that name exists.
// Returns whether it created the file; an existing file is never opened for writing.
bool CreateWithFirstLine(const std::string& path, const char* firstLine, unsigned mode);

}  // namespace settings
