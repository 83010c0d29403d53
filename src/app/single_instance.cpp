#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "app/main_window.h"

namespace tolvan {

namespace {

// Only the user's own processes may talk to the running copy.
bool PeerIsSameUser(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                   &len) != 0)
        return false;
    return cred.uid == getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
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
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        // Still the only copy; it just cannot be called by a second start.
        qWarning("single instance: %s", qPrintable(server_->errorString()));
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return Result::First;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessage(socket); });
        ReadMessage(socket);
    }
}

void SingleInstance::ReadMessage(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        QList<QByteArray> parts = socket->readLine(64).trimmed().split(' ');
        bool ok = false;
        int message = parts.value(0).toInt(&ok);
        // A second start may only ask for the window; nothing else is taken from outside.
        if (ok && message == kRestoreRequest) emit messageReceived(kRestoreRequest, 0, 0);
    }
    if (socket->bytesAvailable() > 64) socket->abort();
}

bool SingleInstance::SendRestore(const QString& name, int waitMs) {
    QString path = SocketPath(name);
    QElapsedTimer clock;
    clock.start();
    // The first copy may be between taking its lock and listening.
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(qMax(1, waitMs - int(clock.elapsed())))) {
            socket.write(QByteArray::number(kRestoreRequest) + " 0 0\n");
            bool sent = socket.waitForBytesWritten(waitMs);
            socket.disconnectFromServer();
            return sent;
        }
        if (clock.elapsed() >= waitMs) return false;
        QThread::msleep(50);
    }
}

}  // namespace tolvan
