#pragma once

// Periodic work off the window thread: a timer whose ticks cost the window thread nothing
// unless they have something for it; or on it, while every tick has something for it.
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// Runs `work` every `period` on a thread of its own, on a clock that does not drift: each run
// is due one period after the one before (runs that fall due while one is late are merged, as
// a window timer's ticks are). When `work` returns true, `deliver` runs on the window thread;
// deliveries not yet made are merged, so `deliver` takes whatever `work` left since the last.
// OnWindowThread(true) moves the runs onto the window thread, on the same clock, each
// delivery following its run at once: for work that is delivered at every run, a thread of
// its own would only add a wakeup to each. Under testing::ManualTimers no thread or timer
// starts: testing::FireWorkers runs the work, and the delivery it asks for, at once on the
// calling thread.
class PeriodicWorker {
public:
    PeriodicWorker();
    ~PeriodicWorker();
    PeriodicWorker(const PeriodicWorker&) = delete;
    PeriodicWorker& operator=(const PeriodicWorker&) = delete;

    // Starts the first period now; a running worker is stopped first.
    void Start(std::chrono::milliseconds period, std::function<bool()> work,
               std::function<void()> deliver);
    // Waits for a run under way to end; a delivery not yet made is dropped. Call it on the
    // window thread.
    void Stop();
    bool Running() const;
    // Where the runs take place, also across Stop and Start; off the window thread at first.
    void OnWindowThread(bool onWindowThread);
    std::chrono::milliseconds Period() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
