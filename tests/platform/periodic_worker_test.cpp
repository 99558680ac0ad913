// Periodic work off the window thread: it runs on its own clock, reaches the window thread
// only when it asks to, and ends with Stop.
#include "platform/periodic_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing.h"

namespace {

using namespace std::chrono_literals;

// The counters that the worker's thread changes are atomic, while deliveries and
// deliveredOnWindowThread are plain because deliveries are expected on the window thread. Each
// test calls Stop itself, since the callbacks use members of this fixture.
class PeriodicWorker : public ::testing::Test {
protected:
    PeriodicWorker() { platform::testing::EnsureApplication(); }

    platform::PeriodicWorker worker;
    // The thread that builds the fixture also runs the test body, so it counts as the window
    // thread.
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<int> runsOnWindowThread{0};
    std::atomic<bool> offWindowThread{true};
    int deliveries = 0;
    bool deliveredOnWindowThread = true;

    // Work that asks for a delivery every `every`-th run.
    void Start(std::chrono::milliseconds period, int every) {
        worker.Start(
            period,
            [this, every] {
                const bool here = std::this_thread::get_id() == windowThread;
                offWindowThread = offWindowThread && !here;
                runsOnWindowThread += here ? 1 : 0;
                // Counts the run and returns whether to deliver: with every = 5, runs 5, 10 and 15
                // return true.
                return ++runs % every == 0;
            },
            [this] {
                ++deliveries;
                deliveredOnWindowThread =
                    deliveredOnWindowThread && std::this_thread::get_id() == windowThread;
            });
    }
};

TEST_F(PeriodicWorker, RunsOnItsOwnThreadAndReachesTheWindowThreadOnlyWhenAsked) {
    const auto start = std::chrono::steady_clock::now();
    Start(20ms, 5);
    platform::testing::ProcessEvents(500);
    worker.Stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int ran = runs;
    EXPECT_GE(ran, 5) << "about one run each 20 ms";
    // The clock is read before Start and after Stop, so it covers the whole life of the worker.
    // Dividing durations drops the remainder: 505 ms allows 25 runs.
    EXPECT_LE(ran, elapsed / 20ms) << "never more than one a period";
    EXPECT_TRUE(offWindowThread);
    EXPECT_GE(deliveries, 1);
    // One delivery for five runs at most, and fewer when several asks are merged: 24 runs allow 4.
    EXPECT_LE(deliveries, ran / 5);
    EXPECT_TRUE(deliveredOnWindowThread);
    platform::testing::ProcessEvents(100);
    EXPECT_EQ(runs, ran) << "nothing runs after Stop";
}

TEST_F(PeriodicWorker, DeliveriesNotYetMadeAreMergedAndDroppedByStop) {
    Start(5ms, 1);
    std::this_thread::sleep_for(100ms);  // the window thread is busy: the asks pile up
    platform::testing::ProcessEvents(0);
    EXPECT_EQ(deliveries, 1) << "one delivery takes whatever the runs left";
    std::this_thread::sleep_for(50ms);
    // The runs of the last 50 ms have asked again, but no events were processed since, so that
    // request is still pending when Stop comes.
    worker.Stop();
    platform::testing::ProcessEvents(50);
    EXPECT_EQ(deliveries, 1) << "a delivery asked for before Stop is dropped";
    EXPECT_FALSE(worker.Running());
}

// A shown window hears of every run: the runs move onto its thread, on the same clock.
TEST_F(PeriodicWorker, MovedOntoTheWindowThreadEachRunDeliversAtOnceAndMovesBack) {
    worker.OnWindowThread(true);  // before Start: it holds across starts
    const auto start = std::chrono::steady_clock::now();
    Start(20ms, 1);
    platform::testing::ProcessEvents(300);
    EXPECT_GE(runs, 5);
    EXPECT_EQ(runsOnWindowThread, runs);
    EXPECT_EQ(deliveries, runs) << "each run delivered in its own wakeup";

    worker.OnWindowThread(false);
    // Taken after the move back. From here on this count must stand still while runs keeps
    // growing.
    const int onWindowThread = runsOnWindowThread;
    platform::testing::ProcessEvents(300);
    worker.Stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(runsOnWindowThread, onWindowThread);
    EXPECT_GT(runs, onWindowThread) << "runs go on off the window thread";
    // A move that restarted the clock or ran both ways at once could exceed this bound, which is
    // 30 runs for 600 ms.
    EXPECT_LE(runs, elapsed / 20ms) << "one clock across the move";
    EXPECT_TRUE(deliveredOnWindowThread);
    const int ran = runs;
    platform::testing::ProcessEvents(100);
    EXPECT_EQ(runs, ran) << "nothing runs after Stop";
}

TEST_F(PeriodicWorker, UnderManualTimersItRunsOnlyWhenFired) {
    // Must exist before Start. Real time then no longer drives the worker, so 20 ms with a period
    // of 1 ms bring no run.
    const platform::testing::ManualTimers manual;
    Start(1ms, 2);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(platform::testing::WorkerPeriods(), std::vector{1ms});
    // FireWorkers returns the number of deliveries, not of runs. With every = 2 the first run asks
    // for none and the second for one, which is made at once, without processing events.
    EXPECT_EQ(platform::testing::FireWorkers(), 0);
    EXPECT_EQ(platform::testing::FireWorkers(), 1);
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(offWindowThread) << "fired on the calling thread";
    worker.Stop();
    EXPECT_TRUE(platform::testing::WorkerPeriods().empty());
}

}  // namespace
