#include "wpa/control_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "wpa/wpa_text.h"

namespace wpa {

namespace {

// The daemon's replies (SCAN_RESULTS with many networks) stay well below this.
constexpr size_t kMaxDatagram = 64 * 1024;

bool GoneErrno(int e) {
    return e == ECONNREFUSED || e == ENOENT || e == ENOTCONN || e == EPIPE || e == ECONNRESET;
}

int MsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Said once: a program that polls twice a second would otherwise repeat it forever.
void ReportDistrust(const std::string& path, const std::string& reason) {
    static std::mutex mutex;
    static std::string last;
    const std::string text = "WlanDll: not using the control socket " + path + ": " + reason;
    std::lock_guard lock(mutex);
    if (text != last) {
        last = text;
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

}  // namespace

bool IsEvent(std::string_view datagram) {
    // Events are "<digit>TEXT"; no reply begins with '<'.
    return datagram.size() >= 3 && datagram[0] == '<' && datagram[2] == '>';
}

namespace {

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The checks of SocketDistrust, made on handles (O_PATH, links not followed) of the directory
// and of the socket in it: what is connected afterwards through the handle is what was
// checked, whatever is renamed meanwhile. Nothing when trusted, with the socket's handle
// moved to `trusted`, or -1 and why in `error` when it cannot be reached.
std::optional<std::string> Distrust(const std::string& path, int* trusted, int* error) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".")
                                  : slash == 0               ? std::string("/")
                                                             : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const uid_t self = ::geteuid();
    const auto owner = [self](const struct stat& st) {
        return st.st_uid == 0 || st.st_uid == self;
    };
    struct stat st {};
    const Descriptor dir(::open(directory.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // Whoever may write to the directory may put a socket of their own in the daemon's place
    // and receive the keys of the next apply.
    if (dir.get() >= 0 && ::fstat(dir.get(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            return "its directory " + directory + " is a symbolic link";
        }
        if (!owner(st)) {
            return "its directory " + directory + " belongs to user " + std::to_string(st.st_uid);
        }
        if ((st.st_mode & S_IWOTH) != 0) {
            return "its directory " + directory + " is writable by every user";
        }
        // The daemon's own setup gives its group write access to a directory of root's; a
        // member can replace the socket only with one of her own, refused below.
        if ((st.st_mode & S_IWGRP) != 0 && st.st_uid != 0) {
            return "its directory " + directory + " is writable by its group and is not root's";
        }
    }
    Descriptor socket(
        dir.get() >= 0 ? ::openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (socket.get() < 0 || ::fstat(socket.get(), &st) != 0) {
        if (error != nullptr) {
            *error = dir.get() < 0 || errno == ENOTDIR ? ENOENT : errno;
        }
        return std::nullopt;
    }
    if (S_ISLNK(st.st_mode)) {
        return std::string("it is a symbolic link");
    }
    if (!S_ISSOCK(st.st_mode)) {
        return std::string("it is not a socket");
    }
    if (!owner(st)) {
        return "it belongs to user " + std::to_string(st.st_uid);
    }
    if ((st.st_mode & S_IWOTH) != 0) {
        return std::string("it is writable by every user");
    }
    if (trusted != nullptr) {
        *trusted = socket.release();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SocketDistrust(const std::string& path) {
    return Distrust(path, nullptr, nullptr);
}

bool SomeoneListens(const std::string& path) {
    sockaddr_un remote{};
    if (path.size() >= sizeof(remote.sun_path)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true;  // cannot tell; the thread's next request will
    }
    remote.sun_family = AF_UNIX;
    std::memcpy(remote.sun_path, path.data(), path.size());
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0 &&
                         (errno == ECONNREFUSED || errno == ENOENT);
    ::close(fd);
    return !refused;
}

ControlSocket::~ControlSocket() {
    Close();
}

bool ControlSocket::Open(const std::string& path) {
    Close();
    broken_ = false;
    pendingEvents_.clear();
    sockaddr_un remote{};
    if (path.empty() || path.size() >= sizeof(remote.sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    path_ = path;
    if (!Connect()) {
        path_.clear();
        return false;
    }
    return true;
}

bool ControlSocket::Connect() {
    int checked = -1;
    int error = 0;
    if (const std::optional<std::string> reason = Distrust(path_, &checked, &error)) {
        ReportDistrust(path_, *reason);
        errno = EACCES;
        return false;
    }
    if (checked < 0) {
        errno = error;
        return false;
    }
    const Descriptor handle(checked);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Autobind: an abstract address of the kernel's choosing, nothing left on disk, and a new
    // one for every connection.
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    // Connected through the handle that was checked, not by name again: a member of the
    // daemon's group could otherwise swap her socket in between.
    sockaddr_un remote{};
    remote.sun_family = AF_UNIX;
    std::snprintf(remote.sun_path, sizeof remote.sun_path, "/proc/self/fd/%d", handle.get());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(sa_family_t)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    fd_ = fd;
    attached_ = false;
    return true;
}

void ControlSocket::EndConnection() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (wantEvents_) {
            ++generation_;
        }
    }
    attached_ = false;
}

void ControlSocket::Close() {
    EndConnection();
    path_.clear();
    wantEvents_ = false;
}

// A connection to send on: the current one, or a new one, attached when events are wanted.
bool ControlSocket::Ready(Clock::time_point deadline) {
    if (path_.empty() || broken_) {
        return false;
    }
    if (fd_ < 0 && !Connect()) {
        broken_ = true;  // the socket went away or was replaced by one not to be trusted
        return false;
    }
    if (wantEvents_ && !attached_) {
        const std::optional<std::string> reply = Exchange("ATTACH", deadline);
        if (!reply || *reply != "OK\n") {
            return false;
        }
        attached_ = true;
    }
    return true;
}

bool ControlSocket::Interrupted() const {
    if (interruptFd_ < 0) {
        return false;
    }
    pollfd p{interruptFd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

std::optional<std::string> ControlSocket::Receive(int timeoutMs, bool wake) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    pollfd p[3] = {{fd_, POLLIN, 0}, {interruptFd_, POLLIN, 0}, {wake ? wakeFd_ : -1, POLLIN, 0}};
    const int ready = ::poll(p, 3, timeoutMs);
    if (ready <= 0 || (p[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
        return std::nullopt;
    }
    // One buffer for the socket's life: filling a fresh 64 KiB for every reply cost more than
    // everything else a poll does.
    if (receiveBuffer_.empty()) {
        receiveBuffer_.resize(kMaxDatagram);
    }
    const ssize_t n = ::recv(fd_, receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT);
    if (n < 0) {
        if (GoneErrno(errno)) {
            broken_ = true;
        }
        return std::nullopt;
    }
    return std::string(receiveBuffer_.data(), static_cast<size_t>(n));
}

// A daemon that stops reading (stopped, or stuck) fills its socket's queue, after which a
// plain send would wait for as long as it stays so: the send waits no longer than the
// request's deadline, and a queue still full then is a request left unanswered.
bool ControlSocket::SendWithin(std::string_view command, Clock::time_point deadline) {
    for (;;) {
        if (::send(fd_, command.data(), command.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) {
            return true;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            if (GoneErrno(errno)) {
                broken_ = true;
            }
            return false;
        }
        const int left = MsUntil(deadline);
        if (left <= 0 || Interrupted()) {
            return false;
        }
        pollfd p[2] = {{fd_, POLLOUT, 0}, {interruptFd_, POLLIN, 0}};
        ::poll(p, 2, left);
    }
}

void ControlSocket::SetAside(std::string_view event) {
    pendingEvents_.append(event.substr(3));
    pendingEvents_.push_back('\0');
}

std::optional<std::string> ControlSocket::Exchange(std::string_view command,
                                                   Clock::time_point deadline) {
    // Nothing but events should be waiting; anything else is dropped, never taken as a reply.
    while (std::optional<std::string> waiting = Receive(0)) {
        if (IsEvent(*waiting)) {
            SetAside(*waiting);
        }
    }
    if (!SendWithin(command, deadline)) {
        EndConnection();
        return std::nullopt;
    }
    for (;;) {
        std::optional<std::string> datagram = Receive(MsUntil(deadline));
        if (!datagram) {
            if (!broken_ && Clock::now() < deadline && !Interrupted()) {
                continue;
            }
            // The reply may still come: only a new connection is sure not to receive it.
            EndConnection();
            return std::nullopt;
        }
        if (IsEvent(*datagram)) {
            SetAside(*datagram);
            continue;
        }
        if (!ReplyFits(command, *datagram)) {
            EndConnection();
            return std::nullopt;
        }
        return datagram;
    }
}

std::optional<std::string> ControlSocket::Request(std::string_view command, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (Interrupted() || !Ready(deadline)) {
        return std::nullopt;
    }
    return Exchange(command, deadline);
}

bool ControlSocket::Attach(int timeoutMs) {
    wantEvents_ = true;
    return Ready(Clock::now() + std::chrono::milliseconds(timeoutMs));
}

std::optional<std::string> ControlSocket::NextEvent(int timeoutMs) {
    if (!pendingEvents_.empty()) {
        const size_t end = pendingEvents_.find('\0');
        std::string event = pendingEvents_.substr(0, end);
        pendingEvents_.erase(0, end + 1);
        return event;
    }
    // A negative timeout waits for good: as a deadline it would lie in the past and poll
    // would return at once, again and again.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::optional<std::string> datagram = Receive(timeoutMs < 0 ? -1 : MsUntil(deadline), true);
        if (!datagram) {
            return std::nullopt;
        }
        if (IsEvent(*datagram)) {
            return datagram->substr(3);
        }
        // Not an event and no request waiting for it: a stray, never a reply.
    }
}

void ControlSocket::SendOnly(std::string_view command) {
    if (fd_ >= 0 && ::send(fd_, command.data(), command.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        GoneErrno(errno)) {
        broken_ = true;
    }
}

}  // namespace wpa
