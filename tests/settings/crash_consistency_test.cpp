// A writer killed at any moment leaves every profile whole (all its values from one save)
// and loses none: saves, renumbering deletes and the count reach the file together.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

#include "distinct_record.h"
#include "settings/profile_store.h"
#include "settings_fixture.h"

namespace {

constexpr const char* kNames[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
constexpr const char* kIntentFile = "intent";

// Every stored field of save number g, so that a mix of two saves shows.
ProfileRecord Generation(const std::string& name, int g) {
    return test::DistinctRecord(name, std::uint64_t(g));
}

int NumberOf(CProfileStore& store, const std::string& name) {
    CProfileStore::NameList names;
    int count = store.ListProfiles(names);
    for (int n = 2; n <= count; ++n)
        if (names[size_t(n - 1)] == name)
            return n;
    return -1;
}

// The child: saves, and deletes and adds again, for ever, telling beforehand what it is
// about to do.
[[noreturn]] void WriteForEver(unsigned seed) {
    std::mt19937 random(seed);
    int intent = ::open(kIntentFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    CProfileStore store;
    for (int g = int(seed % 100000) + 1;; ++g) {
        const std::string name = kNames[random() % std::size(kNames)];
        const bool remove = random() % 4 == 0;
        const std::string note = std::string(remove ? "D " : "S ") + name + "\n";
        ::pwrite(intent, note.c_str(), note.size() + 1, 0);
        int n = NumberOf(store, name);
        if (remove && n > 0)
            store.DeleteProfile(n);
        // A deleted name comes back at once: only the profile named in the intent may be
        // missing when the kill comes.
        ProfileRecord r = Generation(name, g);
        store.SaveProfile(name, r);
    }
}

class CrashConsistency : public test::SettingsTest {
protected:
    CrashConsistency() {
        settings::EnsureSettingsFile();
        for (const char* name : kNames) {
            ProfileRecord r = Generation(name, 0);
            store.SaveProfile(name, r);
        }
    }

    // Checks the file after a kill and puts back the profile a killed delete removed.
    void Check(int kill) {
        char note[64] = {};
        if (FILE* f = std::fopen(kIntentFile, "r")) {
            std::fread(note, 1, sizeof note - 1, f);
            std::fclose(f);
        }
        const std::string intent = note;
        CProfileStore::NameList names;
        const int count = store.ListProfiles(names);
        std::set<std::string> seen;
        for (int n = 2; n <= count; ++n) {
            const std::string& name = names[size_t(n - 1)];
            ASSERT_TRUE(seen.insert(name).second) << "kill " << kill << ": " << name << " twice";
            ProfileRecord read;
            store.ReadProfile(n, read);
            int g = std::atoi(read.ssid.c_str() + std::min<size_t>(5, read.ssid.size()));
            ASSERT_TRUE(CProfileStore::SameSettings(read, Generation(name, g)))
                << "kill " << kill << ": profile " << n << " (" << name << ") mixes saves; SSID "
                << read.ssid << ", channel " << read.channel;
        }
        for (const char* name : kNames) {
            if (seen.count(name))
                continue;
            ASSERT_EQ(intent, std::string("D ") + name + "\n")
                << "kill " << kill << ": " << name << " lost";
            ProfileRecord r = Generation(name, 0);
            store.SaveProfile(name, r);
        }
        ProfileRecord builtIn;
        store.ReadProfile(1, builtIn);
        ASSERT_EQ(builtIn.name, "Default");
    }

    CProfileStore store;
};

TEST_F(CrashConsistency, EveryProfileIsWholeAndNoneIsLostAfterEachKill) {
    constexpr int kKills = 1000;
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int staleRemoved = 0;
    for (int kill = 1; kill <= kKills; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            WriteForEver(unsigned(random()));
        ::usleep(useconds_t(random() % 4000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        Check(kill);
        if (HasFatalFailure())
            return;
        staleRemoved += settings::RemoveStaleTemporaryFiles();
    }
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos)
            << e.path() << " left behind";
    std::printf(
        "%d kills, every profile whole after each; %d temporary files of killed writers "
        "removed\n",
        kKills, staleRemoved);
}

}  // namespace
