// The daemon backend's thread at rest, with refresh intervals of the test's choosing: it
// sleeps while nobody asks, the getters wake it only after a quiet time, and with nothing
// happening the daemon is asked nothing between safety refreshes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "fake_supplicant.h"
#include "support/scratch_dir.h"
#include "wpa/wpa_backend.h"

namespace {

using namespace std::chrono_literals;

constexpr char kInterface[] = "lo";

using test::Eventually;

class BackendThread : public ::testing::Test {
protected:
    void SetUp() override {
        control_ = (dir_.path() / "ctrl").string();
        std::filesystem::create_directory(control_);
        ::chmod(control_.c_str(), 0750);
        fake_ = std::make_unique<test::FakeSupplicant>(control_, kInterface);
    }

    void TearDown() override {
        if (backend_) {
            backend_->Stop();
        }
    }

    void Start(wpa::RefreshTiming timing) {
        backend_ = std::make_unique<wpa::WpaBackend>(kInterface, control_, timing);
        ASSERT_EQ(backend_->Initialize(), 1);
        ASSERT_TRUE(Eventually([this] { return Signal() > 0; }));
    }

    // One status poll of the program.
    int Signal() {
        int state = 0;
        int mode = 0;
        char ssid[WLANDLL_LINK_SSID_SIZE];
        unsigned char bssid[6];
        backend_->IsUnplug();
        backend_->GetStatusLinkInfo(&state, &mode, ssid, bssid);
        backend_->GetStatusAuthStatus();
        backend_->GetChannel();
        int signal = 0;
        int quality = 0;
        backend_->GetStatusSignalInfo(&signal, &quality);
        return state == WLANDLL_LINK_INFRASTRUCTURE ? signal : 0;
    }

    test::ScratchDir dir_;
    std::string control_;
    std::unique_ptr<test::FakeSupplicant> fake_;
    std::unique_ptr<wpa::WpaBackend> backend_;
};

// Intervals far beyond the test's length: whatever the daemon is asked after the first
// answers, the policy asked for it without cause.
constexpr wpa::RefreshTiming kNeverDue = {2000ms, 1h, 500ms, 1h};

TEST_F(BackendThread, PollsAtRestAskTheDaemonNothingAndNeverWakeTheThread) {
    Start(kNeverDue);
    const size_t commands = fake_->Commands().size();
    const uint64_t rounds = backend_->ThreadRounds();
    const uint64_t wakes = backend_->GetterWakes();
    for (int i = 0; i < 50; ++i) {
        Signal();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(fake_->Commands().size(), commands) << ::testing::PrintToString(fake_->Commands());
    EXPECT_EQ(backend_->GetterWakes(), wakes) << "a getter woke a thread that had a deadline";
    EXPECT_LE(backend_->ThreadRounds() - rounds, 2u);
}

// A thread nobody asks has no deadline: it sleeps until an event or the next ask, which
// wakes it once and has the status asked again (a safety refresh being due).
TEST_F(BackendThread, NobodyAskingLetsTheThreadSleepUntilTheNextAsk) {
    Start({50ms, 100ms, 100ms, 1h});
    const uint64_t rounds = backend_->ThreadRounds();
    const int statusBefore = fake_->Count("STATUS");
    std::this_thread::sleep_for(300ms);
    // Going round once more to find nobody asking is all a thread may do meanwhile.
    EXPECT_LE(backend_->ThreadRounds() - rounds, 3u);
    EXPECT_LE(fake_->Count("STATUS") - statusBefore, 1);

    const uint64_t wakes = backend_->GetterWakes();
    const int statusQuiet = fake_->Count("STATUS");
    for (int i = 0; i < 20; ++i) {
        Signal();
    }
    EXPECT_EQ(backend_->GetterWakes() - wakes, 1u);
    EXPECT_TRUE(Eventually([&] { return fake_->Count("STATUS") > statusQuiet; }));
}

// Killed, the daemon sends no event and leaves its socket file; with no request due, the
// unplug must still show.
TEST_F(BackendThread, ADaemonKilledBetweenRequestsIsAnUnplug) {
    Start(kNeverDue);
    ASSERT_EQ(backend_->IsUnplug(), 0);
    fake_->Kill();
    EXPECT_TRUE(Eventually([this] { return backend_->IsUnplug() == 1; }));
}

}  // namespace
