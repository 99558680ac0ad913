#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/shell.h"

namespace platform {
namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte; everything else happens on the window's thread.
std::atomic<int> g_wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int) {
    const int saved = errno;
    const int fd = g_wakeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up: nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

struct TerminationSignals::State {
    int fds[2] = {-1, -1};
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> installed{};
    std::unique_ptr<QSocketNotifier> notifier;
};

TerminationSignals::TerminationSignals(HWND target, UINT message) : s_(std::make_unique<State>()) {
    if (::pipe2(s_->fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_->fds[0] = s_->fds[1] = -1;
        return;  // the signals keep their default action
    }
    s_->notifier = std::make_unique<QSocketNotifier>(s_->fds[0], QSocketNotifier::Read);
    const int readFd = s_->fds[0];
    QObject::connect(s_->notifier.get(), &QSocketNotifier::activated, [readFd, target, message] {
        char buffer[64];
        while (::read(readFd, buffer, sizeof buffer) > 0) {
        }
        PostMessageA(target, message, 0, 0);
    });
    g_wakeFd.store(s_->fds[1]);

    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        s_->installed[i] = ::sigaction(kSignals[i], &action, &s_->previous[i]) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (s_->installed[i]) {
            ::sigaction(kSignals[i], &s_->previous[i], nullptr);
        }
    }
    // No handler writes any more before the pipe is closed and its number reused.
    g_wakeFd.store(-1);
    s_->notifier.reset();
    for (int fd : s_->fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

}  // namespace platform
