// The broker fee pages against the stand-in service's pages of the two recognised firms.
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "base/install.h"
#include "base/paths.h"
#include "calc/ui/fee_pages.h"
#include "gui/web.h"
#include "sandbox_server.h"

using namespace tolvan;

// Opens broker pages from a local server through FeePageOpener and checks the automation, the
// tracked window and the two controls. Each test builds a Rig and calls Open with an index into
// the fee list. A firm whose address is in `feeFirmHosts` gets its host page and a script, with
// the controls off until `automationDone` reports 1 or 2 by its place in that list; another firm
// gets its listed fee page at once and no signal. The server and the install settings are set up
// before the first test, and cleanup() puts the hosts back and closes the windows after each one.
class FeePagesTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    std::unique_ptr<test::SandboxServer> server_;
    std::string firm1_, firm2_, other_;

    // The opener keeps pointers to the three members before it, so it must stay last: it is then
    // built after them and destroyed before them.
    struct Rig {
        QComboBox cbSite;
        QPushButton btnSite;
        BrowserSlot slot;
        FeePageOpener opener{&cbSite, &btnSite, &slot};
    };
    std::unique_ptr<Rig> MakeRig() {
        auto rig = std::make_unique<Rig>();
        // An entry reads "address=fee page". The part before the equals sign is what the
        // recognised hosts are compared with.
        rig->opener.SetFeeList({firm1_ + "=" + firm1_ + "fee", firm2_ + "=" + firm2_ + "fee",
                                other_ + "=" + other_ + "/broker/fee/firm3"});
        // Short enough for several tries to fit into a test; a test can set another interval
        // before Open.
        rig->opener.SetRetryInterval(300);
        return rig;
    }
    // True when the script's result in the window is true.
    bool PageSays(BrowserWindow* w, const QString& script) {
        bool done = false, result = false;
        w->RunScript(script, [&](const QVariant& v) {
            result = v.toBool();
            done = true;
        });
        // The script's result comes through a callback, so the event loop runs until it has
        // arrived. No answer within 10 seconds counts as false.
        if (!QTest::qWaitFor([&] { return done; }, 10000)) return false;
        return result;
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        SetProgramFolder(home_.path().toStdString() + "/");
        // The addresses below come from the server, so it has to exist first, and the install
        // settings need those addresses.
        server_ = std::make_unique<test::SandboxServer>();
        firm1_ = server_->Url("/broker/firm1/");
        firm2_ = server_->Url("/broker/firm2/");
        other_ = server_->BaseUrl();
        InstallConfig config = DefaultInstallConfig();
        config.feeFirmHosts = {firm1_, firm2_};
        SetInstall(config);
    }
    // Runs after a failed test too, so changed hosts or an open window do not reach the next one.
    // The wait for an empty list gives closing windows time to go.
    void cleanup() {
        InstallConfig config = Install();
        config.feeFirmHosts = {firm1_, firm2_};
        SetInstall(config);
        for (BrowserWindow* w : BrowserWindow::OpenWindows()) w->Quit();
        QTRY_VERIFY(BrowserWindow::OpenWindows().isEmpty());
    }

    void firstFirmRunsTheMenuScript() {
        auto rig = MakeRig();
        QSignalSpy done(&rig->opener, &FeePageOpener::automationDone);
        rig->opener.Open(0);
        // The controls go off within Open itself, before any page has loaded.
        QVERIFY(!rig->cbSite.isEnabled());
        QVERIFY(!rig->btnSite.isEnabled());
        BrowserWindow* w = rig->slot.Window();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // The host itself, not the listed fee page.
        QCOMPARE(w->Address(), QString::fromStdString(firm1_));
        // QSignalSpy::wait() waits for a new emission while the event loop runs, so the checks on
        // the controls above see the state before the script is done.
        QVERIFY(done.wait(30000));
        QCOMPARE(done.at(0).at(0).toInt(), 1);
        QVERIFY(rig->cbSite.isEnabled());
        QVERIFY(rig->btnSite.isEnabled());
        // The element in the page proves that the script had its effect, beyond the signal having
        // been sent.
        QVERIFY(PageSays(w, "!!document.getElementById('feeMenuOpened')"));
    }

    void firstFirmTriesAgainUntilTheMenuIsThere() {
        // The recognised host serves a page without the menu at first.
        const std::string waiting = other_ + "/broker/fee/waiting";
        InstallConfig config = Install();
        // The waiting page takes the first place among the hosts, so it is treated as the first
        // firm. The fee list below must name the same address for index 0 to match it.
        config.feeFirmHosts = {waiting, firm2_};
        SetInstall(config);
        auto rig = MakeRig();
        rig->opener.SetFeeList({waiting + "=" + waiting + "/fee"});
        QSignalSpy done(&rig->opener, &FeePageOpener::automationDone);
        rig->opener.Open(0);
        BrowserWindow* w = rig->slot.Window();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->LoadFinished(), 15000);
        QTest::qWait(1000);  // a few tries of 300 ms
        // Tries that find no menu report nothing and leave the controls off.
        QCOMPARE(done.count(), 0);
        QVERIFY(!rig->cbSite.isEnabled());

        // The menu comes: the next try opens it.
        w->Navigate(QString::fromStdString(firm1_));
        QVERIFY(done.wait(30000));
        QCOMPARE(done.at(0).at(0).toInt(), 1);
        QVERIFY(rig->cbSite.isEnabled());
        QVERIFY(PageSays(w, "!!document.getElementById('feeMenuOpened')"));
    }

    void secondFirmsClickReplacesTheTrackedWindow() {
        auto rig = MakeRig();
        QSignalSpy done(&rig->opener, &FeePageOpener::automationDone);
        rig->opener.Open(1);
        // A QPointer turns null when the window is deleted, which is how the test later sees that
        // the old window is gone.
        QPointer<BrowserWindow> first = rig->slot.Window();
        QVERIFY(first);
        QCOMPARE(first->Address(), QString::fromStdString(firm2_));
        QVERIFY(done.wait(30000));
        QCOMPARE(done.at(0).at(0).toInt(), 2);
        QVERIFY(rig->cbSite.isEnabled());
        // The guide link opened a new window: it is the tracked one, the old one is gone.
        QTRY_VERIFY_WITH_TIMEOUT(rig->slot.Window() && rig->slot.Window() != first.data(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 15000);
        BrowserWindow* fee = rig->slot.Window();
        QVERIFY(fee->isVisible());
        // The new window is tracked before its page has arrived, so address and load state are
        // waited for in turn.
        QTRY_VERIFY_WITH_TIMEOUT(fee->Address().endsWith("/broker/firm2/fee"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(fee->LoadFinished(), 15000);
        QVERIFY(PageSays(fee, "document.title === '수수료 안내'"));
    }

    void otherFirmOpensItsFeePage() {
        auto rig = MakeRig();
        QSignalSpy done(&rig->opener, &FeePageOpener::automationDone);
        rig->opener.Open(2);
        QVERIFY(rig->cbSite.isEnabled());
        QVERIFY(rig->btnSite.isEnabled());
        QVERIFY(rig->slot.Window());
        QCOMPARE(rig->slot.Window()->Address(),
                 QString::fromStdString(other_ + "/broker/fee/firm3"));
        // Twice the retry interval of 300 ms; an automation started by mistake would have had time
        // to report.
        QTest::qWait(600);
        QCOMPARE(done.count(), 0);
    }

    void closedBeforeTheRetryEnablesTheControls() {
        auto rig = MakeRig();
        // A minute's interval keeps the retry from firing during the test, so closing the window
        // must be what turns the controls on again.
        rig->opener.SetRetryInterval(60000);
        rig->opener.Open(0);
        QVERIFY(!rig->cbSite.isEnabled());
        rig->slot.Window()->Quit();
        QTRY_VERIFY(!rig->slot.Window());
        QVERIFY(rig->cbSite.isEnabled());
        QVERIFY(rig->btnSite.isEnabled());
    }
};

int main(int argc, char** argv) {
    // Qt WebEngine wants its set-up before the application object exists. QTEST_MAIN would create
    // the application first, hence a main() written out here.
    PrepareWebEngine();
    QApplication app(argc, argv);
    FeePagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fee_pages_test.moc"
