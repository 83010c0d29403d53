// Saving a video through the stand-in's converter pages: real page loads, the address
// typed and sent, the MP4 format choice, the download saved where the chooser says, the
// errors, and the saves stopped with the window.
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "base/install.h"
#include "gui/dialogs.h"
#include "gui/services.h"
#include "gui/web.h"
#include "playlist/ui/saveobj.h"
#include "playlist/ui/selectform.h"
#include "playlist/ui/video_saves.h"
#include "sandbox_server.h"

using namespace tolvan;
using tolvan::test::SandboxServer;

namespace {

// Keeps the flag and text of each call in order, so a test can check that the first call turned
// the display on with the right text and the last one turned it off.
struct BusyRecorder : BusyState {
    QList<QPair<bool, QString>> calls;
    void SetBusy(bool busy, const QString& text, bool) override { calls.append({busy, text}); }
};

// Keeps only the lines and the sound of an alert. Both lists grow by one in each call, so the same
// index in both belongs to the same alert.
struct AlertRecorder : Alerts {
    QList<QStringList> lines;
    QStringList sounds;
    void ShowAlert(const QString&, bool, bool, const QStringList& l, const QString& sound,
                   int) override {
        lines.append(l);
        sounds.append(sound);
    }
};

// The video address a converter's download link carries.
QString VideoParam(const std::string& target) {
    // The address sits percent-encoded inside the link's own query. FullyDecoded turns sequences
    // such as %3A and %2F back, so the result can be compared with a plain "host/watch?v=code"
    // text.
    return QUrlQuery(QUrl(QString::fromStdString(target)))
        .queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
}

// Every open web window, the hidden converter pages among them.
int OpenPages() {
    // The cast gives the count the type of an int literal, because QCOMPARE wants the same type on
    // both sides.
    return static_cast<int>(BrowserWindow::OpenWindows().size());
}

}  // namespace

// The open windows, the download chooser and the installation settings are shared by the whole
// process. Each test therefore starts with a reset server and an empty folder, and ends only when
// no web window is left; otherwise the exact page counts in the next test would be off.
class TestSaveObj : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        sandbox_ = std::make_unique<SandboxServer>();
        // Taken before UsePages changes the settings, because cleanupTestCase puts this copy back.
        saved_ = Install();
        UsePages(sandbox_->Url("/converter/mp3"), sandbox_->Url("/converter/mp4"));
    }
    void init() {
        // The error rows switch the converter's behaviour and don't switch it back themselves; the
        // tests after them rely on this reset.
        QVERIFY(sandbox_->Reset());
        // Replacing the pointer deletes the previous test's folder with its files, so a file found
        // later was saved by the current test.
        downloads_ = std::make_unique<QTemporaryDir>();
        chosen_.clear();
        // Answers in place of the save dialog. Only the file name of the proposal is kept and put
        // into the temporary folder, and the full proposal is recorded, so an empty chosen_ proves
        // that no download asked for a place.
        TSaveObj::SetDownloadChooser([this](QWidget*, const QString& proposed) {
            chosen_.append(proposed);
            return QDir(downloads_->path()).filePath(QFileInfo(proposed).fileName());
        });
    }
    void cleanup() {
        for (BrowserWindow* w : BrowserWindow::OpenWindows()) w->Quit();
        // The windows go while the event loop runs, so the count is tried repeatedly instead of
        // being read once.
        QTRY_COMPARE(OpenPages(), 0);
    }
    void cleanupTestCase() {
        SetInstall(saved_);
        sandbox_.reset();
    }

    // Yes: the MP3 page gets the video's address in "youtube-url", "submit" is clicked
    // and the "ts_create" link is downloaded; the name for the save dialog is on the
    // clipboard.
    void savesMp3() {
        BusyRecorder busy;
        QWidget window;
        VideoSaves saves(&window, busy);
        saves.SetWaits(300, 30, 0);
        // Connected before the save starts, since the very first status text is checked too.
        QSignalSpy status(&saves, &VideoSaves::status);
        BoxScript boxes;
        // The answer has to be queued before SaveVideoFile, which asks its question and has the
        // reply by the time it returns. Yes leads to the MP3 page, No to the MP4 page.
        boxes.Answer(BoxAnswer::Yes);
        saves.SaveVideoFile(QStringLiteral("abc_DEF-12"), QStringLiteral("가수"),
                            QStringLiteral("제목"));
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("음성 파일 형식 Mp3로 저장하시겠습니까?")});
        // The name is built as "[singer] title" plus the extension. Without a singer the brackets
        // go as well ("노래.mp4" in the next test), and with neither only ".mp3" is left.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("[가수] 제목.mp3"));
        QCOMPARE(saves.Running(), 1);
        QCOMPARE(busy.calls.value(0),
                 qMakePair(true, QStringLiteral("'[가수] 제목' 유튜브 파일을 저장합니다.")));
        // A running save is looked up by its video code. The pointer is good only while the save
        // runs, so it isn't used after the wait for the file.
        TSaveObj* save = saves.Save(QStringLiteral("abc_DEF-12"));
        QVERIFY(save && save->IsMp3());
        // With this attribute Qt treats the window as shown without putting it on the screen,
        // which is how the converter page stays hidden.
        QVERIFY(save->Browser() && save->Browser()->testAttribute(Qt::WA_DontShowOnScreen));

        const QString file = QDir(downloads_->path()).filePath(QStringLiteral("sound.mp3"));
        // The file can exist before its bytes are written, so the size is checked as well.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) && QFileInfo(file).size() > 0, 60000);
        QCOMPARE(chosen_.size(), 1);
        QVERIFY(chosen_[0].endsWith(QStringLiteral("/sound.mp3")));
        // The file can be complete a moment before the save has ended, hence a second wait.
        QTRY_COMPARE(saves.Running(), 0);
        QCOMPARE(Texts(status).first(), QStringLiteral("Mp3/Mp4 저장서버에 접속합니다..."));
        QCOMPARE(Texts(status).last(), QStringLiteral("유튜브 저장이 완료되었습니다."));
        QCOMPARE(busy.calls.last().first, false);
        // The converter got the video page's address; its hidden page is gone, the
        // visible download window stays.
        const auto got = sandbox_->Requests("/converter/file/ts_create/sound.mp3");
        QCOMPARE(int(got.size()), 1);
        QCOMPARE(VideoParam(got[0].target),
                 QString::fromStdString(Install().videoHost + "/watch?v=abc_DEF-12"));
        QCOMPARE(OpenPages(), 1);
        QVERIFY(BrowserWindow::OpenWindows()[0]->isVisible());
    }

    // No: the MP4 page gets the address typed into "mediaurl" with Enter pressed by key
    // events, lists its formats, and the chosen one is converted and downloaded.
    void savesMp4WithTheChosenFormat() {
        BusyRecorder busy;
        QWidget window;
        VideoSaves saves(&window, busy);
        saves.SetWaits(300, 30, 0);
        BoxScript boxes;
        boxes.Answer(BoxAnswer::No);
        saves.SaveVideoFile(QStringLiteral("xyz789"), QString(), QStringLiteral("노래"));
        QCOMPARE(busy.calls.value(0),
                 qMakePair(true, QStringLiteral("'노래' 유튜브 파일을 저장합니다.")));
        // There is no dialog until the page has listed its formats. The expression is evaluated
        // again at each try, so the null check has to come first.
        QTRY_VERIFY_WITH_TIMEOUT(saves.FormatChoice() && saves.FormatChoice()->isVisible(), 60000);
        TSaveObj* save = saves.Save(QStringLiteral("xyz789"));
        // The save stays at this step while the dialog waits for the user, so its Lines can be
        // read here.
        QCOMPARE(save->CurrentStep(), int(TSaveObj::Mp4FormatsListed));
        // These are the page's own labels; the "[MP4] " in front of them is seen only in the
        // dialog's options.
        QCOMPARE(save->Lines,
                 (QStringList{QStringLiteral("720p MP4"), QStringLiteral("360p MP4")}));

        TFrmSelect* choice = saves.FormatChoice();
        QCOMPARE(choice->windowTitle(), QStringLiteral("'노래' 파일 종류 선택"));
        // The buttons are named by their index from 0, so Radio1 is the second option. Choosing
        // index 1 must lead to video1.mp4, which shows that the choice and not the default was
        // converted.
        auto* second = choice->findChild<QRadioButton*>(QStringLiteral("Radio1"));
        QVERIFY(second);
        QCOMPARE(second->text(), QStringLiteral("[MP4] 360p MP4"));
        // Radio buttons with one parent exclude each other, so this also clears the first option.
        second->setChecked(true);
        choice->BtnOk->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("노래.mp4"));

        const QString file = QDir(downloads_->path()).filePath(QStringLiteral("video1.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) && QFileInfo(file).size() > 0, 60000);
        QTRY_COMPARE(saves.Running(), 0);
        const auto got = sandbox_->Requests("/converter/file/video1.mp4");
        QCOMPARE(int(got.size()), 1);
        QCOMPARE(VideoParam(got[0].target),
                 QString::fromStdString(Install().videoHost + "/watch?v=xyz789"));
    }

    // The converters' error elements, a page that does not load and a format list that
    // never comes: the overload text as alert, status and balloon; the save ends.
    void errorsEndTheSave_data() {
        // The rows pick the converter, the query sent to the server's control page, and whether
        // the pages are moved to a closed port. An empty control sends nothing, and no row uses
        // both kinds of failure.
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("mp3 error_text") << true << QStringLiteral("error=1") << false;
        QTest::newRow("mp4 error") << false << QStringLiteral("error=1") << false;
        QTest::newRow("mp4 formats never") << false << QStringLiteral("formats=never") << false;
        QTest::newRow("mp3 page fails") << true << QStringLiteral("") << true;
        QTest::newRow("mp4 page fails") << false << QStringLiteral("") << true;
    }
    void errorsEndTheSave() {
        QFETCH(bool, mp3);
        QFETCH(QString, control);
        QFETCH(bool, closedPort);
        // Sent before the save starts, so that the page it loads already behaves as the row wants.
        // The expected status is a long, like the field it is compared with.
        if (!control.isEmpty()) {
            QCOMPARE(
                SandboxServer::Post(sandbox_->Url("/_control/converter?" + control.toStdString()),
                                    "", "text/plain")
                    .status,
                200L);
        }
        if (closedPort) {
            // Nothing listens at this address, so the page load itself fails. UsePages still
            // points videoHost at the running server.
            const std::string closed = tolvan::test::ClosedPortUrl();
            UsePages(closed + "/converter/mp3", closed + "/converter/mp4");
        }
        BusyRecorder busy;
        AlertRecorder alerts;
        QWidget window;
        VideoSaves saves(&window, busy);
        saves.SetAlerts(&alerts);
        // The only test here with a third wait other than 0. In the row whose formats never come,
        // the page has no error element that could end the save.
        saves.SetWaits(300, 30, 3000);
        QSignalSpy status(&saves, &VideoSaves::status), balloons(&saves, &VideoSaves::balloon);
        BoxScript boxes;
        // The answer has to lead to the converter that the row breaks.
        boxes.Answer(mp3 ? BoxAnswer::Yes : BoxAnswer::No);
        saves.SaveVideoFile(QStringLiteral("code1"), QStringLiteral("가수"), QString());
        // The status, balloon and busy checks below read their values without waiting, so all
        // three must have been reported by the time this wait returns.
        QTRY_COMPARE_WITH_TIMEOUT(alerts.lines.size(), 1, 60000);
        // Put back before the checks below, because a failing QCOMPARE leaves the function at once
        // and the next tests would keep the closed address.
        if (closedPort) UsePages(sandbox_->Url("/converter/mp3"), sandbox_->Url("/converter/mp4"));

        const QStringList lines{QStringLiteral("[유튜브 저장 오류]"), QStringLiteral("죄송합니다."),
                                QStringLiteral("현재 서버폭주로 인하여 작업을 진행할 수 없습니다."),
                                QStringLiteral("다음에 이용해주십시오.")};
        QCOMPARE(alerts.lines[0], lines);
        QCOMPARE(alerts.sounds[0], QStringLiteral("notify.wav"));
        QCOMPARE(Texts(status).last(), TSaveObj::ErrorText());
        QCOMPARE(balloons.last().at(0).toString(), TSaveObj::ErrorText());
        QCOMPARE(balloons.last().at(1).toInt(), 60000);
        QCOMPARE(busy.calls.last().first, false);
        QTRY_COMPARE(saves.Running(), 0);
        QVERIFY(saves.FormatChoice() == nullptr);
        // The converter's page is shown to the user and outlives the freed save.
        QCOMPARE(OpenPages(), 1);
        QVERIFY(BrowserWindow::OpenWindows()[0]->isVisible());
        QVERIFY(!BrowserWindow::OpenWindows()[0]->testAttribute(Qt::WA_DontShowOnScreen));
        QVERIFY(chosen_.isEmpty());
    }

    // Refused before anything starts: a code already saving, a code with other
    // characters, Cancel.
    void refusals() {
        BusyRecorder busy;
        QWidget window;
        VideoSaves saves(&window, busy);
        // The long first wait keeps the save "same" running through all the checks, so the second
        // request for its code meets a save in progress.
        saves.SetWaits(60000, 30, 0);
        BoxScript boxes;
        boxes.Answer(BoxAnswer::Yes);
        saves.SaveVideoFile(QStringLiteral("same"), QString(), QString());
        QCOMPARE(busy.calls.value(0), qMakePair(true, QStringLiteral("유튜브 파일을 저장합니다.")));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(".mp3"));
        // Drops the question of the accepted save, so that the list below holds only what the
        // three later calls showed. No answer is queued after this, and the question for "other"
        // ends as Cancel.
        boxes.Clear();
        saves.SaveVideoFile(QStringLiteral("same"), QString(), QString());
        saves.SaveVideoFile(QStringLiteral("a'b\");x"), QString(), QString());
        saves.SaveVideoFile(QStringLiteral("other"), QString(), QString());  // cancelled
        // One box for each call: the running code and the bad code are turned down before the MP3
        // question is put, and only "other" gets that far.
        QCOMPARE(boxes.Texts(),
                 (QStringList{QStringLiteral("저장이 진행중입니다."),
                              QStringLiteral("동영상 코드가 올바르지 않습니다."),
                              QStringLiteral("음성 파일 형식 Mp3로 저장하시겠습니까?")}));
        QCOMPARE(saves.Running(), 1);
        QCOMPARE(OpenPages(), 1);
    }

    // The window closes: every running save stopped and its hidden page closed.
    void stopAllClosesTheHiddenPages() {
        BusyRecorder busy;
        QWidget window;
        VideoSaves saves(&window, busy);
        saves.SetWaits(60000, 30, 0);
        BoxScript boxes;
        // The answers are used in order: "one" is saved as MP3 and "two" as MP4, so StopAll meets
        // a save of each kind.
        boxes.Answer(BoxAnswer::Yes);
        boxes.Answer(BoxAnswer::No);
        saves.SaveVideoFile(QStringLiteral("one"), QString(), QString());
        saves.SaveVideoFile(QStringLiteral("two"), QString(), QString());
        QCOMPARE(saves.Running(), 2);
        QCOMPARE(saves.Save(QStringLiteral("two"))->SeqId, 1);
        QCOMPARE(OpenPages(), 2);
        // The saves are gone when this returns, as the next check reads the count directly. Their
        // pages need the event loop to close, so that count is waited for.
        saves.StopAll();
        QCOMPARE(saves.Running(), 0);
        QTRY_COMPARE(OpenPages(), 0);
        QCOMPARE(busy.calls.last().first, false);
    }

    // Typing by key events into the hidden page's field, Shift held where needed.
    void typesIntoTheField() {
        // Driven directly, without VideoSaves, so that only the typing is tested.
        TSaveObj save(QStringLiteral("t"), 0);
        // Ten minutes between steps: the save's own steps would otherwise type into the same field
        // during the test.
        save.SetStepInterval(600000);
        save.SetKeyInterval(20);
        // False takes the MP4 page, which has the "mediaurl" field used below.
        save.StartSave(QStringLiteral("unused"), false);
        QTRY_VERIFY_WITH_TIMEOUT(save.Browser() && save.Browser()->LoadFinished(), 60000);
        // Mixes characters typed with Shift ('A', ':', '?', '_') and without it ('b', '9', '/',
        // '-'), so a Shift held too long or released too early changes the text.
        const QString text = QStringLiteral("Ab9:/?v=x_Y-z");
        save.TypeIntoField(text, false, QStringLiteral("mediaurl"), QStringLiteral("converter"));
        // Shared: the answers still pending when the test ends come when the page goes,
        // after this frame is gone.
        auto value = std::make_shared<QString>();
        // RunScript answers later through its callback. Each try starts a new script and, after
        // the comma, yields the value an earlier answer left, so the comparison holds once the
        // typing is complete.
        QTRY_COMPARE_WITH_TIMEOUT(
            (save.Browser()->RunScript(QStringLiteral("document.getElementById('mediaurl').value"),
                                       [value](const QVariant& v) { *value = v.toString(); }),
             *value),
            text, 30000);
    }

    // A format chosen when the page is gone: the connection error.
    void chooseFormatWithoutThePage() {
        TSaveObj save(QStringLiteral("c"), 0);
        QSignalSpy messages(&save, &TSaveObj::message);
        // StartSave was never called, so there is no page. The message comes during this call, its
        // text in the second argument, and the save ends as stopped instead of waiting.
        save.ChooseFormat(0);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].at(1).toString(),
                 QStringLiteral("접속 오류가 발생하였습니다.\r\n다음에 시도해주세요."));
        QCOMPARE(save.CurrentStep(), int(TSaveObj::Stopped));
    }

    // Letters, digits, '-' and '_' pass. One other character is enough to refuse the code, and so
    // is an empty text.
    void videoCodes() {
        for (const char* good : {"dQw4w9WgXcQ", "a-b_C9"})
            QVERIFY(IsVideoCode(QString::fromLatin1(good)));
        for (const char* bad : {"", "a b", "a'b", "a\"b", "a/b", "a<b", "코드"})
            QVERIFY2(!IsVideoCode(QString::fromUtf8(bad)), bad);
    }

    // The choice dialog: its size, the first option selected, Enter and Escape.
    void selectForm() {
        // The longest text comes last, so the width check fails if the dialog is sized by the
        // first option. The height is 20 for each option plus 120, here 180.
        const QStringList options{QStringLiteral("[MP4] 720p"), QStringLiteral("[MP4] 360p"),
                                  QStringLiteral("[MP4] a much longer option than the others")};
        for (const bool enter : {true, false}) {
            TFrmSelect dialog(nullptr, QStringLiteral("파일 종류 선택"), options);
            QCOMPARE(dialog.height(), 3 * 20 + 120);
            auto* last = dialog.findChild<QRadioButton*>(QStringLiteral("Radio2"));
            QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("Radio0"))->isChecked());
            QVERIFY(dialog.width() >= last->width());
            QCOMPARE(dialog.BtnOk->text(), QStringLiteral("확인(&O)"));
            // Unlike exec(), open() returns at once, so the test can go on and send the key.
            dialog.open();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            last->setChecked(true);
            // The last option is selected in both rounds. Return gives its index 2, while Escape
            // gives -1 although the selection was changed.
            QTest::keyClick(&dialog, enter ? Qt::Key_Return : Qt::Key_Escape);
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(dialog.Result(), enter ? 2 : -1);
        }
    }

private:
    // Takes the first argument of each recorded signal, which is the text for the status signal.
    static QStringList Texts(const QSignalSpy& spy) {
        QStringList texts;
        for (const QList<QVariant>& args : spy) texts << args.at(0).toString();
        return texts;
    }

    // Changes a copy of the current settings and sets it as a whole, so the other values stay. The
    // MP3 page comes first in converterPages. With videoHost at the test server, the expected
    // video addresses begin with its base address.
    void UsePages(const std::string& mp3, const std::string& mp4) {
        InstallConfig config = Install();
        config.converterPages = {mp3, mp4};
        config.videoHost = sandbox_->BaseUrl();
        SetInstall(config);
    }

    std::unique_ptr<SandboxServer> sandbox_;
    InstallConfig saved_;
    std::unique_ptr<QTemporaryDir> downloads_;
    QStringList chosen_;
};

int main(int argc, char** argv) {
    // Qt WebEngine has to be set up before the application object exists. QTEST_MAIN creates that
    // object itself and leaves no place for this call, hence a main of its own.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestSaveObj test;
    return QTest::qExec(&test, argc, argv);
}

#include "saveobj_test.moc"
