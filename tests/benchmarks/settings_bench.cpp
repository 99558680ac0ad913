// The costs the user feels: every text shown is a language-file lookup, and every Apply
// writes a whole profile.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <filesystem>

#include "settings/language_table.h"
#include "settings/profile_store.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"

namespace {

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_, old_;
};

// A file changed this long ago, as the language file is at every poll but the first.
void Age(const char* path) {
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path, times, 0);
}

void BM_LookupInTheDefaultLanguageFile(benchmark::State& state) {
    ScratchDirectory dir;
    g_languageTable.Init();
    Age("MultiLanguage.tmp");
    for (auto _ : state)
        benchmark::DoNotOptimize(g_languageTable.Lookup("System Tray", "Connect to"));
}
BENCHMARK(BM_LookupInTheDefaultLanguageFile)->Unit(benchmark::kMicrosecond);

// For two seconds after a change the file is read again at every lookup: its time stamp
// cannot yet tell a later change in place.
void BM_LookupJustAfterAChange(benchmark::State& state) {
    ScratchDirectory dir;
    g_languageTable.Init();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_languageTable.Lookup("System Tray", "Connect to"));
}
BENCHMARK(BM_LookupJustAfterAChange)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Apply: profile 0 written whole, in a file with `range(0)` user profiles.
void BM_WriteWholeProfile(benchmark::State& state) {
    ScratchDirectory dir;
    g_settingsPath = settings::kSettingsFile;
    g_languageTable.Init();
    settings::EnsureSettingsFile();
    CProfileStore store;
    ProfileRecord record;
    store.ReadProfile(1, record);
    for (int i = 0; i < state.range(0); ++i)
        store.SaveProfile("Profile " + std::to_string(i), record);
    record.wpaPassphrase = "first";
    for (auto _ : state) {
        record.wpaPassphrase[0] ^= 1;  // a real change each time
        store.WriteProfile(0, record);
    }
}
BENCHMARK(BM_WriteWholeProfile)->Arg(0)->Arg(99)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
