// The fake supplicant daemon as a program of its own, for the benchmark scripts: it answers
// on <directory>/<interface> until SIGTERM or SIGINT, and changes its manners on a signal so
// a running program can be caught by a daemon that goes wrong under it:
//   SIGUSR1  every reply comes 1.2 s late (each held back on its own; the others go on)
//   SIGUSR2  only ATTACH is answered
//   SIGHUP   answers at once again
// It prints "ready" once its socket is bound.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "fake_supplicant.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <control directory> <interface>\n", argv[0]);
        return 2;
    }
    // Blocked before the daemon's thread starts, so only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGUSR1, SIGUSR2, SIGHUP, SIGTERM, SIGINT}) {
        sigaddset(&signals, s);
    }
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        test::FakeSupplicant daemon(argv[1], argv[2]);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            int s = 0;
            if (sigwait(&signals, &s) != 0 || s == SIGTERM || s == SIGINT) {
                break;
            }
            using Hold = test::FakeSupplicant::Hold;
            daemon.AnswerOnly(s == SIGUSR2 ? std::vector<std::string>{"ATTACH"}
                                           : std::vector<std::string>{});
            daemon.Delay("", std::chrono::milliseconds(s == SIGUSR1 ? 1200 : 0), Hold::ThisReply);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
