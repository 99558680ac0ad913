#include "platform/system.h"

#include <chrono>
#include <thread>

namespace {
std::function<void(DWORD)> g_sleepHook;
}

void Sleep(DWORD milliseconds) {
    if (g_sleepHook) {
        g_sleepHook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace platform::testing {

void SetSleepHook(std::function<void(DWORD)> hook) {
    g_sleepHook = std::move(hook);
}

}  // namespace platform::testing
