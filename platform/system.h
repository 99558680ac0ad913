#pragma once

// Process-level services of the window-system stand-in.
#include <functional>

#include "platform/wintypes.h"

// Blocks the calling thread, unless a test has replaced the wait.
void Sleep(DWORD milliseconds);

namespace platform::testing {

// Replaces every Sleep with `hook` (tests count or skip the waits); an empty hook restores
// real sleeping.
void SetSleepHook(std::function<void(DWORD)> hook);

}  // namespace platform::testing
