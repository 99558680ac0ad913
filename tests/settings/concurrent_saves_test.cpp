// Two processes saving at once, as two running copies of the program, or the program and a
// tool, would: every save that reports success is in the file afterwards, and no profile
// is lost, torn between two saves, listed twice or listed without its name.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "concurrent_saves.h"
#include "settings_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Each writer: this many profiles saved, six keys written per profile, a profile deleted
// every fourth round. Within seconds under the sanitizers.
constexpr int kRounds = 8;
constexpr const char* kTags[] = {"A", "B"};

struct Case {
    const char* name;
    const char* file;      // where the settings are
    const char* paths[2];  // the name each writer knows them by
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Starts a writer that waits for a byte on `start`.
pid_t StartWriter(const char* tag, const char* path, int start, int rounds = kRounds,
                  const char* mode = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, start, STDIN_FILENO);
    std::string program = CORVANE_CONCURRENT_SAVER, tagArg = tag, pathArg = path,
                roundsArg = std::to_string(rounds), modeArg = mode ? mode : "";
    char* argv[] = {program.data(),
                    tagArg.data(),
                    pathArg.data(),
                    roundsArg.data(),
                    mode ? modeArg.data() : nullptr,
                    nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class ConcurrentSaves : public test::SettingsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ConcurrentSaves, NoSaveIsLostAndNoProfileIsTornOrDuplicated) {
    const Case& c = GetParam();
    g_settingsPath = c.file;
    if (fs::path(c.file).has_parent_path())
        fs::create_directories(fs::path(c.file).parent_path());
    settings::EnsureSettingsFile();
    if (c.file != std::string("OEM.tmp"))
        fs::create_symlink(c.file, "OEM.tmp");

    int start[2];
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = StartWriter(kTags[w], c.paths[w], start[0]);
    ASSERT_EQ(::write(start[1], "go", 2), 2);
    ::close(start[0]);
    ::close(start[1]);
    for (int w = 0; w < 2; ++w) {
        ASSERT_GT(writers[w], 0);
        int status = -1;
        ::waitpid(writers[w], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "writer " << kTags[w] << " had a save fail, status " << status;
    }

    std::set<std::string> kept;
    std::vector<std::string> keys;
    for (const char* tag : kTags) {
        std::ifstream log(std::string(tag) + ".log");
        for (std::string line; std::getline(log, line);) {
            const std::string name = line.substr(2);
            if (line[0] == 'P')
                kept.insert(name);
            else if (line[0] == 'D')
                kept.erase(name);
            else
                keys.push_back(name);
        }
    }
    ASSERT_EQ(keys.size(), size_t(2 * kRounds * test::kKeysPerRound))
        << "writes that reported success";

    g_settingsPath = settings::kSettingsFile;
    EXPECT_TRUE(fs::is_symlink("OEM.tmp") == (c.file != std::string("OEM.tmp")));
    // The writers are done: dated an hour back, the file is read once for all the checks.
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c.file, times, 0), 0);
    CProfileStore store;
    CProfileStore::NameList names;
    const int count = store.ListProfiles(names);
    EXPECT_EQ(names[0], "Default");
    std::set<std::string> listed;
    for (int n = 2; n <= count; ++n) {
        const std::string& name = names[size_t(n - 1)];
        EXPECT_FALSE(name.empty()) << "profile " << n << " is listed without a name";
        EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
        ProfileRecord read;
        store.ReadProfile(n, read);
        EXPECT_TRUE(CProfileStore::SameSettings(read, test::RecordNamed(name)))
            << "profile " << n << " (" << name << ") is not the record saved under its name";
    }
    EXPECT_EQ(listed, kept) << "the profiles saved and not deleted again";
    std::vector<std::string> lost;
    for (const std::string& key : keys)
        if (settings::Read(test::kKeysSection, key.c_str(), "") != test::KeyValue(key))
            lost.push_back(key);
    EXPECT_EQ(lost.size(), 0u) << "keys written but not in the file, the first: "
                               << (lost.empty() ? "" : lost[0]);
}

// Another program saving a profile over and over: every read of it is one of its saves,
// never fields of two.
using ProfileReads = test::SettingsTest;

TEST_F(ProfileReads, AreWholeFromOneSaveWhileAnotherProgramSaves) {
    settings::EnsureSettingsFile();
    int start[2];
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    const pid_t writer = StartWriter("W", "OEM.tmp", start[0], 300, "overwrite");
    ASSERT_GT(writer, 0);
    ASSERT_EQ(::write(start[1], "go", 2), 2);
    ::close(start[0]);
    ::close(start[1]);

    CProfileStore store;
    int reads = 0, torn = 0, status = -1;
    std::string example;
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        ProfileRecord read;
        store.ReadProfile(2, read);
        if (read.name != "W 0" && read.name != "W 1")
            continue;  // not saved yet
        ++reads;
        if (!CProfileStore::SameSettings(read, test::RecordNamed(read.name))) {
            ++torn;
            example = read.name;
        }
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, one said to be " << example;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentSaves,
                         ::testing::Values(Case{"ByOneName", "OEM.tmp", {".\\OEM.tmp", "OEM.tmp"}},
                                           Case{"ThroughALinkAndByItsTarget",
                                                "dotfiles/OEM.tmp",
                                                {".\\OEM.tmp", "dotfiles/OEM.tmp"}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
