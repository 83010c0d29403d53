#include "app/shutdown.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tolvan {

bool LogindShutdown::PowerOff() {
    QDBusInterface manager(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!manager.isValid()) return false;
    QDBusReply<void> reply = manager.call(QStringLiteral("PowerOff"), false);
    return reply.isValid();
}

}  // namespace tolvan
