// A private session bus for a test program, and a stand-in desktop notification service
// on it that records what it was sent.
//
//     int main(int argc, char** argv) {
//         test::PrivateBus bus;  // before the application: Qt reads the address once
//         QApplication app(argc, argv);
//         ...
//     }
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVariantMap>

extern char** environ;

namespace tolvan::test {

// A session bus daemon for the life of the object; DBUS_SESSION_BUS_ADDRESS points at it.
// It starts no services of its own (an installed notification daemon would otherwise be
// started by the first call).
class PrivateBus {
public:
    PrivateBus() {
        char config[] = "/tmp/tolvan-bus-XXXXXX";
        const int fd = mkstemp(config);
        if (fd < 0) return;
        // Remembered before anything else can fail, so the destructor removes the file on every
        // later early return.
        config_ = config;
        const std::string text =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
            "</busconfig>\n";
        const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
        close(fd);
        if (!written) return;
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon's standard output becomes the pipe's write end, which is where
        // --print-address=1 sends the address.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string a1 = "--config-file=" + config_;
        // With --nofork the daemon stays the spawned process itself, so pid_ is the one to signal
        // and reap.
        char a0[] = "dbus-daemon", a2[] = "--nofork", a3[] = "--print-address=1";
        char* argv[] = {a0, a1.data(), a2, a3, nullptr};
        // posix_spawnp returns an error number on failure; pid_ goes back to 0 so that the
        // destructor signals nothing.
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end, or the read below would never see end of
        // file if the daemon exits without printing.
        close(out[1]);
        if (FILE* f = fdopen(out[0], "r")) {
            char line[1024];
            // Blocks until the daemon has printed its address, so the constructor needs no
            // separate wait for it to come up.
            if (fgets(line, sizeof line, f)) address_ = line;
            fclose(f);
        }
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
            address_.pop_back();
        if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the daemon, so no zombie is left and it has ended before its configuration
            // file goes.
            waitpid(pid_, nullptr, 0);
        }
        if (!config_.empty()) unlink(config_.c_str());
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Started() const { return !address_.empty(); }
    QString Address() const { return QString::fromStdString(address_); }

private:
    pid_t pid_ = 0;
    std::string config_;
    // Stays empty unless the daemon reported an address, which is what Started() tests.
    std::string address_;
};

// org.freedesktop.Notifications on its own connection to the bus. Answering, it hands
// out ids as a notification server does (a replaced id is kept); stalled, it takes the
// calls and never answers them.
class NotifyStandIn : public QDBusVirtualObject {
public:
    // A CloseNotification record fills only method and id; the other fields keep their defaults.
    struct Call {
        QString method;  // Notify or CloseNotification
        QString appName;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;  // given or closed
    };

    explicit NotifyStandIn(const QString& connectionName = QStringLiteral("notify-stand-in"))
        : name_(connectionName) {}
    ~NotifyStandIn() override { Stop(); }

    // Takes the name on the session bus.
    bool Start(bool answer = true) {
        answer_ = answer;
        // A named connection is separate from the program's default session connection, so the
        // calls under test really cross the bus.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
        if (!bus.isConnected()) return false;
        // The object is registered before the name is claimed, so a caller that sees the name
        // finds something to answer it.
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
        return bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    void Stop() {
        QDBusConnection bus(name_);
        // True when Start never connected or Stop already ran, which lets the destructor call Stop
        // unconditionally.
        if (!bus.isConnected()) return;
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(name_);
    }

    std::vector<Call> Calls() const {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    std::vector<Call> Calls(const QString& method) const {
        std::vector<Call> out;
        // Filters the copy made by the other overload. Taking the mutex here as well would
        // deadlock, as QMutex is not recursive by default.
        for (const Call& c : Calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // Leaves lastId_ alone, so ids go on: after 1 and 2, the next new notification gets 3 even
    // when the list was cleared.
    void Clear() {
        QMutexLocker lock(&mutex_);
        calls_.clear();
    }

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt the message was dealt with, so a stalled call gets no reply from Qt
    // either. Capability queries and rejected calls return before the record is stored.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString method = message.member();
        const QVariantList args = message.arguments();
        if (method == QLatin1String("GetCapabilities")) {
            if (answer_)
                connection.send(message.createReply(
                    QVariant(QStringList{QStringLiteral("body"), QStringLiteral("body-markup")})));
            return true;
        }
        Call c;
        c.method = method;
        if (method == QLatin1String("Notify") && args.size() == 8) {
            c.appName = args[0].toString();
            c.replaces = args[1].toUInt();
            c.icon = args[2].toString();
            c.summary = args[3].toString();
            c.body = args[4].toString();
            // The hints arrive as a still marshalled D-Bus map, which qdbus_cast unpacks. The
            // argument before them, the actions, is not recorded.
            c.hints = qdbus_cast<QVariantMap>(args[6]);
            c.timeout = args[7].toInt();
            // With replaces 0 the ids run 1, 2, 3; a call replacing 7 gets 7 back and does not
            // advance the counter.
            c.id = c.replaces ? c.replaces : ++lastId_;
            if (answer_) connection.send(message.createReply(QVariant::fromValue(c.id)));
        } else if (method == QLatin1String("CloseNotification") && args.size() == 1) {
            c.id = args[0].toUInt();
            if (answer_) connection.send(message.createReply());
        } else {
            // Also reached by a known method with the wrong number of arguments, and sent even
            // when answer_ is false.
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), method));
            return true;
        }
        QMutexLocker lock(&mutex_);
        calls_.push_back(c);
        return true;
    }

private:
    QString name_;
    bool answer_ = true;
    uint lastId_ = 0;
    mutable QMutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace tolvan::test
