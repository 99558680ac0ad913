// corvane-post <window title> <message> [wParam [lParam]]
// Posts a window message to a running program of this user on this display (DISPLAY, else
// WAYLAND_DISPLAY), found by its window title, as PostMessageA would:
// "corvane-post 'Wireless Configuration Utility' 1177" ends corvane. The window takes only
// the messages it accepts from other programs, with parameters 0 (corvane: 1177, 1178, 1179).
// Exit status: 0 posted (taken or not), 1 no window has that title or the one that has it
// does not answer (stopped or hung: nothing is posted), 2 usage.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shell.h"

namespace {

bool ParseNumber(const char* text, unsigned long long* value) {
    char* end = nullptr;
    *value = std::strtoull(text, &end, 0);
    return *text != '\0' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long message = 0, wParam = 0, lParam = 0;
    if (argc < 3 || argc > 5 || !ParseNumber(argv[2], &message) ||
        (argc > 3 && !ParseNumber(argv[3], &wParam)) ||
        (argc > 4 && !ParseNumber(argv[4], &lParam))) {
        std::fprintf(stderr, "usage: %s <window title> <message> [wParam [lParam]]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const HWND window = FindWindowA(nullptr, argv[1]);
    if (window != nullptr &&
        PostMessageA(window, static_cast<UINT>(message), static_cast<WPARAM>(wParam),
                     static_cast<LPARAM>(lParam))) {
        return 0;
    }
    if (window != nullptr && FindWindowA(nullptr, argv[1]) != nullptr) {
        std::fprintf(stderr,
                     "%s: the window titled \"%s\" does not answer (stopped?); nothing posted\n",
                     argv[0], argv[1]);
    } else {
        std::fprintf(stderr, "%s: no window titled \"%s\"\n", argv[0], argv[1]);
    }
    return 1;
}
