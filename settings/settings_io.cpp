#include "settings/settings_io.h"

#include <cerrno>
#include <cstdio>

#include "settings/language_table.h"

std::string g_settingsPath;

namespace settings {
namespace {

std::function<void()>& SaveFailureHandler() {
    static std::function<void()> handler;
    return handler;
}

void ReportFailure() {
    if (errno != EINVAL && SaveFailureHandler())
        SaveFailureHandler()();
}

bool Committed(std::span<const platform::ProfileEntry> writes) {
    if (platform::WritePrivateProfileEntries(writes, g_settingsPath.c_str()))
        return true;
    ReportFailure();
    return false;
}

}  // namespace

std::string Read(const char* section, const char* key, const char* defaultValue, DWORD bufferSize) {
    std::string buffer(bufferSize, '\0');
    DWORD length = GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), bufferSize,
                                            g_settingsPath.c_str());
    buffer.resize(length);
    return buffer;
}

bool Write(const char* section, const char* key, const std::string& value) {
    const platform::ProfileEntry write{section, key, value};
    return Committed({&write, 1});
}

void WriteBatch::Put(const std::string& section, const char* key, const std::string& value) {
    m_writes.push_back({section, key, value});
}

bool WriteBatch::Commit() {
    return Committed(m_writes);
}

platform::CreateResult WriteBatch::CreateFile(const char* firstLine) {
    auto result = platform::CreatePrivateProfile(g_settingsPath.c_str(), firstLine, m_writes);
    if (result == platform::CreateResult::kFailed)
        ReportFailure();
    return result;
}

int RemoveStaleTemporaryFiles() {
    return platform::RemoveStaleTemporaryFiles(g_settingsPath.c_str()) +
           platform::RemoveStaleTemporaryFiles(kLanguageFile);
}

void ReadNumber(const char* section, const char* key, const char* defaultValue, const char* format,
                int& field) {
    std::string text = Read(section, key, defaultValue);
    int value;
    if (std::sscanf(text.c_str(), format, &value) == 1)
        field = value;
}

void SetSaveFailureHandler(std::function<void()> handler) {
    SaveFailureHandler() = std::move(handler);
}

}  // namespace settings
