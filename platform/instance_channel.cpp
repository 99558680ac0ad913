#include "platform/instance_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>

#include <cstdlib>
#include <string>

#include "platform/internal.h"

namespace platform::detail {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr qint64 kMaxLine = 64;

bool IsPrivateDir(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Without a runtime directory the sockets live under the home directory, where no other user
// can create the directory first (a fixed name under /tmp could be taken by anyone).
std::string FallbackDir() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') {
        return {};
    }
    const std::string cache = std::string(home) + "/.cache";
    ::mkdir(cache.c_str(), 0700);
    // May be a link (to another disk), but must be ours and closed to others' writes.
    struct stat st {};
    if (::stat(cache.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 022) != 0) {
        return {};
    }
    return cache + "/corvane";
}

std::string PrivateDir() {
    std::string dir;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && *xdg != '\0' && IsPrivateDir(xdg)) {
        dir = std::string(xdg) + "/corvane";
    } else {
        dir = FallbackDir();
        if (dir.empty()) {
            return {};
        }
    }
    ::mkdir(dir.c_str(), 0700);
    return IsPrivateDir(dir) ? dir : std::string();
}

// Only this user's programs may talk to a window: anyone who can post 1177 can end it.
bool PeerIsThisUser(const QLocalSocket& socket) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                        &length) == 0 &&
           cred.uid == ::getuid();
}

bool ParseLine(const QByteArray& line, UINT* message, WPARAM* wParam, LPARAM* lParam) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3) {
        return false;
    }
    bool ok1 = false, ok2 = false, ok3 = false;
    *message = parts[0].toUInt(&ok1);
    *wParam = static_cast<WPARAM>(parts[1].toULongLong(&ok2));
    *lParam = static_cast<LPARAM>(parts[2].toLongLong(&ok3));
    return ok1 && ok2 && ok3;
}

}  // namespace

std::string SocketPathForTitle(const std::string& title) {
    const std::string dir = PrivateDir();
    if (dir.empty()) {
        return {};
    }
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(title), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return dir + "/wnd-" + hash.toStdString();
}

bool SocketReachable(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    const bool connected = socket.waitForConnected(kConnectTimeoutMs);
    socket.abort();
    return connected;
}

bool SendToSocket(const std::string& path, UINT message, WPARAM wParam, LPARAM lParam) {
    if (path.empty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        return false;
    }
    const std::string line = std::to_string(message) + " " + std::to_string(wParam) + " " +
                             std::to_string(lParam) + "\n";
    socket.write(line.data(), static_cast<qint64>(line.size()));
    const bool written = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

InstanceListener::InstanceListener(HWND target, const std::string& title) : target_(target) {
    const std::string path = SocketPathForTitle(title);
    if (path.empty()) {
        qWarning(
            "corvane: no private directory for window messages (XDG_RUNTIME_DIR, or "
            "$HOME/.cache/corvane); \"%s\" cannot be reached",
            title.c_str());
        return;
    }
    // Another live window already answers to this title; a stale socket is replaced.
    if (SocketReachable(path)) {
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
}

InstanceListener::~InstanceListener() {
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
                UINT message = 0;
                WPARAM wParam = 0;
                LPARAM lParam = 0;
                if (ParseLine(socket->readLine(kMaxLine + 1), &message, &wParam, &lParam)) {
                    // Queued: the handler may destroy the window, and this listener with it.
                    QMetaObject::invokeMethod(
                        qApp, [=] { DeliverPosted(target, message, wParam, lParam); },
                        Qt::QueuedConnection);
                }
            }
            if (socket->bytesAvailable() > kMaxLine) {
                socket->abort();
            }
        });
    }
}

}  // namespace platform::detail
