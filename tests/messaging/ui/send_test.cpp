// A phone message sent from a window, against the stand-in's messaging service: what the
// user sees for each answer, and the caller that went away while the box was open.
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include "base/install.h"
#include "base/settings.h"
#include "base/text.h"
#include "gui/async.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "messaging/ui/send.h"
#include "sandbox_server.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

QString U(const char8_t* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

// The phone number is the same in all cases, so id and password alone decide the answer.
MessagingAccount AccountOf(const char* id, const char* password) {
    MessagingAccount a;
    a.serviceId = id;
    a.password = password;
    a.cellPhone = "010-1234-5678";
    return a;
}

}  // namespace

class TestSend : public QObject {
    Q_OBJECT
private slots:
    // The server is a member and already listens when this runs. Both hosts point to it, because
    // the send request and the account page take their addresses from different settings.
    void initTestCase() {
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = sandbox_.BaseUrl();
        config.messagingWebHost = sandbox_.BaseUrl();
        SetInstall(config);
    }
    void cleanupTestCase() {
        // Requests still under way are waited for, up to five seconds, before the settings change
        // and the server goes away with the test object.
        WaitForRequests(5000);
        SetInstall(DefaultInstallConfig());
    }
    void answers_data();
    void answers();
    void failureBoxHoldsNobody();

private:
    SandboxServer sandbox_;
};

// The row name is the service's code and also becomes part of the message text. An empty box
// column means that no message box may appear.
void TestSend::answers_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("accountPage");
    QTest::newRow("0") << "tolvan"
                       << "mesora" << true << QString() << false;
    QTest::newRow("-4") << "tolvan"
                        << "wrong" << false << U(u8"'Mesora' 비밀번호가 틀립니다.") << true;
    QTest::newRow("-2") << "tolvan"
                        << "" << false << U(u8"'Mesora' 비밀번호가 전달되지 않았습니다.") << true;
    QTest::newRow("-3") << "stranger"
                        << "mesora" << false << U(u8"'Mesora'에 가입된 사용자가 아닙니다.")
                        << false;
    QTest::newRow("7") << "reply:7"
                       << "x" << false << "7" << false;
}

// Counts the visible boxes among the real top-level windows. BoxScript records texts, which alone
// would not tell whether a box is still open.
static int OpenBoxes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
    return n;
}

// The short wait lets the event loop handle what closing set off, so that no box is left for the
// next test to count.
static void CloseBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w)) b->close();
    QTest::qWait(10);
}

void TestSend::answers() {
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    QFETCH(QString, box);
    QFETCH(bool, accountPage);
    BoxScript boxes;
    DesktopRecorder desktop;
    QObject caller;
    // Empty until the callback has run, which keeps "not answered yet" apart from an answer of
    // false. The callback writes here through a reference, so the test waits for it before going
    // on.
    std::optional<bool> result;
    // A new text each time: the service refuses a repeated one.
    const std::string message = K(u8"알림 ") + QTest::currentDataTag();
    SendPhoneMessageAsync(&caller,
                          AccountOf(id.toUtf8().constData(), password.toUtf8().constData()), false,
                          message, [&](bool ok) { result = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, sent);
    // The whole list is compared, so a second box for the same answer would fail as well as a
    // missing one.
    QCOMPARE(boxes.Texts(), box.isEmpty() ? QStringList{} : QStringList{box});
    if (!box.isEmpty()) QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
    // The account page is requested for a wrong or missing password (-4 and -2) but not for an
    // unknown user (-3), who has no account page to visit.
    const QStringList pages = desktop.Targets(DesktopRecorder::Request::Address);
    QCOMPARE(pages, accountPage
                        ? QStringList{QString::fromStdString(sandbox_.Url("/member/mypage.php"))}
                        : QStringList{});
    CloseBoxes();
}

void TestSend::failureBoxHoldsNobody() {
    // The caller goes on while the box is open (a poll pass must not wait on it), and a
    // second failure meanwhile takes the open box rather than raising another.
    BoxScript boxes;
    QObject caller;
    int answered = 0;
    for (const char* message : {"x1", "x2"}) {
        // The second message goes out after the first was answered, so its failure meets a box
        // that is already open.
        const int before = answered;
        SendPhoneMessageAsync(&caller, AccountOf("stranger", "mesora"), false, message,
                              [&](bool ok) {
                                  // A failed QVERIFY leaves just this lambda. The counter then
                                  // stays behind and the wait below runs into its timeout, which
                                  // ends the test.
                                  QVERIFY(!ok);
                                  ++answered;
                              });
        QTRY_COMPARE_WITH_TIMEOUT(answered, before + 1, 10000);
    }
    // Two failures, one open box and one recorded text: the callback ran both times although
    // nobody had closed the box.
    QCOMPARE(OpenBoxes(), 1);
    QCOMPARE(boxes.Texts(), QStringList{U(u8"'Mesora'에 가입된 사용자가 아닙니다.")});
    CloseBoxes();
}

QTEST_MAIN(TestSend)
#include "send_test.moc"
