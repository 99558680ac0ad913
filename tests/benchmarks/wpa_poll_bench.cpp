// The library's status calls at rest, as the program makes them, against the fake daemon on
// the loopback interface: each iteration is half a second of the program, one status poll
// followed by four ticks of the 100 ms channel timer. Reports the requests the daemon
// receives per second; instructions per poll come from running this under callgrind with
// --toggle-collect='API_*'.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "fake_supplicant.h"
#include "wlandll/wlandll.h"

namespace {

constexpr char kInterface[] = "lo";

// One round of the program's status poll; true once the library knows the link.
bool StatusPoll() {
    int state = 0;
    int mode = 0;
    char ssid[WLANDLL_LINK_SSID_SIZE];
    unsigned char bssid[6];
    int signal = 0;
    int quality = 0;
    int rate = 0;
    int index = 0;
    uint32_t counters[WLANDLL_STATISTICS_COUNT];
    benchmark::DoNotOptimize(API_IsUnplug());
    API_GetStatusLinkInfo(&state, &mode, ssid, bssid);
    benchmark::DoNotOptimize(API_GetStatusAuthStatus());
    API_GetStatusSignalInfo(&signal, &quality);
    API_GetTxRate(&rate, &index);
    benchmark::DoNotOptimize(API_GetChannel());
    API_GetStatistics(counters);
    return state == WLANDLL_LINK_INFRASTRUCTURE && signal > 0;
}

void BM_HalfSecondAtRest(benchmark::State& state) {
    char pattern[] = "/tmp/wpa_poll_bench.XXXXXX";
    const char* directory = ::mkdtemp(pattern);
    if (directory == nullptr) {
        state.SkipWithError("no scratch directory");
        return;
    }
    ::chmod(directory, 0700);
    size_t requests = 0;
    {
        test::FakeSupplicant fake(directory, kInterface);
        ::setenv("CORVANE_WLAN_INTERFACE", kInterface, 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", directory, 1);
        if (API_Initialize() != 1) {
            state.SkipWithError("the library did not open the fake daemon");
        } else {
            // The library learns the link in the background: at rest starts once it has.
            for (int wait = 0; wait < 50 && !StatusPoll(); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            StatusPoll();
            const size_t before = fake.Commands().size();
            for (auto _ : state) {
                StatusPoll();
                for (int tick = 0; tick < 4; ++tick) {
                    state.PauseTiming();
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    state.ResumeTiming();
                    benchmark::DoNotOptimize(API_GetChannel());
                }
                state.PauseTiming();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                state.ResumeTiming();
            }
            requests = fake.Commands().size() - before;
            API_Stop();
        }
    }
    std::filesystem::remove_all(directory);
    state.counters["requests_per_second"] = benchmark::Counter(
        static_cast<double>(requests) * 2.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HalfSecondAtRest)->Iterations(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
