// One running copy per user and program folder. A lock file held for the whole run plays
// the part of the named mutex (the kernel drops it when the process dies, so a crash
// never blocks the next start); a local socket carries the messages of a second start.
// Plain AF_UNIX sockets: the start does not load Qt Network and what it links for this.
#pragma once

#include <map>

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace tolvan {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Result {
        First,   // the lock is ours and the server listens
        Second,  // another copy holds the lock
        NoLock,  // the lock file cannot be made: run, but unguarded
    };
    Result Acquire();

    // A second start: sends RestoreRequest to the running copy. False when none answered
    // (the first copy is still starting or hangs); the caller ends either way.
    static bool SendRestore(const QString& name, int waitMs = 1000);

    static QString SocketPath(const QString& name);

signals:
    // A window message from another copy of the program (only RestoreRequest for now).
    void messageReceived(int message, int first, int second);

private:
    struct Peer {
        QSocketNotifier* notifier = nullptr;
        QByteArray pending;
    };
    void OnConnection();
    void ReadMessage(int fd);
    void Drop(int fd);

    QString name_;
    int lockFd_ = -1;
    int serverFd_ = -1;
    QSocketNotifier* server_ = nullptr;
    std::map<int, Peer> peers_;
};

}  // namespace tolvan
