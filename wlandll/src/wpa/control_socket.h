// A client of the supplicant daemon's control socket: one Unix datagram socket per
// connection, bound to an abstract address the kernel picks and connected to the
// interface's socket, so only the daemon's datagrams reach it. Requests and replies are
// single datagrams; an attached connection also receives the daemon's event messages,
// which start with "<level>".
//
// A reply names no request. So a request that gets no fitting reply in time ends its
// connection: the next request opens a new one (a new address), where a late reply to the
// old one can never arrive. A connection that was attached is attached again first, and
// Generation() changes, since the events of the gap are lost.
#ifndef WLANDLL_SRC_WPA_CONTROL_SOCKET_H
#define WLANDLL_SRC_WPA_CONTROL_SOCKET_H

#include <chrono>
#include <cstdint>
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

    // Connects to <directory>/<interface>; false (with errno) when the socket is missing, the
    // caller may not write to it, or it is not to be trusted (SocketDistrust; EACCES).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return !path_.empty(); }
    // A connection is up now (none between a failed request and the next one).
    bool Connected() const { return fd_ >= 0; }

    // Sends a command and waits up to timeoutMs for its reply; event messages that arrive
    // meanwhile are set aside for NextEvent. Nothing when the daemon does not answer in time
    // or answers with something that is not a reply to this command (ReplyFits); the
    // connection has then ended.
    std::optional<std::string> Request(std::string_view command, int timeoutMs);

    // ATTACH: from now on the daemon sends this connection its events, also after the
    // connection has been replaced.
    bool Attach(int timeoutMs);

    // The next event message (without its "<level>" prefix), waiting up to timeoutMs; nothing
    // also when the wake descriptor becomes readable (the caller drains it).
    std::optional<std::string> NextEvent(int timeoutMs);

    // A descriptor that, once readable, ends every wait at once: a request then fails and
    // ends its connection. For a backend that is being stopped; -1 for none.
    void SetInterrupt(int fd) { interruptFd_ = fd; }
    bool Interrupted() const;
    // A descriptor that ends NextEvent's wait; -1 for none.
    void SetWake(int fd) { wakeFd_ = fd; }
    // Sends a command without waiting for its reply.
    void SendOnly(std::string_view command);

    // Set when a send or receive failed in a way that means the daemon is gone, or a new
    // connection could not be made.
    bool Broken() const { return broken_; }

    // Changes whenever an attached connection ended: events may have been missed since.
    uint64_t Generation() const { return generation_; }

private:
    using Clock = std::chrono::steady_clock;

    bool Connect();
    void EndConnection();
    bool Ready(Clock::time_point deadline);
    std::optional<std::string> Exchange(std::string_view command, Clock::time_point deadline);
    bool SendWithin(std::string_view command, Clock::time_point deadline);
    std::optional<std::string> Receive(int timeoutMs, bool wake = false);
    void SetAside(std::string_view event);

    std::string path_;
    int fd_ = -1;
    bool broken_ = false;
    bool wantEvents_ = false;  // ATTACH every connection
    bool attached_ = false;    // the current connection is attached
    uint64_t generation_ = 0;
    int interruptFd_ = -1;
    int wakeFd_ = -1;
    std::string pendingEvents_;  // '\0'-separated events that arrived during a request
    std::string receiveBuffer_;  // kept between replies
};

// False when nobody listens on the socket at this path any more: a daemon that was killed
// leaves its socket file behind, and a datagram client hears nothing of it until it sends.
// Connecting is local: the daemon receives nothing.
bool SomeoneListens(const std::string& path);

// True for an event message, as opposed to a reply.
bool IsEvent(std::string_view datagram);

// Why the control socket at this path is not to be trusted with keys, or nothing. Refused: a
// socket or directory that is a symbolic link or belongs to a user other than root or the
// caller; a socket or directory writable by every user; a directory writable by its group
// that does not belong to root. The daemon's own setup (a root directory of mode 0770 or
// 0750, group-writable to the group it was given) passes. A missing socket is not refused
// here: connecting to it fails.
std::optional<std::string> SocketDistrust(const std::string& path);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_CONTROL_SOCKET_H
