#include "platform/periodic_worker.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/internal.h"

namespace platform {

struct PeriodicWorker::State {
    std::chrono::milliseconds period{0};
    std::function<bool()> work;
    std::function<void()> deliver;
    int stopFd = -1;  // an eventfd: readable once Stop is asked
    bool running = false;
    bool manual = false;
    std::atomic<bool> posted{false};
    std::atomic<unsigned> generation{0};  // a delivery of an earlier start is dropped
    std::thread thread;
};

namespace detail {

// The workers started under ManualTimers, for FireWorkers; window thread only.
std::vector<std::weak_ptr<PeriodicWorker::State>>& ManualWorkers() {
    static std::vector<std::weak_ptr<PeriodicWorker::State>> workers;
    return workers;
}

namespace {

void Deliver(const std::shared_ptr<PeriodicWorker::State>& state, unsigned generation) {
    state->posted = false;
    if (state->generation == generation && state->deliver)
        state->deliver();
}

void Post(const std::shared_ptr<PeriodicWorker::State>& state) {
    if (state->posted.exchange(true) || QCoreApplication::instance() == nullptr)
        return;
    const unsigned generation = state->generation;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [state, generation] { Deliver(state, generation); },
        Qt::QueuedConnection);
}

// Sleeps until the next run is due, or until Stop writes to the stop descriptor.
void Run(const std::shared_ptr<PeriodicWorker::State>& state) {
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now() + state->period;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        pollfd stop{state->stopFd, POLLIN, 0};
        const int ready = ::poll(&stop, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready > 0)
            return;
        if (ready < 0 || Clock::now() < due)
            continue;  // interrupted, or woken a little early
        if (state->work())
            Post(state);
        due += state->period;
        const auto now = Clock::now();
        if (due <= now)
            due += (now - due) / state->period * state->period + state->period;
    }
}

}  // namespace
}  // namespace detail

PeriodicWorker::PeriodicWorker() : state_(std::make_shared<State>()) {}

PeriodicWorker::~PeriodicWorker() {
    Stop();
}

void PeriodicWorker::Start(std::chrono::milliseconds period, std::function<bool()> work,
                           std::function<void()> deliver) {
    Stop();
    state_->period = std::max(period, std::chrono::milliseconds(1));
    state_->work = std::move(work);
    state_->deliver = std::move(deliver);
    state_->running = true;
    const auto manual = detail::testHooks.timersAreManual;
    state_->manual = manual != nullptr && manual();
    if (state_->manual) {
        detail::ManualWorkers().push_back(state_);
        return;
    }
    state_->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state_->thread = std::thread([state = state_] { detail::Run(state); });
}

void PeriodicWorker::Stop() {
    if (!state_->running)
        return;
    if (state_->thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(state_->stopFd, &one, sizeof one);
        state_->thread.join();
        ::close(state_->stopFd);
        state_->stopFd = -1;
    }
    ++state_->generation;
    state_->posted = false;
    state_->running = false;
    std::erase_if(detail::ManualWorkers(), [this](const auto& weak) {
        const auto worker = weak.lock();
        return worker == nullptr || worker == state_;
    });
}

bool PeriodicWorker::Running() const {
    return state_->running;
}

std::chrono::milliseconds PeriodicWorker::Period() const {
    return state_->period;
}

namespace detail {

int FireManualWorkers() {
    const auto workers = ManualWorkers();  // a delivery may stop its worker
    int delivered = 0;
    for (const auto& weak : workers) {
        const auto state = weak.lock();
        if (state != nullptr && state->running && state->work()) {
            Deliver(state, state->generation);
            ++delivered;
        }
    }
    return delivered;
}

std::vector<std::chrono::milliseconds> ManualWorkerPeriods() {
    std::vector<std::chrono::milliseconds> periods;
    for (const auto& weak : ManualWorkers())
        if (const auto state = weak.lock(); state != nullptr && state->running)
            periods.push_back(state->period);
    return periods;
}

}  // namespace detail
}  // namespace platform
