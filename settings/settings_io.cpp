#include "settings/settings_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/profile_string.h"

std::string g_settingsPath;

namespace settings {

std::string Read(const char* section, const char* key, const char* defaultValue) {
    char buffer[kValueBufferSize];
    GetPrivateProfileStringA(section, key, defaultValue, buffer, sizeof buffer,
                             g_settingsPath.c_str());
    return buffer;
}

bool Write(const char* section, const char* key, const std::string& value) {
    // A C string ends at a NUL; anything after it would be dropped without a word.
    if (value.find('\0') != std::string::npos)
        return false;
    return WritePrivateProfileStringA(section, key, value.c_str(), g_settingsPath.c_str());
}

void ReadNumber(const char* section, const char* key, const char* defaultValue, const char* format,
                int& field) {
    std::string text = Read(section, key, defaultValue);
    int value;
    if (std::sscanf(text.c_str(), format, &value) == 1)
        field = value;
}

bool CreateWithFirstLine(const std::string& path, const char* firstLine, unsigned mode) {
    const std::string native = platform::NativePath(path.c_str());
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    std::string content = std::string(firstLine) + "\r\n";
    bool ok = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace settings
