#pragma once

// Process-level services of the window-system stand-in.
#include <functional>

#include "platform/wintypes.h"

// Blocks the calling thread, unless a test has replaced the wait.
void Sleep(DWORD milliseconds);

namespace platform::testing {

// Replaces every Sleep with `hook` (tests count or skip the waits); an empty hook restores
// real sleeping. For tests only: it lives in corvane_platform_base_testing.
void SetSleepHook(std::function<void(DWORD)> hook);

}  // namespace platform::testing

namespace platform::detail {

// What Sleep runs instead of waiting; only SetSleepHook sets it.
extern std::function<void(DWORD)> sleepHook;

}  // namespace platform::detail
