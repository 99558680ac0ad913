#include "wpa/control_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace wpa {

namespace {

// The daemon's replies (SCAN_RESULTS with many networks) stay well below this.
constexpr size_t kMaxDatagram = 64 * 1024;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool GoneErrno(int e) {
    return e == ECONNREFUSED || e == ENOENT || e == ENOTCONN || e == EPIPE || e == ECONNRESET;
}

}  // namespace

bool IsEvent(std::string_view datagram) {
    // Events are "<digit>TEXT"; no reply begins with '<'.
    return datagram.size() >= 3 && datagram[0] == '<' && datagram[2] == '>';
}

ControlSocket::~ControlSocket() {
    Close();
}

bool ControlSocket::Open(const std::string& path) {
    Close();
    broken_ = false;
    pendingEvents_.clear();
    sockaddr_un remote{};
    if (path.size() >= sizeof(remote.sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Autobind: an abstract address of the kernel's choosing, nothing left on disk.
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    remote.sun_family = AF_UNIX;
    std::memcpy(remote.sun_path, path.data(), path.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(sa_family_t)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    fd_ = fd;
    return true;
}

void ControlSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<std::string> ControlSocket::Receive(int timeoutMs) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) {
        return std::nullopt;
    }
    std::string buffer(kMaxDatagram, '\0');
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0) {
        if (GoneErrno(errno)) {
            broken_ = true;
        }
        return std::nullopt;
    }
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

std::optional<std::string> ControlSocket::Request(std::string_view command, int timeoutMs) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    // A reply that came after an earlier request gave up must not pass for this one's.
    while (std::optional<std::string> stale = Receive(0)) {
        if (IsEvent(*stale)) {
            pendingEvents_.append(stale->substr(3));
            pendingEvents_.push_back('\0');
        }
    }
    if (::send(fd_, command.data(), command.size(), MSG_NOSIGNAL) < 0) {
        if (GoneErrno(errno)) {
            broken_ = true;
        }
        return std::nullopt;
    }
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left < 0) {
            return std::nullopt;
        }
        std::optional<std::string> datagram = Receive(static_cast<int>(left));
        if (!datagram) {
            if (broken_ || NowMs() >= deadline) {
                return std::nullopt;
            }
            continue;
        }
        if (!IsEvent(*datagram)) {
            return datagram;
        }
        pendingEvents_.append(datagram->substr(3));
        pendingEvents_.push_back('\0');
    }
}

bool ControlSocket::Attach(int timeoutMs) {
    const std::optional<std::string> reply = Request("ATTACH", timeoutMs);
    return reply && reply->rfind("OK", 0) == 0;
}

std::optional<std::string> ControlSocket::NextEvent(int timeoutMs) {
    if (!pendingEvents_.empty()) {
        const size_t end = pendingEvents_.find('\0');
        std::string event = pendingEvents_.substr(0, end);
        pendingEvents_.erase(0, end + 1);
        return event;
    }
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const int64_t left = deadline - NowMs();
        std::optional<std::string> datagram = Receive(static_cast<int>(left < 0 ? 0 : left));
        if (!datagram) {
            return std::nullopt;
        }
        if (IsEvent(*datagram)) {
            return datagram->substr(3);
        }
        // A late reply to a request that timed out: not an event, drop it.
    }
}

}  // namespace wpa
