// What the private-profile functions do with the file itself: batches, modes, files that
// are not settings files, temporary files, and the parsed copy they keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile_string.h"
#include "support/lock_holder.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::ProfileEntry;

// A relative name, so it is looked up in the current directory, which is the scratch directory
// while these tests run.
constexpr const char* kFile = "test.ini";

// Returns "(default)" when the key is missing and also when the file is missing or refused. Values
// longer than 255 characters would be cut to the buffer.
std::string Get(const char* section, const char* key, const char* path = kFile) {
    char buffer[256];
    GetPrivateProfileStringA(section, key, "(default)", buffer, sizeof buffer, path);
    return buffer;
}

ino_t Inode(const char* path) {
    // Zeroed first, so that a file that cannot be examined gives 0 and not a random number. A file
    // rewritten in place keeps its inode, while one replaced by a rename gets another.
    struct stat st {};
    ::stat(path, &st);
    return st.st_ino;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The order of a directory iterator is unspecified, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

class ProfileFiles : public ::testing::Test {
protected:
    // The usual mask of 022 would let a new file be readable by others. A mode of 0600 seen in a
    // test therefore comes from the code and not from a strict mask of whoever runs it. The mask
    // belongs to the whole process, so the destructor puts it back.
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
    // The expected text is whatever single writes produce, so the two paths cannot drift apart in
    // line ends, placing of new keys or treatment of comments. In the renumbering, P-2 takes the
    // value of P-3 and the count goes from 3 to 2 in one batch.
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
        // Both files are left over from the case before, and a case without a starting text needs
        // them to be absent.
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
    // The refused entry stands in the middle. A batch written entry by entry would already have
    // changed k to 1 when it reached the line break.
    const std::vector<ProfileEntry> writes = {
        {"A", "k", "1"}, {"A", "bad", "line\nbreak"}, {"B", "k", "2"}};
    // Cleared first, so that EINVAL can come only from this call.
    errno = 0;
    EXPECT_FALSE(platform::WritePrivateProfileEntries(writes, kFile));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(test::ReadFile(kFile), "[A]\r\nk=0\r\n");
    // The length is given because the literal would otherwise end at its NUL, leaving the valid
    // value "a".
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
    // The write has to create the missing target of the link, and that new file needs the narrow
    // mode too.
    fs::create_symlink("gone.ini", kFile);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "secret", kFile));
    EXPECT_EQ(test::Mode(kFile), 0600u) << "a link to nothing";

    // Still a link at this point. fs::permissions follows it, so the mode of the target is what
    // changes.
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
    // These would do harm if simply opened and read: a FIFO can block until a writer comes, and
    // /dev/zero has no end. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const Case cases[] = {
        {"a FIFO", [] { ASSERT_EQ(::mkfifo(kFile, 0600), 0); }},
        {"a directory", [] { fs::create_directory(kFile); }},
        {"a link to a device", [] { fs::create_symlink("/dev/zero", kFile); }},
        {"a file over the limit",
         [] {
             test::WriteFile(kFile, "[S]\r\nk=v\r\n");
             // Growing the file fills it with zeros and keeps the valid start, so a reader that
             // ignored the size would find k and return "v".
             fs::resize_file(kFile, platform::kMaxProfileFileSize + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(kFile);
        c.make();
        // Looks at the link and not at what it points to, so a link replaced by a regular file
        // would be noticed.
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
    // Exactly the limit, one byte less than the refused case: the bound itself is allowed.
    fs::resize_file(kFile, platform::kMaxProfileFileSize);
    EXPECT_EQ(Get("S", "k"), "v") << "a file at the limit is read";
}

TEST_F(ProfileFiles, ChangesMadeByOthersAreSeenAtOnce) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "aaa", kFile));
    EXPECT_EQ(Get("S", "k"), "aaa");
    // Neither the name nor the size tells the change apart, so a parsed copy checked by size alone
    // would still answer "aaa".
    test::WriteFile(kFile, "[S]\r\nk=bbb\r\n");  // in place, same size, same clock tick
    EXPECT_EQ(Get("S", "k"), "bbb");
    test::WriteFile("other.ini", "[S]\r\nk=ccc\r\n");
    // The rename puts a different file, with another inode, under the known name.
    fs::rename("other.ini", kFile);
    EXPECT_EQ(Get("S", "k"), "ccc");
    fs::remove(kFile);
    EXPECT_EQ(Get("S", "k"), "(default)");
}

// What a file system with whole-second time stamps does: a change in place within one tick
// leaves size and modification time as they were.
void RewriteInTheSameTick(const char* path, const std::string& content, time_t tick) {
    test::WriteFile(path, content);
    // Both the access time and the modification time are set to the same whole second.
    const timespec times[2] = {{tick, 0}, {tick, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

// A kept copy can be trusted by its time stamp only if the file was already old when it was read.
// One read too soon after the file's last change has to be read again later, even though size,
// time and inode are unchanged.
TEST_F(ProfileFiles, ACopyReadWhileItsFileWasRecentIsReadAgainOnceTheFileLooksOld) {
    // A second ago: read inside the two racy seconds, looked at again after them.
    const time_t tick = ::time(nullptr) - 1;
    // One file is later read and the other written to, because both paths start from the kept
    // copy.
    for (const char* file : {"looked-up.ini", "written.ini"}) {
        RewriteInTheSameTick(file, "[S]\r\nk=old\r\n", tick);
        ASSERT_EQ(Get("S", "k", file), "old");
        const ino_t inode = Inode(file);
        // Another program's edit, in the same tick.
        RewriteInTheSameTick(file, "[S]\r\nk=new\r\n", tick);
        ASSERT_EQ(Inode(file), inode) << "changed in place";
    }
    // Sleeps until just past two seconds after the tick. If the test starts at second 100.3, the
    // tick is 99 and it goes on at 101.02.
    std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(tick + 2) +
                                  std::chrono::milliseconds(20));

    EXPECT_EQ(Get("S", "k", "looked-up.ini"), "new");
    // Writing another key puts the whole file out again. Based on the stale copy, it would bring
    // back k=old and lose the edit.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "other", "1", "written.ini"));
    EXPECT_EQ(test::ReadFile("written.ini"), "[S]\r\nk=new\r\nother=1\r\n")
        << "a write of another key keeps the other program's edit";
}

TEST_F(ProfileFiles, AWriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    };
    const fs::path target = fs::path("dotfiles") / "settings.ini";
    const Case cases[] = {
        {"a relative link", {{kFile, target.string()}}},
        {"an absolute link", {{kFile, (dir.path() / target).string()}}},
        {"a link to a link", {{kFile, "middle.ini"}, {"middle.ini", target.string()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("dotfiles");
        // Removes the links themselves and not their targets, so that the links of an earlier case
        // are not in the way.
        for (const auto& link : c.links)
            fs::remove(link.first);
        fs::create_directory("dotfiles");
        test::WriteFile(target, "[S]\r\nk=0\r\n");
        fs::permissions(target, fs::perms(0640));
        // In the last case the first link is made before middle.ini exists. That works because
        // creating a link does not look at its target.
        for (const auto& link : c.links)
            fs::create_symlink(link.second, link.first);

        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "1", kFile));
        const std::vector<ProfileEntry> batch = {{"S", "j", "2"}, {"T", "k", "3"}};
        ASSERT_TRUE(platform::WritePrivateProfileEntries(batch, kFile));

        for (const auto& link : c.links) {
            ASSERT_TRUE(fs::is_symlink(link.first)) << link.first;
            EXPECT_EQ(fs::read_symlink(link.first), link.second);
        }
        // The single write turned k from 0 to 1, then the batch added j at the end of S and a new
        // section T after it.
        EXPECT_EQ(test::ReadFile(target), "[S]\r\nk=1\r\nj=2\r\n[T]\r\nk=3\r\n");
        EXPECT_EQ(test::Mode(target), 0640u) << "the target keeps its mode";
        EXPECT_EQ(Get("S", "j"), "2");
        // The temporary file and the lock sit beside the target, which they are for.
        EXPECT_EQ(FilesIn("dotfiles"),
                  (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));
        EXPECT_FALSE(test::Exists(std::string(kFile) + ".lock"));
        // A leftover beside the target has to be found even though the caller names only the link.
        test::WriteFile(target.string() + ".~dead", "");
        EXPECT_EQ(platform::RemoveStaleTemporaryFiles(kFile), 1);
    }
}

// A link planted by someone sharing the directory never leads a write into the user's own
// files; links the user or the directory's owner made are followed, as the kernel does.
TEST_F(ProfileFiles, InASharedDirectoryOnlyLinksOfTheUserOrTheDirectorysOwnerAreFollowed) {
    struct Case {
        const char* what;
        mode_t directoryMode;
        uid_t directoryOwner, linkOwner;
        bool followed;
    };
    constexpr uid_t kOther = 65534;
    // Giving away a directory or a link takes root, so for ordinary users the test is skipped, not
    // failed.
    if (::geteuid() == kOther || ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    const uid_t me = ::geteuid();
    // A link is refused when the directory is both sticky and writable by all, and the link
    // belongs neither to the user nor to the directory's owner. The last two cases each lack one
    // half of the first condition: 0777 is not sticky and 01770 is closed to others.
    const Case cases[] = {
        {"another user's link in a sticky directory open to all", 01777, me, kOther, false},
        {"the user's own link there", 01777, me, me, true},
        {"the directory owner's link there", 01777, kOther, kOther, true},
        {"another user's link in a directory that is not sticky", 0777, me, kOther, true},
        {"another user's link in a sticky directory of a group", 01770, me, kOther, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("shared");
        fs::create_directory("shared");
        // Written again for each case, because a followed link has changed k to 1.
        test::WriteFile("victim.ini", "[S]\r\nk=0\r\n");
        ASSERT_EQ(::symlink("../victim.ini", "shared/test.ini"), 0);
        // lchown gives away the link itself. chown would follow it and change the owner of
        // victim.ini.
        ASSERT_EQ(::lchown("shared/test.ini", c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown("shared", c.directoryOwner, c.directoryOwner), 0);
        // Set by chmod because the mode given to a newly created directory is cut by the umask,
        // which would take away the write permission for others.
        ASSERT_EQ(::chmod("shared", c.directoryMode), 0);

        // Reading follows the same rule as writing, so a planted link cannot feed in settings
        // either.
        EXPECT_EQ(Get("S", "k", "shared/test.ini"), c.followed ? "0" : "(default)");
        EXPECT_EQ(bool(WritePrivateProfileStringA("S", "k", "1", "shared/test.ini")), c.followed);
        EXPECT_EQ(test::ReadFile("victim.ini"), c.followed ? "[S]\r\nk=1\r\n" : "[S]\r\nk=0\r\n");
        EXPECT_TRUE(fs::is_symlink("shared/test.ini")) << "the link stays";
        if (!c.followed) {
            EXPECT_EQ(errno, EACCES);
            EXPECT_EQ(platform::ProfileFileAtFault(), "shared/test.ini");
            const platform::ProfileWriteLock turn("shared/test.ini");
            EXPECT_FALSE(turn.held());
            EXPECT_FALSE(test::Exists("victim.ini.lock")) << "no lock taken beside the victim";
        }
    }
}

TEST_F(ProfileFiles, ALockFileThatIsNotAPlainFileIsNamedAsTheFault) {
    test::WriteFile(kFile, "[S]\r\nk=0\r\n");
    // A FIFO under the lock's name: the write has to fail and not wait for somebody to open the
    // other end.
    ASSERT_EQ(::mkfifo((std::string(kFile) + ".lock").c_str(), 0600), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "1", kFile));
    EXPECT_EQ(platform::ProfileFileAtFault(), std::string(kFile) + ".lock");
    EXPECT_EQ(test::ReadFile(kFile), "[S]\r\nk=0\r\n");
    fs::remove(std::string(kFile) + ".lock");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "1", kFile));
    // A successful write clears the fault, so the name does not outlive the trouble it describes.
    EXPECT_EQ(platform::ProfileFileAtFault(), "");
}

// Whether another open of the lock file, as another process would make, gets the lock.
bool LockIsFree(const std::string& lockFile) {
    int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock belongs to one opening of a file, not to the process, so this second open competes
    // with a lock held by this very program. LOCK_NB gives an answer at once, and the close that
    // follows releases a lock obtained here. A missing lock file counts as not free.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST_F(ProfileFiles, TheWriteLockIsHeldOverAWholeTurnAndOnlyThen) {
    const std::string lockFile = std::string(kFile) + ".lock";
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "0", kFile));
    EXPECT_EQ(test::Mode(lockFile), 0600u);
    EXPECT_TRUE(LockIsFree(lockFile)) << "after a write";
    {
        const platform::ProfileWriteLock outer(kFile);
        ASSERT_TRUE(outer.held());
        EXPECT_FALSE(LockIsFree(lockFile)) << "while a turn is held";
        // The holder's own writes, by any name of the file, go on inside its turn.
        const platform::ProfileWriteLock inner(("./" + std::string(kFile)).c_str());
        EXPECT_TRUE(inner.held());
        EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "1", kFile));
        const std::vector<ProfileEntry> batch = {{"S", "j", "2"}};
        EXPECT_TRUE(platform::WritePrivateProfileEntries(batch, ".\\test.ini"));
        // The writes inside must not give the lock back when they finish, or another program could
        // get in before the turn is over.
        EXPECT_FALSE(LockIsFree(lockFile)) << "after writes inside the turn";
    }
    EXPECT_TRUE(LockIsFree(lockFile)) << "after the turn";
    EXPECT_EQ(test::ReadFile(kFile), "[S]\r\nk=1\r\nj=2\r\n");

    // A link planted under the lock's name is not followed, and nothing is written unlocked.
    fs::remove(lockFile);
    fs::create_symlink("elsewhere", lockFile);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "3", kFile));
    // Opening the lock through the link with permission to create would have made this file.
    EXPECT_FALSE(test::Exists("elsewhere"));
    // Reading takes no lock, so it goes on working where writing is refused.
    EXPECT_EQ(Get("S", "k"), "1");
}

// ---- another program holding the lock ------------------------------------------------------

class LockHeldElsewhere : public ProfileFiles {
protected:
    LockHeldElsewhere() {
        test::WriteFile(kFile, kBefore);
        other = std::make_unique<test::LockHolder>(kFile);
    }

    // Nothing written, nothing left beside the file.
    void ExpectUntouched() {
        EXPECT_EQ(test::ReadFile(kFile), kBefore);
        EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"test.ini", "test.ini.lock"}));
    }

    static constexpr const char* kBefore = "[S]\r\nk=v\r\n";
    std::unique_ptr<test::LockHolder> other;
    // The bound's length is not what these show; a short one keeps them quick.
    const platform::ProfileLockWait brief{std::chrono::milliseconds(100)};
};

// Setting the value that is already there succeeds despite the lock, because there is nothing to
// write. One real change is enough to make a batch need the lock, and then none of it is written.
TEST_F(LockHeldElsewhere, ChangesFailWhenTheWaitEndsAndLeaveTheFileAsItWas) {
    ASSERT_TRUE(other->held());
    struct Case {
        const char* name;
        std::vector<ProfileEntry> writes;
        bool written;
    };
    for (const Case& c :
         {Case{"the value it has", {{"S", "k", "v"}}, true},
          Case{"another value", {{"S", "k", "w"}}, false},
          Case{"a new key", {{"S", "j", "x"}}, false},
          Case{"a new section", {{"T", "k", "x"}}, false},
          Case{"a batch with one change", {{"S", "k", "v"}, {"S", "j", "x"}}, false}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that EWOULDBLOCK is known to come from the write that follows.
        errno = 0;
        EXPECT_EQ(platform::WritePrivateProfileEntries(c.writes, kFile), c.written);
        if (!c.written) {
            EXPECT_EQ(errno, EWOULDBLOCK);
        }
        ExpectUntouched();
        EXPECT_EQ(Get("S", "k"), "v") << "reading takes no turn";
    }

    other->Release();
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "w", kFile)) << "the next write goes on";
    EXPECT_EQ(Get("S", "k"), "w");
}

// A turn groups writes that belong together. If it was refused, letting later writes through
// because the lock has since come free would save only part of the group, so the refusal holds
// until the turn ends.
TEST_F(LockHeldElsewhere, ARefusedTurnRefusesTheWritesInsideItWithoutASecondWait) {
    {
        const platform::ProfileWriteLock turn(kFile);
        EXPECT_FALSE(turn.held());
        EXPECT_EQ(turn.error(), EWOULDBLOCK);
        // Let go in the meantime: still refused, as the turn was.
        other->Release();
        // The inner turn takes over the error of the outer one, although the lock itself could now
        // be had.
        const platform::ProfileWriteLock inner(kFile);
        EXPECT_EQ(inner.error(), EWOULDBLOCK);
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "w", kFile));
        EXPECT_EQ(errno, EWOULDBLOCK);
        EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile)) << "changes nothing";
        ExpectUntouched();
    }
    // Made after the refused turn has gone, so it tries the lock afresh and gets it.
    const platform::ProfileWriteLock next(kFile);
    EXPECT_TRUE(next.held());
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "w", kFile));
}

TEST_F(LockHeldElsewhere, ALockLetGoWithinTheWaitIsTaken) {
    // Replaces the 100 ms of the fixture while it lives. The holder lets go after 200 ms, so the
    // short wait would have given up before that.
    const platform::ProfileLockWait usual(platform::kProfileLockWait);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other->Release();
    });
    // EXPECT and not ASSERT: leaving the test before the join would destroy a running std::thread,
    // which terminates the program.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "w", kFile));
    letGo.join();
    EXPECT_EQ(Get("S", "k"), "w");
}

TEST_F(ProfileFiles, AWriteThatChangesNothingLeavesTheFileAlone) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    const ino_t before = Inode(kFile);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    // A write that replaces the file would leave another inode under the name, so the same number
    // shows that nothing was replaced.
    EXPECT_EQ(Inode(kFile), before);
}

TEST_F(ProfileFiles, PlantedTemporaryNamesCannotStopAWrite) {
    // Every name the earlier scheme could have picked, made in advance by someone else.
    for (int i = 0; i < 200; ++i)
        test::WriteFile(
            std::string(kFile) + ".~" + std::to_string(::getpid()) + "." + std::to_string(i),
            "planted");
    // The names made above run from test.ini.~<pid>.0 to .199. The write must still find a free
    // name for its temporary file.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", kFile));
    EXPECT_EQ(Get("S", "k"), "v");
}

// A leftover counts as stale when it is a regular file with the settings file's name plus ".~" and
// nobody holds a lock on it. Here that fits dead1 and dead2, while the other settings file's
// leftover, the link and the locked file stay.
TEST_F(ProfileFiles, StaleTemporaryFilesOfDeadWritersAreRemoved) {
    test::WriteFile(kFile, "[S]\r\n");
    test::WriteFile(std::string(kFile) + ".~dead1", "[S]\r\nk=secret\r\n");
    test::WriteFile(std::string(kFile) + ".~dead2", "");
    test::WriteFile("other.ini.~dead", "not ours to judge");
    fs::create_symlink("/etc/hostname", std::string(kFile) + ".~link");
    // A live writer holds a lock on its temporary file.
    const std::string live = std::string(kFile) + ".~live";
    test::WriteFile(live, "being written");
    // The lock lasts as long as this descriptor is open, so it is closed only after the checks.
    int fd = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(platform::RemoveStaleTemporaryFiles(kFile), 2);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"other.ini.~dead", "test.ini",
                                                             "test.ini.~link", "test.ini.~live"}));
    ::close(fd);
}

}  // namespace
