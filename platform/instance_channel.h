#pragma once

// Messages between programs of one user on one display, addressed by window title. A
// top-level window with a title listens on a local socket named after the title, in a
// directory only this user can enter; a message is one line of text,
// "<message> <wParam> <lParam>\n", in decimal. The window takes only the messages it accepts
// from other programs (message_filter.h).
#include <QLocalServer>
#include <QObject>

#include <string>

#include "platform/wintypes.h"

namespace platform::detail {

// <home>/.cache/corvane/wnd-<first 32 hex digits of SHA-256 of "<uid> <host> <display>\n<title>">
// with the home directory of the password database ($HOME only where it has none): every
// program of the user on one display finds the same name whatever its environment says of
// runtime directories. Empty if the directory cannot be made private to this user.
std::string SocketPathForTitle(const std::string& title);

// <home>/.cache/corvane, created 0700 (and .cache too, if missing); empty unless both belong
// to this user and the directory is closed to others, with what is wrong, and what to do
// about it, in `why`. SocketPathForTitle says it once on standard error.
std::string SocketDirUnder(const std::string& home, std::string* why = nullptr);

// The display this program shows on, as the socket name holds it: ":0" for DISPLAY ":0.0" or
// "unix:0", "host:0" for "host:0.1"; without DISPLAY the Wayland display's socket name
// ("wayland-0" also for "/run/user/1000/wayland-0"); empty without either.
std::string DisplayName();

// What a connection to a window's socket finds there.
enum class Listener {
    kNone,     // no socket, or one nobody listens on any more (left by a program that crashed)
    kPresent,  // a program listens, whether or not it answers (it may be stopped, its queue full)
    kUnknown,  // the connection failed otherwise: nothing says the name is free
};
Listener FindListener(const std::string& path);

// Writes the message for the window listening on the socket. False, with no message left
// waiting, unless the listener takes an empty connection in and closes it within a second: one
// that is stopped or hung would act on the message long after the sender gave up. A window of
// this very program is not waited for, since its loop is the caller's.
bool SendToSocket(const std::string& path, UINT message, WPARAM wParam, LPARAM lParam);

// Listens for one window while it lives; the messages `target` accepts from other programs are
// posted to it, with parameters 0, and everything else is dropped.
class InstanceListener : public QObject {
public:
    InstanceListener(HWND target, const std::string& title);
    ~InstanceListener() override;
    bool IsListening() const { return server_.isListening(); }

private:
    void Accept();
    HWND target_;
    std::string path_;  // while listening
    QLocalServer server_;
};

}  // namespace platform::detail
