// What the private-profile functions do with the file itself: batches, modes, files that
// are not settings files, temporary files, and the parsed copy they keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile_string.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::ProfileEntry;

constexpr const char* kFile = "test.ini";

std::string Get(const char* section, const char* key, const char* path = kFile) {
    char buffer[256];
    GetPrivateProfileStringA(section, key, "(default)", buffer, sizeof buffer, path);
    return buffer;
}

ino_t Inode(const char* path) {
    struct stat st {};
    ::stat(path, &st);
    return st.st_ino;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ProfileFiles : public ::testing::Test {
protected:
    ProfileFiles() : oldMask_(::umask(022)) {}
    ~ProfileFiles() override { ::umask(oldMask_); }

    test::ScratchDir dir;

private:
    mode_t oldMask_;
};

TEST_F(ProfileFiles, ABatchLeavesTheBytesOfTheSameSingleWrites) {
    struct Case {
        const char* what;
        const char* before;  // nullptr: no file
        std::vector<ProfileEntry> writes;
    };
    const std::vector<Case> cases = {
        {"new file, new sections", nullptr, {{"A", "k", "1"}, {"B", "k", "2"}, {"A", "j", "3"}}},
        {"the same key twice", "[A]\r\nk=0\r\n", {{"A", "k", "1"}, {"a", "K", "2"}}},
        {"LF file, unterminated end", "[A]\nk=0", {{"A", "j", "1"}, {"B", "x", "y"}}},
        {"duplicate sections and comments",
         "x\r\n[A]\r\n;c\r\nk=0\r\n[A]\r\nk=9\r\n",
         {{"A", "k", "1"}, {"A", "n", "2"}, {"C", "n", " spaced "}}},
        {"a renumbering",
         "[P-2]\r\nn=b\r\n[P-3]\r\nn=c\r\n[S]\r\ncount=3\r\n",
         {{"P-2", "n", "c"}, {"S", "count", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("single.ini");
        fs::remove(kFile);
        if (c.before) {
            test::WriteFile("single.ini", c.before);
            test::WriteFile(kFile, c.before);
        }
        for (const ProfileEntry& w : c.writes)
            ASSERT_TRUE(WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(),
                                                   w.value.c_str(), "single.ini"));
        ASSERT_TRUE(platform::WritePrivateProfileEntries(c.writes, kFile));
        EXPECT_EQ(test::ReadFile(kFile), test::ReadFile("single.ini"));
    }
}

TEST_F(ProfileFiles, ABatchWithOneRefusedWriteWritesNothing) {
    test::WriteFile(kFile, "[A]\r\nk=0\r\n");
    const std::vector<ProfileEntry> writes = {
        {"A", "k", "1"}, {"A", "bad", "line\nbreak"}, {"B", "k", "2"}};
    errno = 0;
    EXPECT_FALSE(platform::WritePrivateProfileEntries(writes, kFile));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(test::ReadFile(kFile), "[A]\r\nk=0\r\n");
    const std::vector<ProfileEntry> withNul = {{"A", "k", std::string("a\0b", 3)}};
    EXPECT_FALSE(platform::WritePrivateProfileEntries(withNul, kFile));
    EXPECT_EQ(test::ReadFile(kFile), "[A]\r\nk=0\r\n");
}

TEST_F(ProfileFiles, FilesWrittenAnewAreTheOwnersOnlyAndExistingOnesKeepTheirMode) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "secret", kFile));
    EXPECT_EQ(test::Mode(kFile), 0600u) << "a new file";

    fs::remove(kFile);  // deleted while the program runs
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "secret", kFile));
    EXPECT_EQ(test::Mode(kFile), 0600u) << "a file made again";

    fs::remove(kFile);
    fs::create_symlink("gone.ini", kFile);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "secret", kFile));
    EXPECT_EQ(test::Mode(kFile), 0600u) << "a link to nothing";

    fs::permissions(kFile, fs::perms(0644));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "public", kFile));
    EXPECT_EQ(test::Mode(kFile), 0644u) << "an existing file's own choice";

    EXPECT_EQ(platform::CreatePrivateProfile("new.ini", "[First]", {}),
              platform::CreateResult::kCreated);
    EXPECT_EQ(test::Mode("new.ini"), 0600u) << "a created file";
}

TEST_F(ProfileFiles, OnlyRegularFilesOfASaneSizeAreReadOrReplaced) {
    struct Case {
        const char* what;
        void (*make)();
    };
    const Case cases[] = {
        {"a FIFO", [] { ASSERT_EQ(::mkfifo(kFile, 0600), 0); }},
        {"a directory", [] { fs::create_directory(kFile); }},
        {"a link to a device", [] { fs::create_symlink("/dev/zero", kFile); }},
        {"a file over the limit",
         [] {
             test::WriteFile(kFile, "[S]\r\nk=v\r\n");
             fs::resize_file(kFile, platform::kMaxProfileFileSize + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(kFile);
        c.make();
        const fs::file_status before = fs::symlink_status(kFile);
        EXPECT_EQ(Get("S", "k"), "(default)");
        EXPECT_EQ(platform::ProfileFileCondition(kFile), platform::FileCondition::kRefused);
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", kFile));
        EXPECT_EQ(platform::CreatePrivateProfile(kFile, "[S]", {}),
                  platform::CreateResult::kExisted);
        EXPECT_EQ(fs::symlink_status(kFile).type(), before.type()) << "left as it was";
    }
    fs::remove_all(kFile);
    test::WriteFile(kFile, "[S]\r\nk=v\r\n");
    fs::resize_file(kFile, platform::kMaxProfileFileSize);
    EXPECT_EQ(Get("S", "k"), "v") << "a file at the limit is read";
}

TEST_F(ProfileFiles, ChangesMadeByOthersAreSeenAtOnce) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "aaa", kFile));
    EXPECT_EQ(Get("S", "k"), "aaa");
    test::WriteFile(kFile, "[S]\r\nk=bbb\r\n");  // in place, same size, same clock tick
    EXPECT_EQ(Get("S", "k"), "bbb");
    test::WriteFile("other.ini", "[S]\r\nk=ccc\r\n");
    fs::rename("other.ini", kFile);
    EXPECT_EQ(Get("S", "k"), "ccc");
    fs::remove(kFile);
    EXPECT_EQ(Get("S", "k"), "(default)");
}

TEST_F(ProfileFiles, AWriteThatChangesNothingLeavesTheFileAlone) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    const ino_t before = Inode(kFile);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    EXPECT_EQ(Inode(kFile), before);
}

TEST_F(ProfileFiles, PlantedTemporaryNamesCannotStopAWrite) {
    // Every name the earlier scheme could have picked, made in advance by someone else.
    for (int i = 0; i < 200; ++i)
        test::WriteFile(
            std::string(kFile) + ".~" + std::to_string(::getpid()) + "." + std::to_string(i),
            "planted");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    EXPECT_EQ(Get("S", "k"), "v");
}

TEST_F(ProfileFiles, StaleTemporaryFilesOfDeadWritersAreRemoved) {
    test::WriteFile(kFile, "[S]\r\n");
    test::WriteFile(std::string(kFile) + ".~dead1", "[S]\r\nk=secret\r\n");
    test::WriteFile(std::string(kFile) + ".~dead2", "");
    test::WriteFile("other.ini.~dead", "not ours to judge");
    fs::create_symlink("/etc/hostname", std::string(kFile) + ".~link");
    // A live writer holds a lock on its temporary file.
    const std::string live = std::string(kFile) + ".~live";
    test::WriteFile(live, "being written");
    int fd = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(platform::RemoveStaleTemporaryFiles(kFile), 2);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"other.ini.~dead", "test.ini",
                                                             "test.ini.~link", "test.ini.~live"}));
    ::close(fd);
}

}  // namespace
