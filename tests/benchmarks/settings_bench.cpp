// The costs the user feels: every text shown is a language-file lookup, and every Apply
// writes a whole profile.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

void BM_LookupInTheDefaultLanguageFile(benchmark::State& state) {
    ScratchDirectory dir;
    g_languageTable.Init();
    // The last section's entry: the whole file is scanned.
    for (auto _ : state)
        benchmark::DoNotOptimize(g_languageTable.Lookup("System Tray", "Connect to"));
}
BENCHMARK(BM_LookupInTheDefaultLanguageFile)->Unit(benchmark::kMicrosecond);

void BM_WriteWholeProfile(benchmark::State& state) {
    ScratchDirectory dir;
    g_settingsPath = settings::kSettingsFile;
    g_languageTable.Init();
    settings::EnsureSettingsFile();
    CProfileStore store;
    ProfileRecord record;
    store.ReadProfile(1, record);
    for (auto _ : state)
        store.WriteProfile(0, record);
}
BENCHMARK(BM_WriteWholeProfile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
