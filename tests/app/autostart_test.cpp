// The tray menu's "로그인할 때 시작": the check item writes and removes the autostart
// entry, follows the file each time the menu opens, and reports a write that failed.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/tray.h"
#include "base/autostart.h"
#include "base/files.h"
#include "gui/dialogs.h"

using namespace tolvan;

// Drives the tray menu's check item against real files in a temporary config folder and compares
// its state with what lies on disk. init builds a new folder, window and controller for each test
// function and each data row, so no entry survives from one to the next. Clicks go through
// trigger, changes made from outside are followed by OpenMenu, and BoxScript records the boxes a
// click raises.
class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toggleWritesAndRemoves();
    void menuFollowsTheFile();
    void failedWriteReported_data();
    void failedWriteReported();

private:
    std::string Config(const std::string& sub = {}) const {
        return config_->path().toStdString() + "/" + sub;
    }
    // Opening the menu reads the file again.
    void OpenMenu() { emit tray_->Menu()->aboutToShow(); }

    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QWidget> window_;
    TrayController* tray_ = nullptr;
};

void TestAutostart::init() {
    config_ = std::make_unique<QTemporaryDir>();
    // Set before the first click: the autostart path follows this variable, so the tests write
    // below the temporary folder and leave the user's own entry alone.
    qputenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit());
    window_ = std::make_unique<QWidget>();
    tray_ = new TrayController(window_.get(), QIcon());
}

void TestAutostart::cleanup() {
    window_.reset();
    ::chmod(Config("autostart").c_str(), 0755);
    // An ordinary user cannot delete entries inside a 0555 folder, so the mode is put back before
    // the temporary folder is removed.
    config_.reset();
}

void TestAutostart::toggleWritesAndRemoves() {
    QAction* item = tray_->menuAutostart;
    QVERIFY(item->isCheckable());
    QCOMPARE(item->text(), QString::fromUtf8("로그인할 때 시작"));
    QVERIFY(!item->isChecked());
    QVERIFY(tray_->Menu()->actions().contains(item));

    BoxScript boxes;
    item->trigger();
    QVERIFY(item->isChecked());
    std::string bytes;
    QVERIFY(ReadFileBytes(Config("autostart/tolvan.desktop"), bytes));
    // The running program's own path, as the session will start it.
    QCOMPARE(QString::fromStdString(bytes),
             QString::fromStdString(AutostartEntry(RunningProgramPath())));
    // The comparison above takes its expected text from AutostartEntry itself, so the Exec line is
    // also checked on its own, with both line ends to rule out a partial match.
    QVERIFY(bytes.find("\nExec=" + DesktopExecArgument(RunningProgramPath()) + "\n") !=
            std::string::npos);

    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!FileExists(Config("autostart/tolvan.desktop")));
    QVERIFY(boxes.Shown().isEmpty());
}

void TestAutostart::menuFollowsTheFile() {
    QAction* item = tray_->menuAutostart;
    QVERIFY(EnsureDirectory(Config("autostart")));
    QVERIFY(WriteFileAtomic(Config("autostart/tolvan.desktop"), "[Desktop Entry]\nExec=tolvan\n"));
    OpenMenu();
    // Exec=tolvan is not the full path a click would write: the item goes by the entry being there
    // and not hidden, not by its command.
    QVERIFY(item->isChecked());
    // Switched off by the user in the desktop's settings.
    QVERIFY(WriteFileAtomic(Config("autostart/tolvan.desktop"),
                            "[Desktop Entry]\nExec=tolvan\nHidden=true\n"));
    OpenMenu();
    QVERIFY(!item->isChecked());
    QVERIFY(RemoveFile(Config("autostart/tolvan.desktop")));
    QVERIFY(WriteFileAtomic(Config("autostart/tolvan.desktop"), "[Desktop Entry]\n"));
    OpenMenu();
    QVERIFY(item->isChecked());
    QVERIFY(RemoveFile(Config("autostart/tolvan.desktop")));
    OpenMenu();
    QVERIFY(!item->isChecked());
}

void TestAutostart::failedWriteReported_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("a file for the folder") << "file";
}

void TestAutostart::failedWriteReported() {
    QFETCH(QString, setup);
    if (setup == "read-only") {
        // Root ignores the permission bits, so the write would succeed and leave no failure to
        // report.
        if (::geteuid() == 0) QSKIP("root writes into a read-only folder");
        QVERIFY(EnsureDirectory(Config("autostart")));
        QCOMPARE(::chmod(Config("autostart").c_str(), 0555), 0);
    } else {
        // With a plain file named autostart the folder cannot be created, which fails for root as
        // well.
        QVERIFY(WriteFileAtomic(Config("autostart"), "x"));
    }
    BoxScript boxes;
    tray_->menuAutostart->trigger();
    // trigger flips a checkable item before the write is tried, so a failed write has to flip it
    // back to match the disk.
    QVERIFY(!tray_->menuAutostart->isChecked());
    QVERIFY(!FileExists(Config("autostart/tolvan.desktop")));
    QCOMPARE(boxes.Shown().size(), 1);
    QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
    QVERIFY(boxes.Shown()[0].text.startsWith(
        QString::fromUtf8("로그인할 때 시작하도록 설정하지 못했습니다.")));
    QVERIFY(boxes.Shown()[0].text.contains(QString::fromStdString(AutostartFilePath())));
}

QTEST_MAIN(TestAutostart)
#include "autostart_test.moc"
