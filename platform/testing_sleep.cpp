/*
 * Stores the function as the sleep hook, replacing the previous one.
 */
#include "platform/system.h"

void platform::testing::SetSleepHook(std::function<void(DWORD)> hook) {
    platform::detail::sleepHook = std::move(hook);
}
