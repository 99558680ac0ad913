// Periodic work off the window thread: it runs on its own clock, reaches the window thread
// only when it asks to, and ends with Stop.
#include "platform/periodic_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing.h"

namespace {

using namespace std::chrono_literals;

class PeriodicWorker : public ::testing::Test {
protected:
    PeriodicWorker() { platform::testing::EnsureApplication(); }

    platform::PeriodicWorker worker;
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<bool> offWindowThread{true};
    int deliveries = 0;
    bool deliveredOnWindowThread = true;

    // Work that asks for a delivery every `every`-th run.
    void Start(std::chrono::milliseconds period, int every) {
        worker.Start(
            period,
            [this, every] {
                offWindowThread = offWindowThread && std::this_thread::get_id() != windowThread;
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
    EXPECT_LE(ran, elapsed / 20ms) << "never more than one a period";
    EXPECT_TRUE(offWindowThread);
    EXPECT_GE(deliveries, 1);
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
    worker.Stop();
    platform::testing::ProcessEvents(50);
    EXPECT_EQ(deliveries, 1) << "a delivery asked for before Stop is dropped";
    EXPECT_FALSE(worker.Running());
}

TEST_F(PeriodicWorker, UnderManualTimersItRunsOnlyWhenFired) {
    const platform::testing::ManualTimers manual;
    Start(1ms, 2);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(platform::testing::WorkerPeriods(), std::vector{1ms});
    EXPECT_EQ(platform::testing::FireWorkers(), 0);
    EXPECT_EQ(platform::testing::FireWorkers(), 1);
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(offWindowThread) << "fired on the calling thread";
    worker.Stop();
    EXPECT_TRUE(platform::testing::WorkerPeriods().empty());
}

}  // namespace
