#pragma once

// Messages between programs of one user, addressed by window title. A top-level window with
// a title listens on a local socket named after the title, in a directory only this user
// can enter; a message is one line of text, "<message> <wParam> <lParam>\n", in decimal.
#include <QLocalServer>
#include <QObject>

#include <string>

#include "platform/wintypes.h"

namespace platform::detail {

// <dir>/wnd-<first 32 hex digits of SHA-256(title)>, where <dir> is $XDG_RUNTIME_DIR/corvane
// (or $HOME/.cache/corvane without it), created 0700. Empty if the directory is not private
// to this user.
std::string SocketPathForTitle(const std::string& title);

// True if a window listens on the socket.
bool SocketReachable(const std::string& path);
bool SendToSocket(const std::string& path, UINT message, WPARAM wParam, LPARAM lParam);

// Listens for one window while it lives; received messages are posted to `target`.
class InstanceListener : public QObject {
public:
    InstanceListener(HWND target, const std::string& title);
    ~InstanceListener() override;
    bool IsListening() const { return server_.isListening(); }

private:
    void Accept();
    HWND target_;
    QLocalServer server_;
};

}  // namespace platform::detail
