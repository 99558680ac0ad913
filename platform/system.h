#pragma once

// Process-level services of the window-system stand-in.
#include <chrono>
#include <functional>

#include "platform/wintypes.h"

// Blocks the calling thread, unless a test has replaced the wait.
void Sleep(DWORD milliseconds);

namespace platform {

enum class WaitResult { kReady, kTimedOut, kEnded };

// Asks `ready` at once, then every few milliseconds, until it holds or `bound` has passed. On
// the window system's thread the windows keep painting meanwhile, user input and timers wait
// for the handler under way, and an end request (EndModalRuns: the program is leaving) ends
// the wait at once. Elsewhere the thread just sleeps between the tries.
WaitResult WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds bound);

}  // namespace platform

namespace platform::testing {

// Replaces every Sleep with `hook` (tests count or skip the waits); an empty hook restores
// real sleeping. For tests only: it lives in corvane_platform_base_testing.
void SetSleepHook(std::function<void(DWORD)> hook);

}  // namespace platform::testing

namespace platform::detail {

// What Sleep runs instead of waiting; only SetSleepHook sets it.
extern std::function<void(DWORD)> sleepHook;

// WaitFor's tries; `between` runs after each failed one that leaves time, and ends the wait
// when it returns false. Real sleeps: a test's Sleep hook does not shorten a bound.
WaitResult WaitInSteps(const std::function<bool()>& ready, std::chrono::milliseconds bound,
                       const std::function<bool()>& between);

// Set by the window layer: WaitFor on the window system's thread. Null without one.
extern WaitResult (*windowWait)(const std::function<bool()>& ready,
                                std::chrono::milliseconds bound);

}  // namespace platform::detail
