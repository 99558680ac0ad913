// One of the writers of the concurrent-saves test, a process of its own:
//
//     concurrent_saver <tag> <settings path> <rounds> [overwrite]
//
// With "overwrite" it only saves profile 2 again and again, as two records in turn
// ("<tag> 0" and "<tag> 1"), for a reader to catch in the middle.
//
// Waits for a byte on standard input, so that the writers start together, then in each
// round saves a profile under a new name, writes keys of its own and now and then deletes
// the profile it saved last round. Every save that reports success is logged to <tag>.log, as
// "P <name>", "D <name>" or "K <key>", before the next begins. Exits non-zero when a save
// fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "concurrent_saves.h"
#include "settings/settings_io.h"

namespace {

int NumberOf(CProfileStore& store, const std::string& name) {
    CProfileStore::NameList names;
    const int count = store.ListProfiles(names);
    for (int n = 2; n <= count; ++n)
        if (names[size_t(n - 1)] == name)
            return n;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5)
        return 2;
    const bool overwrite = argc == 5 && std::string(argv[4]) == "overwrite";
    const std::string tag = argv[1];
    g_settingsPath = argv[2];
    const int rounds = std::atoi(argv[3]);
    FILE* log = std::fopen((tag + ".log").c_str(), "w");
    char go;
    if (log == nullptr || ::read(STDIN_FILENO, &go, 1) != 1)
        return 2;

    CProfileStore store;
    int failures = 0;
    auto logged = [&](bool ok, const char* what, const std::string& name) {
        if (ok)
            std::fprintf(log, "%s %s\n", what, name.c_str());
        else
            ++failures;
        std::fflush(log);
    };
    for (int i = 0; overwrite && i < rounds; ++i) {
        const std::string name = tag + " " + std::to_string(i % 2);
        ProfileRecord record = test::RecordNamed(name);
        record.name = name;
        failures += store.WriteProfile(2, record) ? 0 : 1;
    }
    for (int i = 0; !overwrite && i < rounds; ++i) {
        const std::string name = tag + " " + std::to_string(i);
        ProfileRecord record = test::RecordNamed(name);
        logged(store.SaveProfile(name, record) > 0, "P", name);
        for (int k = 0; k < test::kKeysPerRound; ++k) {
            const std::string key = name + "." + std::to_string(k);
            logged(WritePrivateProfileStringA(test::kKeysSection, key.c_str(),
                                              test::KeyValue(key).c_str(), g_settingsPath.c_str()),
                   "K", key);
        }
        if (i % 4 == 3) {
            // Found and deleted in one turn: the other writer's deletions renumber.
            const platform::ProfileWriteLock lock(g_settingsPath.c_str());
            const std::string old = tag + " " + std::to_string(i - 1);
            const int n = NumberOf(store, old);
            logged(n > 0 && store.DeleteProfile(n), "D", old);
        }
    }
    std::fclose(log);
    return failures == 0 ? 0 : 1;
}
