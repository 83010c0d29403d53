#include "app/shutdown.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tolvan {

namespace {

// [0] read by the waiter, [1] written by the handler. The value 0 wakes the waiter to end.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &byte, 1);
    errno = saved;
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

void CatchStopSignals() {
    if (stopPipe[0] >= 0) return;
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) return;
    // A full pipe drops a signal rather than blocking the thread the handler runs on.
    ::fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void StopSignalWaiter::Start(std::function<void(int)> onSignal) {
    if (thread_.joinable() || stopPipe[0] < 0) return;
    thread_ = std::thread([onSignal = std::move(onSignal)] {
        for (;;) {
            unsigned char byte = 0;
            ssize_t n = ::read(stopPipe[0], &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || byte == 0) return;
            const int signal = byte;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [onSignal, signal] { onSignal(signal); },
                Qt::QueuedConnection);
        }
    });
}

StopSignalWaiter::~StopSignalWaiter() {
    if (!thread_.joinable()) return;
    const unsigned char end = 0;
    // The write end is non-blocking; a full pipe still holds bytes that wake the waiter,
    // which then reads on to this one.
    while (::write(stopPipe[1], &end, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
}

}  // namespace tolvan
