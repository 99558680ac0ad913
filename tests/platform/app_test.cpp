// The application object and message loop, window timers, worker threads and the wait cursor.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/app.h"
#include "platform/shell.h"
#include "window_fixture.h"

namespace test {
namespace {

using ::testing::ElementsAre;

// Runs timers, the application's message loop, worker threads and the wait cursor through small
// subclasses that record what reaches them. Timer tests either let the event loop run in real time
// or hold a ManualTimers object and fire the ticks by hand, which frees them from the clock.
// TestApp takes its start-up from a lambda, and Run hands back what ExitInstance returns. The
// lambdas capture locals by reference, so those objects have to outlive the Run or Wait call that
// uses them.
class AppTest : public WindowTest {};

class TimerWindow : public CWnd {
public:
    std::vector<UINT_PTR> ticks;
    std::function<void(UINT_PTR)> onTick;

protected:
    void OnTimer(UINT_PTR id) override {
        ticks.push_back(id);
        // Tests that only count ticks leave onTick empty, and calling an empty std::function
        // throws.
        if (onTick) {
            onTick(id);
        }
    }
};

TEST_F(AppTest, TimersTickUntilKilled) {
    TimerWindow window;
    EXPECT_EQ(window.SetTimer(1, 10), 0u) << "no window, no timer";
    ASSERT_TRUE(window.CreatePopup("timers"));
    EXPECT_EQ(window.SetTimer(1, 10), 1u);
    EXPECT_EQ(platform::testing::TimerInterval(window, 1), 10u);
    // Two ticks show that the timer repeats; one could come from a single shot.
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return window.ticks.size() >= 2; }));
    EXPECT_TRUE(window.KillTimer(1));
    EXPECT_FALSE(window.KillTimer(1));
    // The 50 ms that follow span five intervals of 10 ms, so a timer still alive would raise this
    // count.
    const size_t count = window.ticks.size();
    platform::testing::ProcessEvents(50);
    EXPECT_EQ(window.ticks.size(), count);
    EXPECT_EQ(platform::testing::TimerInterval(window, 1), std::nullopt);
}

TEST_F(AppTest, TimerMayBeKilledOrRestartedFromItsOwnTick) {
    TimerWindow window;
    ASSERT_TRUE(window.CreatePopup("timers"));
    // The first tick kills timer 1 and starts timer 2; from then on each tick of timer 2 kills and
    // restarts it. The third tick can therefore come only if a timer may be set again inside its
    // own handler.
    window.onTick = [&](UINT_PTR id) {
        window.KillTimer(id);
        window.SetTimer(2, 5);
    };
    window.SetTimer(1, 5);
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return window.ticks.size() >= 3; }));
    EXPECT_EQ(window.ticks[0], 1u);
    EXPECT_EQ(window.ticks[1], 2u);
}

TEST_F(AppTest, ManualTimersFireOnlyByHand) {
    platform::testing::ManualTimers manual;
    TimerWindow window;
    ASSERT_TRUE(window.CreatePopup("timers"));
    window.SetTimer(1, 1);
    // Timer 1 would be due many times within the 30 ms below, yet stays silent. Timer 3 fires on
    // request long before its 5000 ms are over, and id 2 was never set, so firing it reports
    // false.
    window.SetTimer(3, 5000);
    platform::testing::ProcessEvents(30);
    EXPECT_TRUE(window.ticks.empty());
    EXPECT_TRUE(platform::testing::FireTimer(window, 3));
    EXPECT_FALSE(platform::testing::FireTimer(window, 2));
    EXPECT_THAT(window.ticks, ElementsAre(3u));
}

TEST_F(AppTest, TimersEndWithTheWindow) {
    platform::testing::ManualTimers manual;
    TimerWindow window;
    ASSERT_TRUE(window.CreatePopup("timers"));
    window.SetTimer(1, 100);
    window.DestroyWindow();
    EXPECT_FALSE(platform::testing::FireTimer(window, 1));
    // The same object gets a second window, which must not inherit the timer of the first.
    ASSERT_TRUE(window.CreatePopup("timers again"));
    EXPECT_EQ(platform::testing::TimerInterval(window, 1), std::nullopt);
}

TEST_F(AppTest, DialogTimerReachesOnTimerThroughWindowProc) {
    class Dialog : public RecordingDialog {
    public:
        void OnTimer(UINT_PTR id) override { events.push_back("timer " + std::to_string(id)); }
    } dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    platform::testing::ManualTimers manual;
    dialog.SetTimer(2, 100);
    platform::testing::FireTimer(dialog, 2);
    EXPECT_THAT(dialog.events, ElementsAre("init", "timer 2"));
}

class TestApp : public CWinApp {
public:
    std::function<BOOL()> init;
    int exits = 0;
    BOOL InitInstance() override { return init(); }
    int ExitInstance() override {
        ++exits;
        // A value other than 0 or 1 makes it clear that Run's result comes from here.
        return 3;
    }
};

TEST_F(AppTest, RunEndsAtOnceWhenInitInstanceFails) {
    TestApp app;
    app.init = [] { return FALSE; };
    EXPECT_EQ(app.Run(0, nullptr), 3);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(AfxGetApp(), &app);
}

TEST_F(AppTest, RunLoopsUntilTheMainWindowIsDestroyed) {
    TestApp app;
    RecordingDialog main;
    // Destroying the main window from inside a handler is what ends the loop, so Run returns after
    // this message.
    main.OnMessage(1177, [&](WPARAM, LPARAM) {
        main.DestroyWindow();
        return 0;
    });
    app.init = [&] {
        if (!main.Create(kMainDialog)) {
            return FALSE;
        }
        main.ShowWindow(SW_HIDE);
        app.m_pMainWnd = &main;
        // Another program asks it to end once the loop runs.
        main.PostMessage(1177);
        return TRUE;
    };
    EXPECT_EQ(app.Run(0, nullptr), 3);
    EXPECT_EQ(main.GetSafeHwnd(), nullptr);
    // The application keeps the pointer to the window object after its handle is gone, so a caller
    // that needs a live window has to check GetSafeHwnd too.
    EXPECT_EQ(AfxGetMainWnd(), &main);
}

TEST_F(AppTest, RunWithoutAMainWindowDoesNotWaitForever) {
    TestApp app;
    app.init = [] { return TRUE; };
    EXPECT_EQ(app.Run(0, nullptr), 3);
}

TEST_F(AppTest, WorkerThreadRunsAndIsWaitedFor) {
    std::atomic<int> progress{0};
    auto thread = AfxBeginThread([&] {
        // The delay keeps the worker busy while Wait is called, so reading 99 afterwards shows
        // that Wait blocked.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        progress.store(99);
        return UINT{7};
    });
    EXPECT_EQ(thread->Wait(), 7u);
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_EQ(progress.load(), 99);
    EXPECT_EQ(thread->Wait(), 7u) << "waiting twice is harmless";

    // A plain int will do although two threads use it, because it is read only after the
    // destructor has waited for the worker to end.
    static int value = 0;
    {
        auto plain = AfxBeginThread(
            [](LPVOID param) -> UINT {
                *static_cast<int*>(param) = 5;
                return 0;
            },
            &value, THREAD_PRIORITY_NORMAL);
    }  // the destructor waits
    EXPECT_EQ(value, 5);
}

TEST_F(AppTest, WaitCursorShowsWhileItLives) {
    EXPECT_FALSE(platform::testing::WaitCursorShown());
    {
        CWaitCursor wait;
        EXPECT_TRUE(platform::testing::WaitCursorShown());
        // Restore takes the wait cursor away early, and the destructor that follows has to cope
        // with there being nothing left to undo.
        wait.Restore();
        EXPECT_FALSE(platform::testing::WaitCursorShown());
    }
    EXPECT_FALSE(platform::testing::WaitCursorShown());
    { CWaitCursor wait; }
    EXPECT_FALSE(platform::testing::WaitCursorShown());
}

}  // namespace
}  // namespace test
