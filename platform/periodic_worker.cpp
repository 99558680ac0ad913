#include "platform/periodic_worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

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
    bool onWindowThread = false;
    std::chrono::steady_clock::time_point due;  // the next run's; the thread's own while it runs
    std::unique_ptr<QTimer> timer;              // runs on the window thread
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

using Clock = std::chrono::steady_clock;

// The run after one due at `due`: runs that fell due while that one was late are merged.
Clock::time_point NextDue(Clock::time_point due, std::chrono::milliseconds period) {
    due += period;
    const auto now = Clock::now();
    if (due <= now)
        due += (now - due) / period * period + period;
    return due;
}

// Sleeps until the next run is due, or until Stop writes to the stop descriptor; leaves the
// next due time in the state for whoever runs on.
void Run(const std::shared_ptr<PeriodicWorker::State>& state) {
    auto& due = state->due;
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
        due = NextDue(due, state->period);
    }
}

// The window thread's runs: one single-shot timer, set each time for the next due time.
void ArmTimer(const std::shared_ptr<PeriodicWorker::State>& state) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(state->due - Clock::now());
    state->timer->start(std::max(left, std::chrono::milliseconds(0)));
}

void RunOnWindowThread(const std::shared_ptr<PeriodicWorker::State>& state) {
    const unsigned generation = state->generation;
    state->due = NextDue(state->due, state->period);
    ArmTimer(state);  // first: the work or its delivery may stop the worker
    if (state->work())
        Deliver(state, generation);
}

// Starts the runs where the state says, from the due time it holds.
void Resume(const std::shared_ptr<PeriodicWorker::State>& state) {
    if (state->onWindowThread) {
        if (state->timer == nullptr) {
            state->timer = std::make_unique<QTimer>();
            state->timer->setSingleShot(true);
            state->timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(state->timer.get(), &QTimer::timeout, [weak = std::weak_ptr(state)] {
                if (const auto alive = weak.lock())
                    RunOnWindowThread(alive);
            });
        }
        ArmTimer(state);
        return;
    }
    if (state->stopFd < 0)
        state->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state->thread = std::thread([state] { Run(state); });
}

// Ends the runs, wherever they take place; the due time stays.
void Pause(PeriodicWorker::State& state) {
    if (state.timer != nullptr)
        state.timer->stop();
    if (state.thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(state.stopFd, &one, sizeof one);
        state.thread.join();
        uint64_t drained = 0;
        [[maybe_unused]] const ssize_t read = ::read(state.stopFd, &drained, sizeof drained);
    }
}

}  // namespace
}  // namespace detail

PeriodicWorker::PeriodicWorker() : state_(std::make_shared<State>()) {}

PeriodicWorker::~PeriodicWorker() {
    Stop();
    if (state_->stopFd >= 0)
        ::close(state_->stopFd);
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
    state_->due = std::chrono::steady_clock::now() + state_->period;
    detail::Resume(state_);
}

void PeriodicWorker::Stop() {
    if (!state_->running)
        return;
    detail::Pause(*state_);
    ++state_->generation;
    state_->posted = false;
    state_->running = false;
    std::erase_if(detail::ManualWorkers(), [this](const auto& weak) {
        const auto worker = weak.lock();
        return worker == nullptr || worker == state_;
    });
}

void PeriodicWorker::OnWindowThread(bool onWindowThread) {
    if (state_->onWindowThread == onWindowThread)
        return;
    state_->onWindowThread = onWindowThread;
    if (state_->running && !state_->manual) {
        detail::Pause(*state_);
        detail::Resume(state_);
    }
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
