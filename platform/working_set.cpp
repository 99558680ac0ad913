/*
 * Gives memory back to the system while the program is hidden, and decides when that is worth
 * doing. One half walks the process's own memory map and drops file pages that can be read again;
 * the other is a small state machine around it. HiddenTrimmer has no timer, so WhileHidden must be
 * called repeatedly, and a call does at most one step: start the wait, trim, measure what stayed,
 * or look for regrowth.
 */
#include "platform/working_set.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A page of /proc/self/pagemap that is present and a file's own page, not a private copy.
bool IsMappedFilePage(uint64_t entry) {
    constexpr uint64_t kPresent = uint64_t{1} << 63;
    constexpr uint64_t kFileOrShared = uint64_t{1} << 61;
    return (entry & kPresent) != 0 && (entry & kFileOrShared) != 0;
}

}  // namespace

size_t TrimWorkingSet() {
    malloc_trim(0);
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    size_t released = 0;
    std::vector<uint64_t> entries;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        uintptr_t begin = 0;
        uintptr_t end = 0;
        char perms[5] = {};
        int pathAt = 0;
        // %n is not counted in the result, so 3 means both addresses and the permissions were
        // read. Without a path, pathAt stays 0 or lands at the line's end.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s %*s %*s %*s %n", &begin, &end,
                        perms, &pathAt) != 3)
            continue;
        const bool fromFile = pathAt > 0 && static_cast<size_t>(pathAt) < line.size() &&
                              line[static_cast<size_t>(pathAt)] == '/';
        // A writable page could be written between the look and the letting go, and the
        // write would be lost.
        if (perms[1] == 'w' || !fromFile || end <= begin)
            continue;
        const size_t pages = (end - begin) / page;
        entries.resize(pages);
        const auto bytes = static_cast<ssize_t>(pages * sizeof(uint64_t));
        // The pagemap holds one 8-byte entry per page: with 4096-byte pages, address 0x400000 is
        // page 1024, at offset 8192. A short read skips the mapping.
        if (pread(pagemap, entries.data(), static_cast<size_t>(bytes),
                  static_cast<off_t>(begin / page * sizeof(uint64_t))) != bytes)
            continue;
        for (size_t i = 0; i < pages;) {
            if (!IsMappedFilePage(entries[i])) {
                ++i;
                continue;
            }
            size_t run = i;
            while (run < pages && IsMappedFilePage(entries[run]))
                ++run;
            // Dropped file pages are read back from the file on next use; a private copy would
            // lose its changes, so it ends the run.
            if (madvise(reinterpret_cast<void*>(begin + i * page), (run - i) * page,
                        MADV_DONTNEED) == 0)
                released += (run - i) * page;
            i = run;
        }
    }
    close(pagemap);
    return released / 1024;
}

size_t FileBackedResidentKb() {
    // size resident shared ...: "shared" counts the resident pages backed by a file.
    std::ifstream statm("/proc/self/statm");
    size_t size = 0;
    size_t resident = 0;
    size_t shared = 0;
    if (!(statm >> size >> resident >> shared))
        return 0;
    return shared * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

HiddenTrimmer::HiddenTrimmer()
    : HiddenTrimmer([] { TrimWorkingSet(); }, [] { return FileBackedResidentKb(); }) {}

HiddenTrimmer::HiddenTrimmer(std::function<void()> trim, std::function<size_t()> measureKb)
    : trim_(std::move(trim)), measureKb_(std::move(measureKb)) {}

// keptKb_ needs no reset: the next trim is followed by a new measurement before it is compared
// again.
void HiddenTrimmer::Shown() {
    hiddenSince_.reset();
    trimmed_ = false;
    measureNext_ = false;
}

void HiddenTrimmer::WhileHidden(Clock::time_point now) {
    if (!hiddenSince_) {
        hiddenSince_ = now;
        return;
    }
    if (now - *hiddenSince_ < kSettle)
        return;
    // What stays mapped: the trim's own thread has faulted back what it runs by now.
    if (measureNext_) {
        measureNext_ = false;
        keptKb_ = measureKb_();
        return;
    }
    if (trimmed_) {
        if (now < nextLook_)
            return;
        // Moved on before measuring, so a look that finds too little regrowth also waits a full
        // kLookEvery.
        nextLook_ = now + kLookEvery;
        if (measureKb_() < keptKb_ + kRegrowthKb)
            return;
    }
    trim_();
    trimmed_ = true;
    nextLook_ = now + kLookEvery;
    measureNext_ = true;
}

}  // namespace platform
