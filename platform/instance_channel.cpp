#include "platform/instance_channel.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/message_filter.h"

namespace platform::detail {
namespace {

// A window's loop takes a connection in within milliseconds; one that has not after a second
// is stopped or hung.
constexpr int kAnswerTimeoutMs = 1000;
constexpr qint64 kMaxLine = 64;

using Clock = std::chrono::steady_clock;

// A connection to a window's socket. connect() never blocks: it fails at once with EAGAIN while
// the listener's queue of connections not yet taken in is full; until `retryUntil` it is tried
// again, since a listener that runs empties its queue in moments. fd is -1, with errno set, if
// there is none.
class Connection {
public:
    explicit Connection(const std::string& path, Clock::time_point retryUntil = {}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path) {
            errno = ENAMETOOLONG;
            return;
        }
        path.copy(address.sun_path, path.size());
        while (!Connect(address) && errno == EAGAIN && Clock::now() < retryUntil) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Connection() {
        if (fd >= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd = -1;

private:
    bool Connect(const sockaddr_un& address) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            fd = -1;
            errno = error;
        }
        return fd >= 0;
    }
};

// The sockets this program's windows listen on: their loop is the caller's, so they cannot
// answer while it waits. Never destroyed, as windows may outlive other statics.
struct OwnSockets {
    std::mutex mutex;
    std::set<std::string> paths;
};
OwnSockets& Own() {
    static auto* own = new OwnSockets;
    return *own;
}

bool ListensHere(const std::string& path) {
    const std::lock_guard lock(Own().mutex);
    return Own().paths.count(path) != 0;
}

Clock::time_point AnswerDeadline() {
    return Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
}

// Milliseconds left until `end`, at least 0.
int MsUntil(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A window ends a connection once the other end has written all it will; a listener that is
// stopped, hung or has not accepted the connection yet leaves it open.
bool ClosedByListener(int fd, Clock::time_point end) {
    ::shutdown(fd, SHUT_WR);
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int events = ::poll(&ready, 1, MsUntil(end));
        if (events < 0 && errno == EINTR) {
            continue;
        }
        if (events <= 0) {
            return false;
        }
        char ignored[64];
        const ssize_t got = ::read(fd, ignored, sizeof ignored);
        if (got == 0 || (got < 0 && errno == ECONNRESET)) {
            return true;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
}

bool WriteAll(int fd, const std::string& bytes, Clock::time_point end) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, MsUntil(end)) == 0) {
            return false;
        }
    }
    return true;
}

// What is wrong with a directory of the channel, in words that say what to do about it;
// empty when nothing is. `closed` is the mode bits others must not have.
std::string DirProblem(const std::string& path, const struct stat& st, mode_t closed) {
    if (S_ISLNK(st.st_mode))
        return path + " is a symbolic link; make it a directory of your own";
    if (!S_ISDIR(st.st_mode))
        return path + " is not a directory; remove it";
    if (st.st_uid != ::getuid())
        return path + " belongs to user " + std::to_string(st.st_uid) +
               "; it must be yours (chown)";
    if ((st.st_mode & closed) != 0)
        return path + " is open to other users; close it (chmod " +
               (closed == 077 ? "700" : "go-w") + " " + path + ")";
    return {};
}

// Said once: every message to a window would say it again.
void ReportChannelRefused(const std::string& why) {
    static std::once_flag said;
    std::call_once(said, [&] {
        std::fprintf(stderr,
                     "corvane: a second start cannot reach the running one, nor can this one "
                     "be reached: %s.\n",
                     why.c_str());
    });
}

// The user's home as the password database gives it, the same for every program of the user
// whatever its environment says; $HOME only where the database names no directory.
std::string UserHome() {
    std::vector<char> buffer(4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    struct stat st {};
    if (found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/' &&
        ::stat(found->pw_dir, &st) == 0 && S_ISDIR(st.st_mode)) {
        return found->pw_dir;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && *home == '/' ? std::string(home) : std::string();
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

// Only this user's programs may talk to a window: anyone who can post 1177 can end it.
bool PeerIsThisUser(const QLocalSocket& socket) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                        &length) == 0 &&
           cred.uid == ::getuid();
}

bool ParseLine(const QByteArray& line, UINT* message) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3) {
        return false;
    }
    bool ok1 = false, ok2 = false, ok3 = false;
    *message = parts[0].toUInt(&ok1);
    parts[1].toULongLong(&ok2);
    parts[2].toLongLong(&ok3);
    return ok1 && ok2 && ok3;
}

bool AcceptsFromOtherPrograms(HWND target, UINT message) {
    const WindowState* state = WindowFromHandle(target);
    return state != nullptr && state->object != nullptr &&
           WndData::Of(*state->object).acceptedFromOtherPrograms.count(message) != 0;
}

}  // namespace

std::string SocketDirUnder(const std::string& home, std::string* why) {
    std::string base = home;
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string problem;
    const auto refused = [&](std::string text) {
        if (why != nullptr) {
            *why = std::move(text);
        }
        return std::string();
    };
    if (base.empty() || base[0] != '/') {
        return refused("no home directory is known");
    }
    // Not a fixed name under /tmp, which another user could create first and so leave the
    // program without messages. .cache may be a link (to another disk), but must be ours and
    // closed to others' writes.
    const std::string cache = (base == "/" ? std::string() : base) + "/.cache";
    ::mkdir(cache.c_str(), 0700);
    struct stat st {};
    if (::stat(cache.c_str(), &st) != 0) {
        return refused(cache + " cannot be made: " + std::strerror(errno));
    }
    if (problem = DirProblem(cache, st, 022); !problem.empty()) {
        return refused(problem);
    }
    const std::string dir = cache + "/corvane";
    ::mkdir(dir.c_str(), 0700);
    if (::lstat(dir.c_str(), &st) != 0) {
        return refused(dir + " cannot be made: " + std::strerror(errno));
    }
    if (problem = DirProblem(dir, st, 077); !problem.empty()) {
        return refused(problem);
    }
    return dir;
}

std::string DisplayName() {
    if (const char* x = std::getenv("DISPLAY"); x != nullptr && *x != '\0') {
        const std::string display = x;
        const size_t colon = display.rfind(':');
        if (colon == std::string::npos) {
            return display;
        }
        std::string host = display.substr(0, colon);
        if (host == "unix") {
            host.clear();
        }
        const std::string number = display.substr(colon + 1);
        return host + ":" + number.substr(0, number.find('.'));  // one name for all screens
    }
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY");
        wayland != nullptr && *wayland != '\0') {
        // Relative to the runtime directory or in full: the socket's own name says which.
        const std::string name = wayland;
        return name.substr(name.rfind('/') + 1);
    }
    return {};
}

std::string SocketPathForTitle(const std::string& title) {
    std::string why;
    const std::string dir = SocketDirUnder(UserHome(), &why);
    if (dir.empty()) {
        ReportChannelRefused(why);
        return {};
    }
    // Two displays of the user, or two machines sharing the home, each have their own names.
    const std::string key =
        std::to_string(::getuid()) + " " + HostName() + " " + DisplayName() + "\n" + title;
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return dir + "/wnd-" + hash.toStdString();
}

Listener FindListener(const std::string& path) {
    const Connection connection(path);
    if (connection.fd >= 0 || errno == EAGAIN) {
        return Listener::kPresent;  // EAGAIN: its queue is full, so it takes nothing in
    }
    return errno == ENOENT || errno == ECONNREFUSED || errno == ENAMETOOLONG ? Listener::kNone
                                                                             : Listener::kUnknown;
}

bool SendToSocket(const std::string& path, UINT message, WPARAM wParam, LPARAM lParam) {
    // An empty connection first: a message written to a listener that does not answer would
    // wait in the kernel, to be acted on whenever that program runs on. A window of this
    // program cannot answer it while its loop is the caller's.
    const bool here = ListensHere(path);
    if (!here) {
        const Clock::time_point answerBy = AnswerDeadline();
        const Connection probe(path, answerBy);
        if (probe.fd < 0 || !ClosedByListener(probe.fd, answerBy)) {
            return false;
        }
    }
    const Connection connection(path, here ? Clock::time_point() : AnswerDeadline());
    if (connection.fd < 0) {
        return false;
    }
    const std::string line = std::to_string(message) + " " + std::to_string(wParam) + " " +
                             std::to_string(lParam) + "\n";
    return WriteAll(connection.fd, line, AnswerDeadline());
}

InstanceListener::InstanceListener(HWND target, const std::string& title) : target_(target) {
    const std::string path = SocketPathForTitle(title);
    if (path.empty()) {
        qWarning(
            "corvane: no private directory for window messages (~/.cache/corvane); \"%s\" "
            "cannot be reached",
            title.c_str());
        return;
    }
    // Another window holds the title, answering or not (stopped, say): taking its name would
    // leave two instances once it runs on. Only a socket nobody listens on is replaced.
    switch (FindListener(path)) {
        case Listener::kNone:
            break;
        case Listener::kPresent:
            return;
        case Listener::kUnknown:
            qWarning("corvane: %s is in the way: %s; \"%s\" cannot be reached", path.c_str(),
                     std::strerror(errno), title.c_str());
            return;
    }
    QLocalServer::removeServer(QString::fromStdString(path));
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(QString::fromStdString(path))) {
        qWarning("corvane: cannot listen on %s: %s", path.c_str(),
                 qPrintable(server_.errorString()));
        return;
    }
    connect(&server_, &QLocalServer::newConnection, this, &InstanceListener::Accept);
    path_ = path;
    const std::lock_guard lock(Own().mutex);
    Own().paths.insert(path_);
}

InstanceListener::~InstanceListener() {
    if (!path_.empty()) {
        const std::lock_guard lock(Own().mutex);
        Own().paths.erase(path_);
    }
    server_.close();  // removes the socket file, so the title is no longer found
}

void InstanceListener::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        const HWND target = target_;
        connect(socket, &QLocalSocket::readyRead, socket, [socket, target] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(kMaxLine + 1);
                if (!line.endsWith('\n')) {
                    socket->abort();  // too long for a message: its rest is no line of its own
                    return;
                }
                // Other programs' messages carry no parameters: a handler must never take
                // theirs for a pointer or a command id of the program's own.
                UINT message = 0;
                if (ParseLine(line, &message) && AcceptsFromOtherPrograms(target, message)) {
                    // Queued: the handler may destroy the window, and this listener with it.
                    QMetaObject::invokeMethod(
                        qApp, [=] { DeliverPosted(target, message, 0, 0); }, Qt::QueuedConnection);
                }
            }
            if (socket->bytesAvailable() > kMaxLine) {
                socket->abort();
            }
        });
    }
}

}  // namespace platform::detail

void platform::AcceptFromOtherPrograms(CWnd& window, std::initializer_list<UINT> messages) {
    platform::detail::WndData::Of(window).acceptedFromOtherPrograms = messages;
}
