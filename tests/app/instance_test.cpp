// The real program started twice on one program folder, without a display, and ended
// by the system's stop signals.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/single_instance.h"
#include "app/startup.h"
#include "sandbox_server.h"

// Runs the built program as separate processes and judges it from outside, by its output lines,
// exit codes, socket and files. Copy starts the program on a given folder with the offscreen
// platform and gathers its standard output; WaitFor is how a test learns that a copy has reached a
// certain point, so it comes before a second start, a message or a signal. The folder determines
// the instance name, and through it the socket path that tests work out for themselves. Fresh
// temporary folders keep the tests apart.
class TestInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStartCallsTheFirst();
    void onlyRestoreIsTakenFromOutside();
    void crashedCopyDoesNotBlock();
    void foldersDoNotMeet();
    void noDisplaySaysSo();
    void refusedStartsSaySo_data();
    void refusedStartsSaySo();
    void stopSignalsRunTheExit_data();
    void stopSignalsRunTheExit();
};

namespace {

QProcessEnvironment Env() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TOLVAN_TRACE", "1");
    return env;
}

// A started copy with its own output read line by line.
struct Copy {
    // Returns before the program is up, so a test calls WaitFor before relying on it. Separate
    // channels keep error text out of the lines being matched.
    explicit Copy(const QString& home) {
        process.setProcessEnvironment(Env());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(TOLVAN_BIN), {"--home", home});
    }
    // A failed check returns from the test at once; killing a copy that still runs keeps it from
    // outliving that test.
    ~Copy() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Looks for a whole line in everything read so far, so a line that came during an earlier call
    // is found at once. Reading comes before the state check, which lets the last output of an
    // ended copy still be searched; an ended copy without the line gives false without waiting out
    // the time.
    bool WaitFor(const QByteArray& line, int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            out += process.readAllStandardOutput();
            if (out.split('\n').contains(line)) return true;
            if (process.state() == QProcess::NotRunning) return false;
            process.waitForReadyRead(100);
        }
        return false;
    }
    QProcess process;
    QByteArray out;
};

}  // namespace

void TestInstance::secondStartCallsTheFirst() {
    QTemporaryDir home;
    Copy first(home.path());
    QVERIFY2(first.WaitFor("shown"), first.process.readAllStandardError().constData());
    // With none printed yet, the request awaited below can only follow from the second start.
    QVERIFY(!first.out.contains("RestoreRequest"));

    Copy second(home.path());
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QVERIFY(!second.process.readAllStandardOutput().contains("shown"));
    QVERIFY(first.WaitFor("RestoreRequest", 10000));
    QCOMPARE(first.process.state(), QProcess::Running);
}

void TestInstance::onlyRestoreIsTakenFromOutside() {
    QTemporaryDir home;
    Copy first(home.path());
    QVERIFY(first.WaitFor("shown"));
    const QByteArray path = QFile::encodeName(
        tolvan::SingleInstance::SocketPath(tolvan::InstanceName(home.path().toStdString())));
    auto send = [&](const QByteArray& bytes) {
        // Each call is one connection, closed after the bytes, so the input ends even where no
        // newline was sent. The zeroed address supplies the null after the copied path.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        QCOMPARE(write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        close(fd);
    };
    // Other messages, an overlong line and a line cut short start nothing.
    send("5170 1 1\n5122 0 0\n");
    send(QByteArray(200, '5'));
    send("5169");
    QVERIFY(!first.WaitFor("RestoreRequest", 500));
    // The server still answers a real second start.
    QVERIFY(tolvan::SingleInstance::SendRestore(tolvan::InstanceName(home.path().toStdString())));
    QVERIFY(first.WaitFor("RestoreRequest", 5000));
    // Counts over all the output gathered, so a late reaction to one of the bad messages would
    // make this more than one.
    QCOMPARE(first.out.count("RestoreRequest"), 1);
}

void TestInstance::crashedCopyDoesNotBlock() {
    QTemporaryDir home;
    {
        // The inner block ends the first copy completely before the next one starts on the same
        // folder; kill gives it no chance to clean up.
        Copy first(home.path());
        QVERIFY(first.WaitFor("shown"));
        first.process.kill();  // leaves its socket file behind
        QVERIFY(first.process.waitForFinished(5000));
    }
    Copy again(home.path());
    QVERIFY(again.WaitFor("shown"));
}

void TestInstance::foldersDoNotMeet() {
    QTemporaryDir a, b;
    Copy first(a.path());
    QVERIFY(first.WaitFor("shown"));
    Copy other(b.path());
    // A copy that took the first for its own instance would end without this line, as a second
    // start does.
    QVERIFY(other.WaitFor("shown"));
    QVERIFY(!first.out.contains("RestoreRequest"));
}

void TestInstance::noDisplaySaysSo() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Env() is not used here, since it selects the offscreen platform, which needs no display. A
    // platform set by the caller's environment has to go for the same reason.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOLVAN_BIN), {"--home", home.path()});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    QByteArray err = p.readAllStandardError();
    QVERIFY2(err.contains("xvfb-run -a scripts/run"), err.constData());
    QCOMPARE(err.count('\n'), 1);  // one sentence
}

void TestInstance::refusedStartsSaySo_data() {
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("exitCode");
    // A folder where the instance lock goes: it cannot be opened, even by root.
    QTest::newRow("no instance lock") << "lock" << 1;
    // --home naming a file: no folder to run in, even for root.
    QTest::newRow("home is a file") << "home" << 2;
}

void TestInstance::refusedStartsSaySo() {
    QFETCH(QString, why);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QFile file(dir.filePath("a file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcessEnvironment env = Env();
    QString home = dir.filePath("home");
    QString lock;
    if (why == "lock") {
        QVERIFY(QDir().mkpath(home));
        lock =
            tolvan::SingleInstance::SocketPath(tolvan::InstanceName(home.toStdString())) + ".lock";
        QVERIFY(QDir().mkpath(lock));
    } else {
        home = file.fileName();
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOLVAN_BIN), {"--home", home});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY(!p.readAllStandardOutput().contains("shown"));
    QVERIFY(!p.readAllStandardError().isEmpty());
    if (!lock.isEmpty()) QDir().rmdir(lock);
}

void TestInstance::stopSignalsRunTheExit_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestInstance::stopSignalsRunTheExit() {
    QFETCH(int, signal);
    tolvan::test::SandboxServer sandbox;
    QTemporaryDir home;
    QFile ini(home.filePath("install.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Both hosts point at the test's own server, and the file has to exist before the copy starts.
    ini.write(QByteArray::fromStdString("[Install]\r\nserviceHost=" + sandbox.BaseUrl() +
                                        "\r\nquoteHost=" + sandbox.BaseUrl() + "\r\n"));
    ini.close();
    // Written by the exit sequence alone: there is none before.
    const QString settings = home.filePath("mervok.ini");
    QVERIFY(!QFile::exists(settings));

    Copy copy(home.path());
    // Up and past the start's second step, then the signal.
    QVERIFY2(copy.WaitFor("second-step"), copy.process.readAllStandardError().constData());
    // Still absent after the second step, so the file read further down comes from the exit.
    QVERIFY(!QFile::exists(settings));
    QCOMPARE(::kill(pid_t(copy.process.processId()), signal), 0);

    QVERIFY(copy.process.waitForFinished(10000));
    // WaitFor stopped reading at "second-step"; what the exit printed is collected here.
    copy.out += copy.process.readAllStandardOutput();
    // A process killed by an unhandled signal is reported as CrashExit, so this tells a caught
    // signal from a plain death.
    QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process.exitCode(), 0);
    const QList<QByteArray> lines = copy.out.split('\n');
    QVERIFY2(lines.contains("stop-signal") && lines.contains("exit"), copy.out.constData());

    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    for (const char* key : {"AgentIndex=", "SongIndex=", "bSound="})
        QVERIFY2(content.contains(key), content.constData());
}

QTEST_GUILESS_MAIN(TestInstance)
#include "instance_test.moc"
