/*
 * Tests the trimming of mapped memory in two parts. The first maps a real file, calls
 * TrimWorkingSet and asks the kernel which pages are still present, checking that contents
 * survive. The second drives HiddenTrimmer with invented times and a settable memory figure, so
 * its waiting rules are tested without sleeping or trimming anything.
 */
#include "platform/working_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

class WorkingSetTrim : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        fd_ = open("mapped", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd_, 0);
        for (size_t i = 0; i < kPages; ++i) {
            // Page i is filled with the letter 'a' + i, so pages 0 to 3 hold 'a' to 'd' and a
            // wrong page shows.
            const std::string bytes(page_, static_cast<char>('a' + i));
            ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(page_));
        }
    }
    void TearDown() override {
        for (char* m : maps_)
            munmap(m, kPages * page_);
        close(fd_);
    }

    char* Map(int prot) {
        void* m = mmap(nullptr, kPages * page_, prot, MAP_PRIVATE, fd_, 0);
        EXPECT_NE(m, MAP_FAILED);
        maps_.push_back(static_cast<char*>(m));
        // Reads one byte per page to fault it in; volatile keeps the compiler from dropping the
        // unused read.
        for (size_t i = 0; i < kPages; ++i)
            static_cast<void>(*static_cast<volatile char*>(maps_.back() + i * page_));
        return maps_.back();
    }
    bool Present(const char* at) const {
        const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        uint64_t entry = 0;
        // The pagemap has one 8-byte entry per virtual page: with 4096-byte pages, address 0x7000
        // is page 7, at offset 56.
        const auto offset = static_cast<off_t>(reinterpret_cast<uintptr_t>(at) / page_ * 8);
        const bool read = pread(pagemap, &entry, sizeof entry, offset) == sizeof entry;
        close(pagemap);
        // Bit 63 of an entry is set while the page is in memory. A failed read counts as not
        // present.
        return read && (entry >> 63) != 0;
    }

    static constexpr size_t kPages = 4;
    test::ScratchDir dir_;
    size_t page_ = 0;
    int fd_ = -1;
    std::vector<char*> maps_;
};

TEST_F(WorkingSetTrim, UnmapsReadOnlyFilePagesAndTheyReadTheSameAfter) {
    const char* m = Map(PROT_READ);
    ASSERT_TRUE(Present(m));
    // The result is in kB. It is a lower bound because other mappings of the process may be
    // trimmed as well.
    EXPECT_GE(platform::TrimWorkingSet(), kPages * page_ / 1024);
    // All looked at first: reading one maps its neighbours back.
    for (size_t i = 0; i < kPages; ++i)
        EXPECT_FALSE(Present(m + i * page_)) << "page " << i;
    for (size_t i = 0; i < kPages; ++i)
        EXPECT_EQ(m[i * page_ + 7], static_cast<char>('a' + i)) << "page " << i;
}

// A relocated read-only section: written while writable, then made read-only. Letting go of
// its copy would bring back the file's bytes.
TEST_F(WorkingSetTrim, KeepsPrivateCopiesOfReadOnlyMappings) {
    char* m = Map(PROT_READ | PROT_WRITE);
    // Writing to a private mapping gives page 1 its own copy, while page 0 stays backed by the
    // file and may go.
    m[page_ + 3] = 'X';
    ASSERT_EQ(mprotect(m, kPages * page_, PROT_READ), 0);
    platform::TrimWorkingSet();
    EXPECT_TRUE(Present(m + page_));
    EXPECT_FALSE(Present(m));
    EXPECT_EQ(m[page_ + 3], 'X');
    EXPECT_EQ(m[0], 'a');
}

TEST_F(WorkingSetTrim, LeavesWritableMappingsAlone) {
    char* m = Map(PROT_READ | PROT_WRITE);
    m[2 * page_] = 'Y';
    platform::TrimWorkingSet();
    EXPECT_TRUE(Present(m));
    EXPECT_EQ(m[2 * page_], 'Y');
}

// The trimmer on a clock of its own: what it trims and what it finds mapped are counted.
class HiddenTrimmerTest : public ::testing::Test {
protected:
    using Clock = platform::HiddenTrimmer::Clock;

    // Times count from the clock's epoch, so tests choose them freely.
    void At(std::chrono::milliseconds since) { trimmer_.WhileHidden(Clock::time_point{} + since); }

    int trims_ = 0;
    size_t mappedKb_ = 2000;
    // Both callbacks use the fixture's fields when called, so a test can change mappedKb_ midway.
    platform::HiddenTrimmer trimmer_{[this] { ++trims_; }, [this] { return mappedKb_; }};
};

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST_F(HiddenTrimmerTest, TrimsOnceTheHideHasSettled) {
    // The first call starts the wait; the trim comes at five seconds, not at four.
    At(seconds(0));
    At(seconds(4));
    EXPECT_EQ(trims_, 0);
    At(seconds(5));
    EXPECT_EQ(trims_, 1);
    At(milliseconds(5500));
    At(seconds(30));
    EXPECT_EQ(trims_, 1);
}

TEST_F(HiddenTrimmerTest, TrimsAgainOnlyWhenMuchHasComeBack) {
    using platform::HiddenTrimmer;
    // The earliest time after the trim at which the mapped size is checked again.
    const auto look = seconds(5) + HiddenTrimmer::kLookEvery;
    At(seconds(0));
    At(seconds(5));
    At(milliseconds(5500));  // what stays mapped: 2000 kB
    // One kB short of the regrowth that calls for another trim.
    mappedKb_ = 2000 + HiddenTrimmer::kRegrowthKb - 1;
    At(look);
    EXPECT_EQ(trims_, 1);
    mappedKb_ = 2000 + HiddenTrimmer::kRegrowthKb;
    At(look + HiddenTrimmer::kLookEvery / 2);
    EXPECT_EQ(trims_, 1) << "looked at again too soon";
    At(look + HiddenTrimmer::kLookEvery);
    EXPECT_EQ(trims_, 2);
}

TEST_F(HiddenTrimmerTest, ShowingStartsTheWaitOver) {
    At(seconds(0));
    At(seconds(5));
    trimmer_.Shown();
    // The wait restarts here, so 24 is only four seconds in and 25 brings the second trim.
    At(seconds(20));
    At(seconds(24));
    EXPECT_EQ(trims_, 1);
    At(seconds(25));
    EXPECT_EQ(trims_, 2);
}

}  // namespace
