/*
 * Blocks the calling thread, either for a fixed time or until a condition holds. WaitFor tries the
 * condition once, then hands over to the window layer's wait if one is set, or else to WaitInSteps
 * with a `between` that never ends the wait.
 */
#include "platform/system.h"

#include <algorithm>
#include <thread>

std::function<void(DWORD)> platform::detail::sleepHook;

platform::WaitResult (*platform::detail::windowWait)(const std::function<bool()>&,
                                                     std::chrono::milliseconds) = nullptr;

void Sleep(DWORD milliseconds) {
    if (platform::detail::sleepHook) {
        platform::detail::sleepHook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace platform {

namespace detail {

WaitResult WaitInSteps(const std::function<bool()>& ready, std::chrono::milliseconds bound,
                       const std::function<bool()>& between) {
    // Short enough for a window to repaint smoothly, long enough to cost nothing.
    constexpr std::chrono::milliseconds kStep{10};
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        // The condition is asked before the clock, so one that comes true during the last sleep
        // still counts as ready.
        if (left <= left.zero())
            return WaitResult::kTimedOut;
        if (!between())
            return WaitResult::kEnded;
        // With a bound of 25 ms the sleeps are about 10, 10 and 5.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStep, left));
    }
    return WaitResult::kReady;
}

}  // namespace detail

WaitResult WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds bound) {
    if (ready())
        return WaitResult::kReady;
    if (detail::windowWait != nullptr)
        return detail::windowWait(ready, bound);
    return detail::WaitInSteps(ready, bound, [] { return true; });
}

}  // namespace platform
