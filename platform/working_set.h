#pragma once

// Letting go of memory while the program's windows are away, as Windows trims the working set
// of a program whose windows are minimised. Where each wakeup of a process costs in proportion
// to the pages it has mapped, as under shadow paging, a hidden program that still wakes twice a
// second then wakes nearly as cheaply as a small one.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace platform {

// Unmaps the pages of read-only file mappings that are still the file's own (they stay cached;
// what runs again faults them back in) and hands malloc's free memory back. A private copy, as
// a relocated read-only section has, is kept. Returns the kilobytes unmapped.
size_t TrimWorkingSet();

// Kilobytes of the process's resident pages that are mapped from files.
size_t FileBackedResidentKb();

// When to trim: a while after the windows went away, and again when what the hidden program
// ran since has mapped much back. A trim takes 10 to 20 ms here and each megabyte let go saves
// under 1 ms a minute, so the trimmer looks again only every ten minutes. Not thread-safe.
class HiddenTrimmer {
public:
    using Clock = std::chrono::steady_clock;

    HiddenTrimmer();
    // For tests: what trims and what measures.
    HiddenTrimmer(std::function<void()> trim, std::function<size_t()> measureKb);

    void Shown();
    void WhileHidden(Clock::time_point now);

    static constexpr std::chrono::seconds kSettle{5};  // the window system finishing a hide
    static constexpr std::chrono::minutes kLookEvery{10};
    static constexpr size_t kRegrowthKb = 2048;

private:
    std::function<void()> trim_;
    std::function<size_t()> measureKb_;
    std::optional<Clock::time_point> hiddenSince_;
    bool trimmed_ = false;  // since the windows went away
    Clock::time_point nextLook_{};
    size_t keptKb_ = 0;
    bool measureNext_ = false;
};

}  // namespace platform
