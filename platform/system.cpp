#include "platform/system.h"

#include <chrono>
#include <thread>

std::function<void(DWORD)> platform::detail::sleepHook;

void Sleep(DWORD milliseconds) {
    if (platform::detail::sleepHook) {
        platform::detail::sleepHook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
