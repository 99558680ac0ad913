/*
 * Reads and writes entries of the settings file and keeps, for each thread, how its last save
 * went. Saves end in Noted, which turns errno into a SaveFailure, and a failure goes on to Tell.
 * Tell calls the handler at once, drops the failure, or holds it until the thread's outermost Turn
 * has ended. WithoutWaiting and Turn steer this through the thread-local state below.
 */
#include "settings/settings_io.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "settings/language_table.h"

std::string g_settingsPath;

namespace settings {
namespace {

// Built on first use, so a handler can be set even while other globals are still being
// initialised.
std::function<void(SaveFailure)>& SaveFailureHandler() {
    static std::function<void(SaveFailure)> handler;
    return handler;
}

thread_local SaveFailure t_lastFailure = SaveFailure::kNone;
thread_local int t_turns = 0;
thread_local SaveFailure t_untold = SaveFailure::kNone;
thread_local bool t_quietInUse = false;

void Tell(SaveFailure failure) {
    if (failure != SaveFailure::kUnwritable && failure != SaveFailure::kInUse)
        return;
    // Tested before the turn count, so a failure silenced here is not kept to be told when the
    // turn ends.
    if (failure == SaveFailure::kInUse && t_quietInUse)
        return;
    if (t_turns > 0) {
        // One slot: a later failure in the same turn replaces an earlier one, and the user gets
        // one message.
        t_untold = failure;
        return;
    }
    if (SaveFailureHandler())
        SaveFailureHandler()(failure);
}

// Notes how a save went, from errno after a failed one, and tells a failure.
bool Noted(bool saved) {
    if (saved) {
        t_lastFailure = SaveFailure::kNone;
        return true;
    }
    // Nothing may run between the failed save and this line that could change errno.
    switch (errno) {
        case EINVAL:
            // A refused value still returns false, but leaves kNone, so callers can tell it from a
            // file that failed.
            t_lastFailure = SaveFailure::kNone;
            break;
        case EWOULDBLOCK:
            t_lastFailure = SaveFailure::kInUse;
            break;
        case ECANCELED:
            t_lastFailure = SaveFailure::kEnding;
            break;
        default:
            t_lastFailure = SaveFailure::kUnwritable;
            break;
    }
    Tell(t_lastFailure);
    return false;
}

bool Committed(std::span<const platform::ProfileEntry> writes) {
    return Noted(platform::WritePrivateProfileEntries(writes, g_settingsPath.c_str()));
}

}  // namespace

std::string Read(const char* section, const char* key, const char* defaultValue, DWORD bufferSize) {
    std::string buffer(bufferSize, '\0');
    DWORD length = GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), bufferSize,
                                            g_settingsPath.c_str());
    // Drops the zero padding: a stored "155" gives length 3 out of 100.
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
    // The writes stay in the batch, so a second Commit would send them again.
    return Committed(m_writes);
}

platform::CreateResult WriteBatch::CreateFile(const char* firstLine) {
    auto result = platform::CreatePrivateProfile(g_settingsPath.c_str(), firstLine, m_writes);
    // A file that already exists is no failure; LastSaveFailure then gives kNone.
    Noted(result != platform::CreateResult::kFailed);
    return result;
}

int RemoveStaleTemporaryFiles() {
    return platform::RemoveStaleTemporaryFiles(g_settingsPath.c_str()) +
           platform::RemoveStaleTemporaryFiles(kLanguageFile);
}

void ReadNumber(const char* section, const char* key, const char* defaultValue, const char* format,
                int& field) {
    std::string text = Read(section, key, defaultValue);
    // Parsed into a local so that a failed match cannot touch the field. With "%3d", "1234" gives
    // 123; an empty text gives no match.
    int value;
    if (std::sscanf(text.c_str(), format, &value) == 1)
        field = value;
}

SaveFailure LastSaveFailure() {
    return t_lastFailure;
}

void SetSaveFailureHandler(std::function<void(SaveFailure)> handler) {
    SaveFailureHandler() = std::move(handler);
}

WithoutWaiting::WithoutWaiting()
    : noWait_(std::chrono::milliseconds(0)), wasQuiet_(std::exchange(t_quietInUse, true)) {}

WithoutWaiting::~WithoutWaiting() {
    // Puts back the earlier flag instead of false, so the end of an inner object does not end the
    // quiet of an outer one.
    t_quietInUse = wasQuiet_;
}

Turn::Turn() {
    if (t_turns++ == 0)
        t_lastFailure = SaveFailure::kNone;  // what the turn's save does is yet to come
    lock_.emplace(g_settingsPath.c_str());
}

Turn::~Turn() {
    lock_.reset();
    // The count must reach zero first, or Tell would store the failure again. The slot is emptied
    // before the handler runs, so a Turn opened by the handler does not repeat the message.
    if (--t_turns == 0 && t_untold != SaveFailure::kNone)
        Tell(std::exchange(t_untold, SaveFailure::kNone));
}

}  // namespace settings
