// Program entry helpers and the companion programs' desktop entries.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/companion.h"
#include "app/startup.h"

using namespace tolvan;

// Checks the start-up and companion helpers as plain functions, without a window or a running
// companion. Table tests take their cases from the _data method of the same name, one run per row.
// displayProblem and desktopEntryLookupAndCommand steer the code through environment variables,
// which the whole process shares.
class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    void homeOption();
    void displayProblem_data();
    void displayProblem();
    void instanceNamePerFolder();
    void desktopExec_data();
    void desktopExec();
    void desktopEntryLookupAndCommand();
};

void TestHelpers::homeOption() {
    const char* a1[] = {"tolvan", "--home", "/tmp/a"};
    QCOMPARE(ParseHomeOption(3, const_cast<char**>(a1)).value_or("-"), std::string("/tmp/a"));
    const char* a2[] = {"tolvan", "--home=/tmp/b", "-platform", "offscreen"};
    QCOMPARE(ParseHomeOption(4, const_cast<char**>(a2)).value_or("-"), std::string("/tmp/b"));
    const char* a3[] = {"tolvan", "--home"};  // no value: no option
    QVERIFY(!ParseHomeOption(2, const_cast<char**>(a3)).has_value());
}

void TestHelpers::displayProblem_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("problem");
    QTest::newRow("X display") << ":99"
                               << ""
                               << "" << false;
    QTest::newRow("wayland") << ""
                             << "wayland-0"
                             << "" << false;
    QTest::newRow("offscreen") << ""
                               << ""
                               << "offscreen" << false;
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << true;
    // Forcing xcb needs an X display, so the wayland socket that is enough in the second row does
    // not help here.
    QTest::newRow("xcb without X") << ""
                                   << "wayland-0"
                                   << "xcb" << true;
}

void TestHelpers::displayProblem() {
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    QFETCH(bool, problem);
    // Copied before the row's values go in and put back before the first check, because a failing
    // QCOMPARE leaves the function at once.
    const QByteArray saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                qgetenv("QT_QPA_PLATFORM")};
    // An empty text removes the variable, so "" in a row means not set rather than set to nothing.
    // The same lambda restores the saved values.
    auto set = [](const char* name, const QString& v) {
        if (v.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, v.toUtf8());
    };
    set("DISPLAY", display);
    set("WAYLAND_DISPLAY", wayland);
    set("QT_QPA_PLATFORM", platform);
    const char* argv[] = {"tolvan"};
    std::string text = DisplayProblem(1, const_cast<char**>(argv));
    set("DISPLAY", QString::fromUtf8(saved[0]));
    set("WAYLAND_DISPLAY", QString::fromUtf8(saved[1]));
    set("QT_QPA_PLATFORM", QString::fromUtf8(saved[2]));
    QCOMPARE(!text.empty(), problem);
    if (problem) QVERIFY(text.find("xvfb-run -a scripts/run") != std::string::npos);
}

void TestHelpers::instanceNamePerFolder() {
    QTemporaryDir a, b;
    QString na = InstanceName(a.path().toStdString());
    QVERIFY(na.startsWith(QStringLiteral("mervok.exe-")));
    // The name depends on the folder and not on how its path is spelled: a closing slash or a
    // "/./" changes nothing.
    QCOMPARE(InstanceName((a.path() + "/").toStdString()), na);
    QCOMPARE(InstanceName((a.path() + "/./").toStdString()), na);
    QVERIFY(InstanceName(b.path().toStdString()) != na);
}

void TestHelpers::desktopExec_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("plain") << "bank --start" << QStringList{"bank", "--start"};
    // The codes vanish whole and leave no empty argument behind: four words become two.
    QTest::newRow("field codes dropped") << "bank %U --x %f" << QStringList{"bank", "--x"};
    QTest::newRow("quoted blanks")
        << "\"/opt/my bank/run\" \"a b\"" << QStringList{"/opt/my bank/run", "a b"};
    QTest::newRow("escapes in quotes")
        << R"("say \"hi\"" "a\\b" "\$HOME")" << QStringList{"say \"hi\"", "a\\b", "$HOME"};
    QTest::newRow("percent kept") << "bank 100%%" << QStringList{"bank", "100%"};
    QTest::newRow("shell text stays text")
        << "bank ;rm -rf / `x`" << QStringList{"bank", ";rm", "-rf", "/", "`x`"};
    QTest::newRow("empty") << "  " << QStringList{};
}

void TestHelpers::desktopExec() {
    QFETCH(QString, exec);
    QFETCH(QStringList, args);
    QCOMPARE(SplitDesktopExec(exec), args);
}

void TestHelpers::desktopEntryLookupAndCommand() {
    QTemporaryDir home, shared;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", shared.path().toUtf8());
    QDir(home.path()).mkpath("applications");
    QDir(shared.path()).mkpath("applications");
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The same name lies in both folders with different commands, so the result shows which folder
    // wins.
    write(shared.path() + "/applications/second.desktop", "[Desktop Entry]\nExec=shared\n");
    // \\s in the literal is \s in the file, the desktop entry escape for a blank, and the quotes
    // keep /opt/a b/run one argument. The Exec of the action group must not replace the main one.
    write(home.path() + "/applications/second.desktop",
          "[Desktop Entry]\nName=Second\nExec=\"/opt/a\\sb/run\" --go %F\nPath=/opt\n"
          "[Desktop Action new]\nExec=other\n");
    write(shared.path() + "/applications/noexec.desktop", "[Desktop Entry]\nName=x\n");

    // Names tried in turn; the user's folder before the shared ones.
    QString found = FindDesktopEntry({"first", "second", "noexec"});
    // first exists in neither folder and is passed over, second is taken, and noexec comes too
    // late to matter.
    QCOMPARE(found, home.path() + "/applications/second.desktop");
    // Seen from the applications folder this path leads to an existing file, yet a name with a
    // folder part finds nothing.
    QVERIFY(FindDesktopEntry({"../applications/second.desktop"}).isEmpty());
    QVERIFY(FindDesktopEntry({"absent"}).isEmpty());

    DesktopCommand c = ReadDesktopCommand(found);
    QCOMPARE(c.program, QStringLiteral("/opt/a b/run"));
    QCOMPARE(c.arguments, QStringList{"--go"});
    QCOMPARE(c.workingFolder, QStringLiteral("/opt"));
    // An entry without a command starts nothing.
    QVERIFY(ReadDesktopCommand(FindDesktopEntry({"noexec"})).program.isEmpty());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

// Starts only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestHelpers)
#include "helpers_test.moc"
