// A client of the supplicant daemon's control socket: one Unix datagram socket per
// connection, bound to an abstract address the kernel picks and connected to the
// interface's socket, so only the daemon's datagrams reach it. Requests and replies are
// single datagrams; an attached connection also receives the daemon's event messages,
// which start with "<level>".
#ifndef WLANDLL_SRC_WPA_CONTROL_SOCKET_H
#define WLANDLL_SRC_WPA_CONTROL_SOCKET_H

#include <optional>
#include <string>
#include <string_view>

namespace wpa {

class ControlSocket {
public:
    ControlSocket() = default;
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // Connects to <directory>/<interface>; false (with errno) when the socket is missing or
    // the caller may not write to it.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Sends a command and waits up to timeoutMs for its reply; event messages that arrive
    // meanwhile are set aside for NextEvent. Nothing when the daemon does not answer.
    std::optional<std::string> Request(std::string_view command, int timeoutMs);

    // ATTACH: from now on the daemon sends this connection its events.
    bool Attach(int timeoutMs);

    // The next event message (without its "<level>" prefix), waiting up to timeoutMs.
    std::optional<std::string> NextEvent(int timeoutMs);

    // Set when a send or receive failed in a way that means the daemon is gone.
    bool Broken() const { return broken_; }

private:
    std::optional<std::string> Receive(int timeoutMs);

    int fd_ = -1;
    bool broken_ = false;
    std::string pendingEvents_;  // '\0'-separated events that arrived during a request
};

// True for an event message, as opposed to a reply.
bool IsEvent(std::string_view datagram);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_CONTROL_SOCKET_H
