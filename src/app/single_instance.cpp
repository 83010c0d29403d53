#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include "app/main_window.h"

namespace tolvan {

namespace {

constexpr int kMaxLine = 64;

// Only the user's own processes may talk to the running copy.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

bool Address(const QByteArray& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    return true;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() {
    for (auto& [fd, peer] : peers_) {
        delete peer.notifier;
        close(fd);
    }
    delete server_;
    if (serverFd_ >= 0) close(serverFd_);
    if (lockFd_ >= 0) close(lockFd_);
}

QString SingleInstance::SocketPath(const QString& name) {
    // The runtime folder is private to the user; /tmp only when there is none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QLatin1Char('/') + name;
}

SingleInstance::Result SingleInstance::Acquire() {
    QString path = SocketPath(name_);
    QByteArray lockPath = (path + QStringLiteral(".lock")).toLocal8Bit();
    lockFd_ = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        qWarning("Tolvan: cannot create %s; a second start will not be noticed",
                 lockPath.constData());
        return Result::NoLock;
    }
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        return Result::Second;
    }
    // Holding the lock, any socket file left is from a copy that died.
    const QByteArray socketPath = QFile::encodeName(path);
    unlink(socketPath.constData());
    sockaddr_un addr;
    serverFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool listening = serverFd_ >= 0 && Address(socketPath, addr) &&
                     bind(serverFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     chmod(socketPath.constData(), 0600) == 0 && listen(serverFd_, 8) == 0;
    if (!listening) {
        // Still the only copy; it just cannot be called by a second start.
        qWarning("single instance: %s: %s", socketPath.constData(), std::strerror(errno));
        if (serverFd_ >= 0) close(serverFd_);
        serverFd_ = -1;
        return Result::First;
    }
    server_ = new QSocketNotifier(qintptr(serverFd_), QSocketNotifier::Read);
    connect(server_, &QSocketNotifier::activated, this, &SingleInstance::OnConnection);
    return Result::First;
}

void SingleInstance::OnConnection() {
    for (;;) {
        int fd = accept4(serverFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        Peer& peer = peers_[fd];
        peer.notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
        connect(peer.notifier, &QSocketNotifier::activated, this, [this, fd] { ReadMessage(fd); });
        ReadMessage(fd);
    }
}

void SingleInstance::ReadMessage(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    QByteArray& pending = it->second.pending;
    char buffer[kMaxLine];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, qsizetype(n));
            int end;
            while ((end = pending.indexOf('\n')) >= 0) {
                QList<QByteArray> parts = pending.left(end).trimmed().split(' ');
                pending.remove(0, end + 1);
                bool ok = false;
                int message = parts.value(0).toInt(&ok);
                // A second start may only ask for the window; nothing else is taken.
                if (ok && message == kRestoreRequest) emit messageReceived(kRestoreRequest, 0, 0);
                if (peers_.find(fd) == peers_.end()) return;
            }
            if (pending.size() > kMaxLine) return Drop(fd);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        return Drop(fd);  // the peer is done, or failed
    }
}

void SingleInstance::Drop(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    // Not deleted here: this may run inside the notifier's own signal.
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();
    close(fd);
    peers_.erase(it);
}

bool SingleInstance::SendRestore(const QString& name, int waitMs) {
    const QByteArray path = QFile::encodeName(SocketPath(name));
    sockaddr_un addr;
    if (!Address(path, addr)) return false;
    const QByteArray message = QByteArray::number(kRestoreRequest) + " 0 0\n";
    QElapsedTimer clock;
    clock.start();
    // The first copy may be between taking its lock and listening.
    for (;;) {
        // Non-blocking: a first copy whose backlog is full answers EAGAIN at once instead
        // of holding this start in connect() for good.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            bool sent = send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) ==
                        ssize_t(message.size());
            close(fd);
            return sent;
        }
        close(fd);
        if (clock.elapsed() >= waitMs) return false;
        QThread::msleep(50);
    }
}

}  // namespace tolvan
