#include "app/shutdown.h"

#include <pthread.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tolvan {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

bool LogindShutdown::PowerOff() {
    QDBusInterface manager(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!manager.isValid()) return false;
    QDBusReply<void> reply = manager.call(QStringLiteral("PowerOff"), false);
    return reply.isValid();
}

void BlockStopSignals() {
    sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopSignalWaiter::Start(std::function<void(int)> onSignal) {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, onSignal = std::move(onSignal)] {
        const sigset_t set = StopSet();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (ending_) return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [onSignal, signal] { onSignal(signal); },
                Qt::QueuedConnection);
        }
    });
}

StopSignalWaiter::~StopSignalWaiter() {
    if (!thread_.joinable()) return;
    ending_ = true;
    // Wakes the waiter; the signal is aimed at that thread alone.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

}  // namespace tolvan
