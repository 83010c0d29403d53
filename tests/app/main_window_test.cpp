// The real main window on the offscreen platform, each test on its own program folder.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

#include "app/unlock.h"
#include "app_fixture.h"
#include "gui/focus_colour.h"
#include "gui/grid.h"
#include "gui/hi.h"
#include "gui/painting.h"
#include "gui/resources.h"
#include "gui/web.h"

using namespace tolvan;
using namespace tolvan::test;

// Drives the real main window inside the test process: a test builds an AppFixture, fills or
// clicks widgets found by their object names, then checks the window's State(), the warnings,
// notices and page requests the fixture recorded, its quit and shutdown counts, and the files in
// the program folder. Files the window reads at creation have to be handed to the fixture's
// constructor. Modal dialogs block the click that opens them, so their answers are set up before
// that click. Work done by timers is awaited by polling with a limit.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // First: it looks at what the process has loaded so far.
    void startLoadsOnlyWhatItShows();
    void defaultsWithoutSettingsFile();
    void toolbarAndTrayMenu();
    void panelSettingsReadAtCreation();
    void exitWritesSettingsInOrder();
    void emptiedFieldKeepsStoredValue();
    void calculatorRefusesOutOfRange_data();
    void calculatorRefusesOutOfRange();
    void failedSavesAreReported();
    void sessionEndExitsThenPowersOff_data();
    void sessionEndExitsThenPowersOff();
    void onlyTheSessionsQuitPowersOff();
    void exitAsksTheOpenHistoryWindow();
    void unreadableBookIsSaid();
    void hideToTrayAndRestore();
    void withoutTrayHidingMinimises();
    void draggedByItsBackground();
    void secondStepRunsOnce();
    void lockSwitch();
    void realUnlockDialog_data();
    void realUnlockDialog();
    void calculatorWorkedExample();
    void calculatorChecks_data();
    void calculatorChecks();
    void focusColours();
    void phoneSwitchAsksForId();
    void trayClickStopsBusy();
    void childClosedDestroysPopupLater_data();
    void childClosedDestroysPopupLater();
    void companionPrograms();
};

namespace {

// Sets the texts directly, in the order given, without key presses. No calculation starts from
// Enter this way, so a test triggers it separately.
void SetTexts(AppFixture& f, std::initializer_list<std::pair<const char*, const char*>> texts) {
    for (auto [name, text] : texts) f.Find<QLineEdit>(name)->setText(QString::fromUtf8(text));
}

// Keeps what stands before the first "=": "bPUSH=0" gives "bPUSH", while a section line such as
// "[Login]" has no "=" and stays whole. Sections and keys can then be compared in one ordered
// list.
QStringList KeysOf(const QStringList& lines) {
    QStringList keys;
    for (const QString& line : lines) keys << line.section(QLatin1Char('='), 0, 0);
    return keys;
}

}  // namespace

// Pins the values the window falls back on when nothing is stored. Other tests build on them: the
// firm index 12 is what an untouched window writes as AgentIndex at exit, and the phone switch
// starts ticked.
void TestMainWindow::defaultsWithoutSettingsFile() {
    AppFixture f;
    QCOMPARE(f.main->size(), QSize(920, 238));
    QCOMPARE(f.main->windowTitle(), QStringLiteral("Tolvan"));
    QVERIFY(f.main->windowFlags() & Qt::FramelessWindowHint);
    const std::pair<const char*, const char*> initial[] = {
        {"EdPayed", ""},    {"EdCount", ""},    {"EdBuyFee", "0.015"}, {"EdBase", "0"},
        {"EdFee", "0.015"}, {"EdBaseFee", "0"}, {"EdTax", "0.3"},      {"EdHope", ""},
        {"EdRate", ""},     {"EdReal", ""}};
    for (auto [name, text] : initial)
        QCOMPARE(f.Find<QLineEdit>(name)->text(), QString::fromUtf8(text));
    QVERIFY(f.Find<QLineEdit>("EdReal")->isReadOnly());
    QCOMPARE(f.Find<QComboBox>("CbSite")->currentIndex(), 12);
    QVERIFY(f.Find<QCheckBox>("ChkPUSH")->isChecked());
    QVERIFY(f.Find<QCheckBox>("ChkNext")->isChecked());
    QVERIFY(f.Find<QCheckBox>("ChkSchedule")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("ChkLock")->isChecked());
    // Selecting the firm at start opens no page.
    QVERIFY(f.main->FeeSlot().Window() == nullptr);
    QVERIFY(f.Browsers().empty());
    QVERIFY(f.main->State().firstAlertPending);
    QVERIFY(!f.main->State().simpleViewMode);
    QVERIFY(!f.main->State().exiting);
}

void TestMainWindow::startLoadsOnlyWhatItShows() {
    auto mapped = [](const char* library) {
        // The kernel lists here each file mapped into this process, shared libraries included. A
        // library once loaded usually stays listed, which is why an earlier test could spoil the
        // checks for unwanted ones. If the list cannot be opened the answer is false, and the two
        // checks for wanted libraries fail first.
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    };
    AppFixture f;
    // The readers of its pictures (PNG is built in), and not the other image plugins,
    // nor the media player before a sound is played.
    QVERIFY(mapped("imageformats/libqgif.so"));
    QVERIFY(mapped("imageformats/libqico.so"));
    for (const char* unwanted :
         {"imageformats/libqjpeg.so", "imageformats/libqsvg.so", "libQt6Multimedia"})
        QVERIFY2(!mapped(unwanted), unwanted);

    // The history button's animated glyph, read without QMovie's probing, still moves.
    auto* history = f.Find<QToolButton>("BtnHistory");
    // A second picture is loaded from the same resource, so that its frames can be watched and
    // paused without touching the button's own. The button is judged further down by its icon
    // alone.
    AnimatedPicture glyph;
    LoadResourceItem(kGif, "IMAGE_HISTORY", glyph);
    QVERIFY(glyph.FrameCount() > 1);
    QVERIFY(glyph.IsRunning());
    QSignalSpy moved(&glyph, &AnimatedPicture::frameChanged);
    QVERIFY(moved.wait(2000));
    // The signal carries the frame index; the first change has to report 1.
    QCOMPARE(moved.first().first().toInt(), 1);
    glyph.SetPaused(true);
    QVERIFY(!glyph.IsRunning());
    // An icon's cache key changes when the icon is replaced or altered, so a different key after
    // showing the window means the button's picture has moved on. It is taken before show() to
    // have something to compare with.
    const qint64 first = history->icon().cacheKey();
    f.main->show();
    QTRY_VERIFY(history->icon().cacheKey() != first);
}

void TestMainWindow::toolbarAndTrayMenu() {
    AppFixture f;
    struct Button {
        const char* name;
        const char8_t* caption;
        const char8_t* hint;
        bool enabled;
    };
    const Button buttons[] = {
        {"BtnHistory", u8"계산기록", u8"계산한 기록들을 표로 생성", true},
        {"BtnDiary", u8"주식일기", u8"주식 매입날짜, 현재가, 일기장 기타 그외 상세정보", true},
        {"BtnSimple", u8"간편보기", u8"종목 현재가 화면만 나오게", true},
        {"BtnBank", u8"은행/카드", u8"", true},
        {"BtnAddress", u8"주소록", u8"", true},
        {"BtnSong", u8"유튜브관리", u8"재생할 비디오 관리", true},
        {"BtnOk", u8"종료(&X)", u8"", true},
        {"BtnSite", u8"증권회사 수수료", u8"증권회사 수수료 사이트로", true},
        {"BtnCalcPrice", u8"", u8"계산", true},
        {"BtnCalcRate", u8"", u8"수익률 계산", true},
    };
    // Each row is checked for text, hint and enabled state together. An empty hint is an
    // expectation too: BtnBank, for one, must have no tooltip.
    for (const Button& b : buttons) {
        auto* w = f.Find<QToolButton>(b.name);
        QVERIFY2(w, b.name);
        QCOMPARE(w->text(), U(b.caption));
        QCOMPARE(w->toolTip(), U(b.hint));
        QCOMPARE(w->isEnabled(), b.enabled);
        QVERIFY2(b.caption[0] == 0 || !w->icon().isNull(), b.name);  // every one has its glyph
    }
    QCOMPARE(f.Find<QWidget>("BtnMini")->toolTip(), U(u8"최소화"));
    QCOMPARE(f.Find<QWidget>("BtnClose")->toolTip(), U(u8"닫기"));
    QVERIFY(f.Find<QCheckBox>("ChkSchedule")->isEnabled());
    QCOMPARE(f.Find<QCheckBox>("ChkPUSH")->text(), U(u8"휴대폰"));
    QCOMPARE(f.Find<QCheckBox>("ChkLock")->text(), U(u8"잠금"));
    QCOMPARE(f.Find<QLabel>("LblHope")->text(), U(u8"희 망 가 :"));

    // Positions that follow the width.
    auto x = [&](const char* name) {
        // Widgets may sit inside panels, where x() counts from the panel's edge. Mapping to the
        // window puts them all on one scale.
        return f.Find<QWidget>(name)->mapTo(f.main.get(), QPoint()).x();
    };
    // For the 920 pixel window these come to 886 for BtnMini, 899 for BtnClose and 807 for EdHope,
    // each a fixed distance from the right edge. BtnOk is at (920 - 74) / 2 = 423, which centres a
    // width of 74. BtnSong has no fixed place of its own here but stays 89 left of LblHope.
    QCOMPARE(x("BtnMini"), 920 - 34);
    QCOMPARE(x("BtnClose"), 920 - 21);
    QCOMPARE(x("EdHope"), 920 - 113);
    QCOMPARE(x("BtnOk"), (920 - 74) / 2);
    QCOMPARE(x("BtnSong"), x("LblHope") - 89);

    QCOMPARE(f.main->Tray()->toolTip(), U(u8"스마트 주식 관리"));
    QStringList menu;
    // The menu is flattened to one list: a separator becomes "-" and a disabled entry gets "
    // [off]" added. A single comparison then covers order, captions and grouping, and a disabled
    // entry fails it, as no expected text carries the mark.
    for (QAction* a : f.main->TrayMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-")
                                  : a->text() + (a->isEnabled() ? "" : " [off]"));
    QCOMPARE(menu, (QStringList{U(u8"Tolvan 열기(&O)"), "-", U(u8"계산기록(&C)"),
                                U(u8"주식일기(&D)"), U(u8"간편보기(&V)"), U(u8"일정관리(&A)"), "-",
                                U(u8"실시간 종목조회(&S)"), U(u8"실시간 조회중지(&P)"),
                                U(u8"목표가 통과 시에도 알림"), "-", U(u8"프로그램 홈페이지(&H)"),
                                "-", U(u8"로그인할 때 시작"), "-", U(u8"종료(&X)")}));
    QCOMPARE(f.main->TrayMenu()->defaultAction()->objectName(), QStringLiteral("MenuOpen"));

    f.main->findChild<QAction*>("MenuUrl")->trigger();
    QCOMPARE(f.Browsers().size(), size_t(1));
    QCOMPARE(f.Browsers()[0].first, QStringLiteral("http://home.test/"));
}

void TestMainWindow::panelSettingsReadAtCreation() {
    // The settings are in place before the window is built, since its fields are filled at
    // creation. "bPush" is spelt otherwise than the "bPUSH" written at exit, yet it must clear
    // ChkPUSH, which is ticked by default: key names are matched without regard to case.
    AppFixture f(Files{{"mervok.ini",
                        "[Environment]\r\nBuyPrice=15000\r\nCount=12\r\nBuyFeeRate=\r\n"
                        "SellFeeBase=0.1\r\nTaxRate=0.25\r\nAgentIndex=3\r\n"
                        "AutoPlay=0\r\n[Login]\r\nbPush=0\r\n"}});
    QCOMPARE(f.Find<QLineEdit>("EdPayed")->text(), QStringLiteral("15000"));
    QCOMPARE(f.Find<QLineEdit>("EdCount")->text(), QStringLiteral("12"));
    QCOMPARE(f.Find<QLineEdit>("EdBuyFee")->text(), QStringLiteral("0.015"));  // empty key
    QCOMPARE(f.Find<QLineEdit>("EdBase")->text(), QStringLiteral("0"));        // missing key
    // SellFeeBase carries the sell fee rate, not the fixed sell fee.
    QCOMPARE(f.Find<QLineEdit>("EdFee")->text(), QStringLiteral("0.1"));
    QCOMPARE(f.Find<QLineEdit>("EdBaseFee")->text(), QStringLiteral("0"));
    QCOMPARE(f.Find<QLineEdit>("EdTax")->text(), QStringLiteral("0.25"));
    // The stored index replaces the default 12, and like the default it selects the firm without
    // opening its page.
    QCOMPARE(f.Find<QComboBox>("CbSite")->currentIndex(), 3);
    QVERIFY(f.main->FeeSlot().Window() == nullptr);
    QVERIFY(!f.Find<QCheckBox>("ChkNext")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("ChkPUSH")->isChecked());
}

void TestMainWindow::exitWritesSettingsInOrder() {
    AppFixture f;
    // Written after the window was built, only to see that the exit deletes it.
    f.WriteFile("code.dat", "005930=1|x\r\n");
    SetTexts(f, {{"EdPayed", "12000"}, {"EdFee", "0.2"}, {"EdHope", "13550"}});
    f.Find<QComboBox>("CbSite")->setCurrentIndex(5);
    QTest::mouseClick(f.Find<QCheckBox>("ChkPUSH"), Qt::LeftButton);  // off: no notice
    QVERIFY(f.Notices().isEmpty());
    // Connected before the click. The exit runs inside the click, so the signal, the quit and the
    // saved file can be checked right after it, without an event loop.
    QSignalSpy exited(f.main.get(), &TFrmMain::exited);

    QTest::mouseClick(f.Find<QToolButton>("BtnOk"), Qt::LeftButton);
    QCOMPARE(exited.count(), 1);
    QCOMPARE(f.quits, 1);
    QVERIFY(f.main->State().exiting);
    QVERIFY(!QFile::exists(f.Path("code.dat")));
    QStringList lines = f.Lines("mervok.ini");
    // Count is empty and not written; EdBaseFee, EdHope and EdRate are never kept.
    QCOMPARE(KeysOf(lines),
             (QStringList{"[Login]", "bPUSH", "[Environment]", "BuyPrice", "BuyFeeRate",
                          "BuyFeeBase", "SellFeeBase", "TaxRate", "AgentIndex", "SongIndex",
                          "bSound", "AutoPlay", "SongList"}));
    QVERIFY(lines.contains("bPUSH=0"));
    QVERIFY(lines.contains("BuyPrice=12000"));
    QVERIFY(lines.contains("SellFeeBase=0.2"));
    QVERIFY(lines.contains("AgentIndex=5"));
    QVERIFY(lines.contains("SongIndex=0"));
    QVERIFY(lines.contains("bSound=1"));
    QVERIFY(lines.contains("AutoPlay=1"));

    // Once exiting, messages and a second exit do nothing.
    f.main->HandleMessage(kRestoreRequest, 0, 0);
    QVERIFY(!f.main->isVisible());
    f.main->findChild<QAction*>("MenuExit")->trigger();
    QCOMPARE(f.quits, 1);
}

void TestMainWindow::emptiedFieldKeepsStoredValue() {
    AppFixture f(Files{{"mervok.ini", "[Environment]\r\nBuyPrice=9000\r\nSongIndex=4\r\n"}});
    QCOMPARE(f.Find<QLineEdit>("EdPayed")->text(), QStringLiteral("9000"));
    // At exit an empty field leaves its stored key alone instead of writing an empty value: 9000
    // is read, the field is cleared, and the file still says 9000.
    f.Find<QLineEdit>("EdPayed")->clear();
    f.main->ExitProgram();
    QStringList lines = f.Lines("mervok.ini");
    QVERIFY(lines.contains("BuyPrice=9000"));
    // The playlist chooser is still empty: the stored entry is kept, not lost.
    QVERIFY(lines.contains("SongIndex=4"));
}

void TestMainWindow::sessionEndExitsThenPowersOff_data() {
    QTest::addColumn<bool>("signal");
    QTest::newRow("session end") << false;
    // SIGTERM, SIGHUP: the same exit, and the machine stays on.
    QTest::newRow("stop signal") << true;
}

// Both ways out must save the settings and quit once; they differ only in the shutdown call, which
// is counted by the object handed to the window. AgentIndex=12 is the untouched default, so its
// presence shows that the file was written.
void TestMainWindow::sessionEndExitsThenPowersOff() {
    QFETCH(bool, signal);
    AppFixture f;
    if (signal)
        f.main->ExitOnSignal();
    else
        f.main->OnSessionEnding();
    QCOMPARE(f.shutdown.calls, signal ? 0 : 1);
    QCOMPARE(f.quits, 1);
    QVERIFY(f.Lines("mervok.ini").contains("AgentIndex=12"));
    // A second one while exiting does nothing more.
    f.main->ExitOnSignal();
    QCOMPARE(f.quits, 1);
}

void TestMainWindow::unreadableBookIsSaid() {
    AppFixture f;
    // Made after the window read the book: a folder where trade.dat goes, even for root.
    f.main.reset();
    QVERIFY(QDir(f.Path("")).mkdir(QStringLiteral("trade.dat")));
    f.main = std::make_unique<TFrmMain>(&f.shutdown);
    f.main->show();
    // The warning is looked for only after the second step has run, which also gives the notice
    // for an empty book its chance to appear.
    QTRY_COMPARE_WITH_TIMEOUT(f.main->SecondStepRuns(), 1, 3000);
    QVERIFY(f.main->State().tradeStore.unreadable);
    QCOMPARE(f.Warnings(), QStringList{U(u8"종목 파일(stock.dat, trade.dat)을 읽지 못했습니다.")});
    // A book that could not be read is not an empty one: the user must not be asked to register
    // stocks that may already be in the file.
    QVERIFY(!f.Notices().contains(U(u8"실시간 조회할 종목을 등록해주세요.")));
}

void TestMainWindow::exitAsksTheOpenHistoryWindow() {
    // One stored calculation with the figures of the worked example: 12000 x 37 = 444000 bought
    // and 13550 x 37 = 501350 sold. The text is kept to compare the file with it byte for byte at
    // the end.
    const std::string record = "|" + K(u8"삼성전자") +
                               "|13550|12.5440975520339|12000|37|0.015|0|0.015|0|0.3|57934|"
                               "444067|444000|67|501350|501350|75|1504|45360.5\r\n";
    AppFixture f(Files{{"mervok.dat", record}});
    f.main->show();
    // Noted inside the dialog's handler and checked after it, because a failed check in the
    // handler would return from the handler alone and the test would go on.
    bool keptRunning = false;
    // Has to be armed before the history button is clicked: the dialog is modal, and the handler
    // does its work while that click is still waiting.
    auto watch = AnswerModal<QDialog>(
        [&](QDialog* history) {
            // A change to ask about: the record marked and deleted.
            history->findChild<QCheckBox*>(QStringLiteral("CheckAll"))->click();
            // Each answer is set just before the action that brings up the question: Yes confirms
            // the deletion, Cancel then stops the first exit, and No lets the second one through.
            f.boxes.Answer(BoxAnswer::Yes);
            history->findChild<QPushButton*>(QStringLiteral("BtnDel"))->click();
            // The window asks about its change; Cancel keeps the program running.
            f.boxes.Answer(BoxAnswer::Cancel);
            f.main->findChild<QAction*>("MenuExit")->trigger();
            // Must be read between the two exits. Cancel has to leave all three as they were: not
            // exiting, history window open, no quit.
            keptRunning = !f.main->State().exiting && history->isVisible() && f.quits == 0;
            // No closes it without saving, and the exit goes on.
            f.boxes.Answer(BoxAnswer::No);
            f.main->findChild<QAction*>("MenuExit")->trigger();
        },
        QStringLiteral("FrmHistory"));
    f.Find<QToolButton>("BtnHistory")->click();
    QVERIFY(watch->Seen());
    QVERIFY(keptRunning);
    QVERIFY(f.main->State().exiting);
    QCOMPARE(f.quits, 1);
    QFile dat(f.Path("mervok.dat"));
    QVERIFY(dat.open(QIODevice::ReadOnly));
    // The deletion was confirmed in the window but never saved, so the record is still in the file
    // unchanged.
    QCOMPARE(dat.readAll().toStdString(), record);
}

void TestMainWindow::onlyTheSessionsQuitPowersOff() {
    // The session manager ends the message loop at the end of the session (a "save
    // session" checkpoint never does): the exit procedure, then the forced shutdown.
    {
        AppFixture f;
        // The zero timer fires once exec() is running, so the quit event reaches a live loop as it
        // would at the end of a session. The event is posted to the application object, not to the
        // window.
        QTimer::singleShot(0, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
        QCoreApplication::exec();
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.shutdown.calls, 1);
    }
    // The program's own exit ends the loop as well, but powers nothing off.
    {
        AppFixture f;
        // The queued connection lets ExitProgram return before quit() is called from the loop.
        // Quitting is part of both cases, so the shutdown count is what tells them apart: 1 for
        // the session's quit, 0 for the program's own.
        QObject::connect(f.main.get(), &TFrmMain::exited, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QTimer::singleShot(0, f.main.get(), &TFrmMain::ExitProgram);
        QCoreApplication::exec();
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.shutdown.calls, 0);
    }
}

void TestMainWindow::hideToTrayAndRestore() {
    AppFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    // Connected after the first show, so it counts only restores asked for by message; showing the
    // window as such is not one.
    QSignalSpy restored(f.main.get(), &TFrmMain::restoreRequested);

    // The close button, Escape in any field, and a close request all only hide.
    QTest::mouseClick(f.Find<QWidget>("BtnClose"), Qt::LeftButton);
    QVERIFY(!f.main->isVisible());
    f.main->HandleMessage(kRestoreRequest, 0, 0);
    QVERIFY(f.main->isVisible());
    QCOMPARE(restored.count(), 1);

    QTest::keyClick(f.Find<QLineEdit>("EdCount"), Qt::Key_Escape);
    QVERIFY(!f.main->isVisible());
    f.main->findChild<QAction*>("MenuOpen")->trigger();
    QVERIFY(f.main->isVisible());

    // close() returns false when the window refuses the close event. Here the refusal and the
    // hiding go together, otherwise the close would count as accepted.
    QVERIFY(!f.main->close());
    QVERIFY(!f.main->isVisible());
    f.main->ShowMainWindow();
    // Checked just before the click, so that the flag found afterwards was set by BtnSimple and
    // not by one of the earlier ways of hiding.
    QVERIFY(!f.main->State().simpleViewMode);
    QTest::mouseClick(f.Find<QWidget>("BtnSimple"), Qt::LeftButton);
    QVERIFY(!f.main->isVisible());
    QVERIFY(f.main->State().simpleViewMode);
    // After four ways of hiding the program is still running.
    QCOMPARE(f.quits, 0);
    QVERIFY(!QFile::exists(f.Path("mervok.ini")));  // only the exit writes settings
}

void TestMainWindow::withoutTrayHidingMinimises() {
    AppFixture f(Files{}, /*trayAvailable=*/false);
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    f.main->HideToTray();
    // Nothing to come back from: the window stays reachable, minimised.
    QVERIFY(f.main->isMinimized());
    // The same request that shows a hidden window has to bring back a minimised one.
    f.main->HandleMessage(kRestoreRequest, 0, 0);
    QVERIFY(!f.main->isMinimized());
    QVERIFY(f.main->isVisible());
}

void TestMainWindow::draggedByItsBackground() {
    AppFixture f;
    f.main->move(100, 100);
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    const QPoint start = f.main->pos();
    // The offscreen platform offers no system move: the window follows the mouse itself.
    auto send = [&f](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        // In a mouse move, button() is NoButton by convention and the held ones are in buttons().
        // The screen position is worked out from where the window stands at that moment, so a
        // local point means another screen point once the window has moved. The event goes
        // straight to the window, with no search for the widget under the pointer.
        QMouseEvent e(type, QPointF(local), QPointF(f.main->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(f.main.get(), &e);
    };
    const QPoint background(600, 60);  // the toolbar row between its buttons
    // Guards the choice of the point: were a child there, a real press would go to that child and
    // the drag would prove nothing.
    QCOMPARE(f.main->childAt(background), nullptr);
    send(QEvent::MouseButtonPress, background, Qt::LeftButton);
    send(QEvent::MouseMove, background + QPoint(30, 15), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, background + QPoint(30, 15), Qt::NoButton);
    // The press is at local (600, 60) and the move at (630, 75), with the window still in its old
    // place between them. The pointer has moved by (30, 15) on the screen, and the window has to
    // follow by the same amount.
    QCOMPARE(f.main->pos(), start + QPoint(30, 15));
    send(QEvent::MouseMove, background + QPoint(80, 80), Qt::NoButton);  // released: stays
    QCOMPARE(f.main->pos(), start + QPoint(30, 15));
}

void TestMainWindow::secondStepRunsOnce() {
    AppFixture f;
    f.main->show();
    QTRY_COMPARE_WITH_TIMEOUT(f.main->SecondStepRuns(), 1, 3000);
    // The second step leaves the application timer running; the lock test waits for the step
    // before it relies on this.
    QVERIFY(f.main->TmrApp()->isActive());
    f.main->HideToTray();
    f.main->ShowMainWindow();
    f.main->HideToTray();
    f.main->ShowMainWindow();
    // Long enough for a second run set off by the repeated showing to turn up. Without the wait
    // the count would be read too early to notice it.
    QTest::qWait(1300);
    QCOMPARE(f.main->SecondStepRuns(), 1);
}

void TestMainWindow::lockSwitch() {
    AppFixture f;
    // Set before the lock is used, as the answers given further down are compared with it. The
    // tests type their answers into the dialog as ordinary text.
    Account().password = K(u8"비밀");
    f.main->show();
    // The later checks expect the application timer to be running, and it is up once the second
    // step is done.
    QTRY_COMPARE_WITH_TIMEOUT(f.main->SecondStepRuns(), 1, 3000);
    auto* lock = f.Find<QCheckBox>("ChkLock");
    // The cover spans the screen less the desktop's panels.
    const QRect screen = f.main->screen()->availableGeometry();

    // Ticking never asks.
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(lock->isChecked());
    QVERIFY(!qobject_cast<TFrmUnlock*>(QApplication::activeModalWidget()));
    QCOMPARE(f.main->geometry(), screen);
    // isHidden() asks about the widget's own state, not whether its parents can be seen. The lists
    // therefore hold whatever the state of the panels around the widgets.
    for (const char* hidden : {"BtnHistory", "BtnDiary", "BtnSimple", "BtnBank", "BtnAddress",
                               "ChkSchedule", "ChkPUSH", "BtnCalcPrice", "LblHope", "EdHope"})
        QVERIFY2(f.Find<QWidget>(hidden)->isHidden(), hidden);
    for (const char* shown : {"ChkNext", "CbSongs", "PnlCover", "ChkLock", "BtnOk", "BtnSong"})
        QVERIFY2(!f.Find<QWidget>(shown)->isHidden(), shown);
    // No playlist arrives from a service host that does not answer: nothing to choose.
    QVERIFY(!f.Find<QWidget>("CbSongs")->isEnabled());
    // Locked, the button is placed from the right edge of the screen: on a width of 800 it would
    // stand at 706. Unlocked, it goes by LblHope again, which the last check of this test
    // confirms.
    QCOMPARE(f.Find<QWidget>("BtnSong")->x(), screen.width() - 94);
    // The tray menu stays within reach while the window is covered, so its entries for opening the
    // window and the history have to be switched off with the lock.
    QVERIFY(!f.main->findChild<QAction*>("MenuOpen")->isEnabled());
    QVERIFY(!f.main->findChild<QAction*>("MenuHistory")->isEnabled());
    QVERIFY(f.main->TmrApp()->isActive());

    // Escape still hides into the tray; showing again keeps the lock.
    QTest::keyClick(lock, Qt::Key_Escape);
    QVERIFY(!f.main->isVisible());
    f.main->ShowMainWindow();
    QVERIFY(lock->isChecked());
    QCOMPARE(f.main->geometry(), screen);

    // Clearing asks: cancelled, then a wrong password, keep the lock.
    auto cancelled = f.AnswerUnlock(QString());
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(cancelled->Seen());
    QVERIFY(lock->isChecked());
    // Cancelling is no wrong password and brings no warning, so the single warning expected below
    // belongs to the wrong answer.
    QVERIFY(f.Warnings().isEmpty());
    auto wrong = f.AnswerUnlock(U(u8"틀림"));
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(wrong->Seen());
    QVERIFY(lock->isChecked());
    QCOMPARE(f.Warnings(), QStringList{U(u8"비밀번호가 틀렸습니다.")});
    QCOMPARE(f.main->geometry(), screen);
    QVERIFY(!f.clockRanDuringPrompt);  // the clock tick waits for the dialog
    QVERIFY(f.main->TmrApp()->isActive());

    // The right one unlocks and brings back the 920 x 238 window, centred.
    auto right = f.AnswerUnlock(U(u8"비밀"));
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(right->Seen());
    QVERIFY(!lock->isChecked());
    QCOMPARE(f.main->size(), QSize(920, 238));
    const QRect area = f.main->screen()->availableGeometry();
    // The window is centred in the area left by the panels, whose left and top need not be 0. In
    // an area of 1000 x 700 starting at (0, 0) it would stand at (40, 231).
    QCOMPARE(f.main->pos(), QPoint(area.left() + (area.width() - 920) / 2,
                                   area.top() + (area.height() - 238) / 2));
    QVERIFY(f.Find<QWidget>("PnlCover")->isHidden());
    QVERIFY(!f.Find<QWidget>("EdHope")->isHidden());
    QVERIFY(f.main->findChild<QAction*>("MenuOpen")->isEnabled());
    QCOMPARE(f.Find<QWidget>("BtnSong")->mapTo(f.main.get(), QPoint()).x(),
             f.Find<QWidget>("LblHope")->mapTo(f.main.get(), QPoint()).x() - 89);
}

void TestMainWindow::realUnlockDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<int>("warnings");
    QTest::newRow("right, Enter") << QStringLiteral("s3cret") << int(Qt::Key_Return) << true << 0;
    // One letter short of the password, so a match on the beginning alone would be caught. The
    // next row types it in full, but Escape still has to count as cancelling, without a warning.
    QTest::newRow("wrong, Enter") << QStringLiteral("s3cre") << int(Qt::Key_Return) << false << 1;
    QTest::newRow("right, Escape") << QStringLiteral("s3cret") << int(Qt::Key_Escape) << false << 0;
}

// Uses the program's own dialog with real key presses, where the lock test works with prepared
// answers. Typed text and closing key come from the row; the lock state and the number of warnings
// are the outcome.
void TestMainWindow::realUnlockDialog() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, unlocked);
    QFETCH(int, warnings);
    AppFixture f;
    Account().password = "s3cret";
    f.main->show();
    auto* lock = f.Find<QCheckBox>("ChkLock");
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(lock->isChecked());

    // Stays false if the dialog never opens, so the check after the click covers both its
    // appearance and its looks.
    bool sawDialog = false;
    auto watch = AnswerModal<TFrmUnlock>([&](TFrmUnlock* dialog) {
        sawDialog = dialog->size() == QSize(326, 167) &&
                    dialog->Style().caption == U(u8"잠금 해제") &&
                    dialog->EdPasswd()->echoMode() == QLineEdit::Password;
        QTest::keyClicks(dialog->EdPasswd(), typed);
        QTest::keyClick(dialog->EdPasswd(), Qt::Key(key));
    });
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(sawDialog);
    QCOMPARE(!lock->isChecked(), unlocked);
    QCOMPARE(f.Warnings().size(), warnings);
    // Whatever key ended it, no dialog may be left open over the window.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestMainWindow::calculatorWorkedExample() {
    AppFixture f;
    // Traced with the default rates: 12000 x 37 = 444000, plus 0.015 % = 66.6, rounded to 67,
    // makes 444067. 13550 x 37 = 501350, less the fee of 75 and the 0.3 % tax of 1504, makes
    // 499771. The gain is 499771 - 444067 = 55704, which is 12.54 % of 444067.
    SetTexts(f, {{"EdPayed", "12000"}, {"EdCount", "37"}, {"EdHope", "13550"}});
    QTest::keyClick(f.Find<QLineEdit>("EdHope"), Qt::Key_Return);
    QVERIFY(f.Warnings().isEmpty());
    StatusPanels* bar = f.Find<StatusPanels>("StatusBar");
    QCOMPARE(bar->PanelText(0), U(u8"실매입금액: 444,067원 = 444,000원 + 수수료:67원"));
    QCOMPARE(bar->PanelText(1),
             U(u8"실매도금액: 499,771원 = 501,350원 - 수수료:75원 - 세금:1,504원"));
    QCOMPARE(bar->PanelText(2), U(u8"실수익금액: 55,704원"));
    QCOMPARE(f.Find<QLineEdit>("EdReal")->text(), U(u8"55,704원"));
    QCOMPARE(f.Find<QLineEdit>("EdRate")->text(), QStringLiteral("12.54"));
    QCOMPARE(f.main->State().calcHistory.size(), size_t(1));

    // The same calculation again shows it again but stores one line.
    QTest::mouseClick(f.Find<QToolButton>("BtnCalcPrice"), Qt::LeftButton);
    QCOMPARE(f.main->State().calcHistory.size(), size_t(1));
    QCOMPARE(f.Lines("mervok.dat").size(), 1);

    // From the yield back to the hope price (Enter in EdRate).
    f.Find<QLineEdit>("EdHope")->clear();
    // Works from the 12.54 left in the field, not from the unrounded yield. 444067 x 1.1254 is
    // about 499753; divided by 0.99685 for fee and tax, then by 37, it gives about 13549.5, so the
    // price comes back as 13,550. The run counts as a new calculation and adds a second line.
    QTest::keyClick(f.Find<QLineEdit>("EdRate"), Qt::Key_Return);
    QCOMPARE(f.Find<QLineEdit>("EdHope")->text(), QStringLiteral("13,550"));
    QCOMPARE(f.main->State().calcHistory.size(), size_t(2));
    QCOMPARE(f.Lines("mervok.dat").size(), 2);

    // Fixed fees come from the two won fields, each to its own side.
    SetTexts(f, {{"EdBase", "1500"}, {"EdBaseFee", "1500"}, {"EdHope", "13550"}});
    f.Find<QToolButton>("BtnCalcPrice")->click();
    QCOMPARE(bar->PanelText(0), U(u8"실매입금액: 445,567원 = 444,000원 + 수수료:(67원+1,500원)"));
    QCOMPARE(bar->PanelText(1),
             U(u8"실매도금액: 498,271원 = 501,350원 - 수수료:(75원+1,500원) - 세금: 1,504원"));
    QCOMPARE(f.Find<QLineEdit>("EdRate")->text(), QStringLiteral("11.83"));
}

void TestMainWindow::calculatorChecks_data() {
    QTest::addColumn<QString>("payed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("hope");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("fromRate");
    QTest::addColumn<QString>("message");  // empty: the division problem's own message
    QTest::addColumn<QString>("focused");
    // A thousands separator makes the text no valid number here, so the field counts as not filled
    // in. The message is the one for an empty buy price.
    QTest::newRow("separator in buy price")
        << "12,000"
        << "37"
        << "13550"
        << "" << false << U(u8"매수단가를 입력해주세요.") << "EdPayed";
    QTest::newRow("no buy price, from yield")
        << ""
        << "37"
        << ""
        << "5" << true << U(u8"매수단가를 입력해주세요.") << "EdPayed";
    QTest::newRow("no hope price") << "12000"
                                   << "37"
                                   << ""
                                   << "" << false << U(u8"희망가를 입력해주세요.") << "EdHope";
    // A yield of 0 is treated like a missing one.
    QTest::newRow("no yield") << "12000"
                              << "37"
                              << ""
                              << "0" << true << U(u8"수익률을 입력해주세요.") << "EdRate";
    // With a count of 0 the amount paid is 0 as well, and a yield in percent of it has no value.
    QTest::newRow("count 0, yield") << "12000"
                                    << "0"
                                    << "13550"
                                    << "" << false << ""
                                    << "";
    // The other direction: an empty count works like 0, and no price per share can be worked out
    // from it.
    QTest::newRow("count 0, hope price") << "12000"
                                         << ""
                                         << ""
                                         << "5" << true << ""
                                         << "";
}

void TestMainWindow::calculatorChecks() {
    QFETCH(QString, payed);
    QFETCH(QString, count);
    QFETCH(QString, hope);
    QFETCH(QString, rate);
    QFETCH(bool, fromRate);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    AppFixture f;
    f.main->show();
    f.main->activateWindow();
    // hasFocus() is true only in the active window, so without this wait the focus checks below
    // would fail whatever the program does.
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    f.Find<QLineEdit>("EdPayed")->setText(payed);
    f.Find<QLineEdit>("EdCount")->setText(count);
    f.Find<QLineEdit>("EdHope")->setText(hope);
    f.Find<QLineEdit>("EdRate")->setText(rate);
    // Puts the focus somewhere no row expects it; when the named field has it afterwards, the
    // refusal moved it there.
    f.Find<QLineEdit>("EdReal")->setFocus();
    if (fromRate)
        f.Find<QToolButton>("BtnCalcRate")->click();
    else
        f.Find<QToolButton>("BtnCalcPrice")->click();
    QCOMPARE(f.Warnings().size(), 1);
    if (message.isEmpty()) {
        // A division without a value says so in its own words.
        QVERIFY(!f.Warnings()[0].isEmpty());
        for (const char8_t* other :
             {u8"매수단가를 입력해주세요.", u8"희망가를 입력해주세요.", u8"수익률을 입력해주세요."})
            QVERIFY(f.Warnings()[0] != U(other));
    } else {
        QCOMPARE(f.Warnings()[0], message);
        auto* edit = f.Find<QLineEdit>(focused.toLatin1().constData());
        QVERIFY(edit->hasFocus());
        // The whole content is selected, ready to be typed over. For an empty field both sides are
        // empty.
        QCOMPARE(edit->selectedText(), edit->text());
    }
    QVERIFY(f.main->State().calcHistory.empty());
    QVERIFY(!QFile::exists(f.Path("mervok.dat")));
    // A refused calculation leaves no result on show, besides storing nothing in memory or in the
    // file.
    QCOMPARE(f.Find<QLineEdit>("EdReal")->text(), QString());
}

void TestMainWindow::calculatorRefusesOutOfRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromRate");
    QTest::newRow("sell fee 150 %") << "EdFee"
                                    << "150" << false;
    QTest::newRow("tax below 0") << "EdTax"
                                 << "-1" << true;
    // Past 2147483647, the largest signed 32-bit number. It has to be refused, not cut down to
    // some other count.
    QTest::newRow("count past 32 bits") << "EdCount"
                                        << "3000000000" << false;
    QTest::newRow("hope price past 32 bits") << "EdHope"
                                             << "99999999999" << false;
}

void TestMainWindow::calculatorRefusesOutOfRange() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, fromRate);
    AppFixture f;
    f.main->show();
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    // All the fields start with acceptable values and then one is spoilt, so a refusal can only be
    // due to that one. The order matters: set first, the bad text would be overwritten.
    SetTexts(f, {{"EdPayed", "12000"}, {"EdCount", "37"}, {"EdHope", "13550"}, {"EdRate", "5"}});
    f.Find<QLineEdit>(field.toLatin1().constData())->setText(text);
    f.Find<QToolButton>(fromRate ? "BtnCalcRate" : "BtnCalcPrice")->click();
    // The message names the field, which gets the focus; nothing is stored.
    QCOMPARE(f.Warnings().size(), 1);
    auto* edit = f.Find<QLineEdit>(field.toLatin1().constData());
    QVERIFY(edit->hasFocus());
    QVERIFY(f.main->State().calcHistory.empty());
    QVERIFY(!QFile::exists(f.Path("mervok.dat")));
}

void TestMainWindow::failedSavesAreReported() {
    // mervok.dat cannot be written (a folder stands in its place, so root is refused too).
    AppFixture f;
    // Made after the window exists, so only the saving meets the folder. The calculation itself is
    // valid, which leaves the failed write as the one thing to warn about.
    QVERIFY(QDir(f.Path("")).mkdir(QStringLiteral("mervok.dat")));
    SetTexts(f, {{"EdPayed", "12000"}, {"EdCount", "37"}, {"EdHope", "13550"}});
    f.Find<QToolButton>("BtnCalcPrice")->click();
    QCOMPARE(f.Warnings(), QStringList{U(u8"계산기록을 저장하지 못했습니다.")});
    // The same for the settings at exit.
    QVERIFY(QFile::remove(f.Path("mervok.ini")) || !QFile::exists(f.Path("mervok.ini")));
    QVERIFY(QDir(f.Path("")).mkdir(QStringLiteral("mervok.ini")));
    f.main->ExitProgram();
    QCOMPARE(f.Warnings().size(), 2);
    QCOMPARE(f.Warnings()[1], U(u8"설정을 저장하지 못했습니다."));
    // A failed save is reported but does not hold up the exit: the program still quits, once.
    QCOMPARE(f.quits, 1);
}

void TestMainWindow::focusColours() {
    AppFixture f;
    f.main->show();
    f.main->activateWindow();
    // Focus changes reach the fields only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    auto* payed = f.Find<QLineEdit>("EdPayed");
    auto* tax = f.Find<QLineEdit>("EdTax");
    payed->setFocus();
    QCOMPARE(payed->palette().color(QPalette::Base), BgrColor(kFocusColour));
    QCOMPARE(tax->palette().color(QPalette::Base), QColor(Qt::white));
    // Moving the focus has to do two things: colour the new field and give the old one its white
    // back. Both are read again after the move.
    tax->setFocus();
    QCOMPARE(payed->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(tax->palette().color(QPalette::Base), BgrColor(kFocusColour));
}

void TestMainWindow::phoneSwitchAsksForId() {
    AppFixture f;
    auto* push = f.Find<QCheckBox>("ChkPUSH");
    QTest::mouseClick(push, Qt::LeftButton);
    // The switch starts ticked, so the first click turns it off and the second turns it on. Only
    // turning it on without an ID brings the notice.
    QVERIFY(!Account().pushOn);
    QTest::mouseClick(push, Qt::LeftButton);
    QVERIFY(Account().pushOn);
    QCOMPARE(f.Notices(), QStringList{U(u8"메시지 발송할 아이디를 설정해주세요.")});
    Account().serviceId = "someone";
    QTest::mouseClick(push, Qt::LeftButton);
    QTest::mouseClick(push, Qt::LeftButton);
    // With an ID set, two more clicks go off and on again; the count stays at the one notice from
    // before.
    QCOMPARE(f.Notices().size(), 1);
}

void TestMainWindow::trayClickStopsBusy() {
    AppFixture f;
    f.main->SetBusy(true, QString(), false);
    QVERIFY(f.main->Busy()->IsBusy());
    // The tray icon's signal is emitted by hand, as no real tray can be clicked here. Only the
    // reason passed along tells a menu request from a plain click, and only the click may end the
    // busy state.
    emit f.main->Tray()->activated(QSystemTrayIcon::Context);  // the menu: busy goes on
    QVERIFY(f.main->Busy()->IsBusy());
    emit f.main->Tray()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!f.main->Busy()->IsBusy());
}

void TestMainWindow::childClosedDestroysPopupLater_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("page");
    // No page is expected for tag 0; the other two tags each lead to their own page.
    QTest::newRow("tag 0") << 0 << QString();
    QTest::newRow("tag 1") << 1 << QStringLiteral("http://disclosure.test/dsac001/mainY.do");
    QTest::newRow("tag 2") << 2 << QStringLiteral("http://disclosure.test/dsac001/mainK.do");
}

void TestMainWindow::childClosedDestroysPopupLater() {
    QFETCH(int, tag);
    QFETCH(QString, page);
    AppFixture f;
    f.main->ShowAlert(U(u8"알림 시험"), false, false, {}, QString(), tag);
    // QPointer turns null by itself when the popup is destroyed, so it can be asked about safely
    // at any later moment.
    QPointer<TFrmHi> popup = f.main->Alerts()->SlotWindow(0);
    QVERIFY(popup);
    // Confirmed, the popup reports its tag; closed by its close button, tag 0.
    if (tag == 0)
        QTest::mouseClick(popup->CloseButton(), Qt::LeftButton);
    else
        QTest::mouseClick(popup->findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    if (page.isEmpty()) {
        QVERIFY(f.Browsers().empty());
    } else {
        QCOMPARE(f.Browsers().size(), size_t(1));
        QCOMPARE(f.Browsers()[0].first, page);
        QVERIFY(f.Browsers()[0].second);  // a plain window
    }
    QVERIFY(popup);  // not at once: 100 ms later
    // Well under the 100 ms, to catch a deletion that comes too soon. The upper limit below is
    // generous, as a timer may fire late on a busy machine.
    QTest::qWait(30);
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 2000);
    QVERIFY(f.main->Alerts()->SlotWindow(0) == nullptr);
    // True in a fresh window, and cleared once an alert has been shown and closed.
    QVERIFY(!f.main->State().firstAlertPending);
}

void TestMainWindow::companionPrograms() {
    QTemporaryDir data;
    // Desktop entries are looked up under these folders. Both are set before the fixture is built,
    // and the second names a folder that does not exist, so programs installed on the machine
    // cannot influence the result.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", (data.path() + "/none").toUtf8());
    QDir(data.path()).mkpath("applications");
    const QString marker = data.path() + "/bank started";
    {
        QFile entry(data.path() + "/applications/tolvan-household.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // The path contains a space and stands in quotes, so it has to arrive as one argument
        // without them. %U stands for addresses to open; there are none, so it must vanish from
        // the arguments.
        entry.write("[Desktop Entry]\nType=Application\nName=Bank\nExec=/usr/bin/touch \"" +
                    marker.toUtf8() + "\" %U\n");
    }
    // The names are separated by "|" and looked up in turn: tolvan-bank has no entry here, so
    // tolvan-household is the one found. The name given for the address book matches nothing,
    // which leads to the download page.
    AppFixture f(Files{{"install.ini",
                        "[Install]\r\nserviceHost=http://127.0.0.1:9\r\n"
                        "bankDesktopEntries=tolvan-bank|tolvan-household\r\n"
                        "addressDesktopEntries=tolvan-address-missing\r\n"
                        "addressDownloadPage=http://dl.test/address.html\r\n"}});
    // Installed: the entry's command starts, with its arguments, no shell of ours.
    QTest::mouseClick(f.Find<QToolButton>("BtnBank"), Qt::LeftButton);
    QCOMPARE(f.desktop.Requests().size(), size_t(1));
    QCOMPARE(f.desktop.Requests()[0].kind, DesktopRecorder::Request::Program);
    QCOMPARE(f.desktop.Requests()[0].target, QStringLiteral("/usr/bin/touch"));
    QCOMPARE(f.desktop.Requests()[0].arguments, QStringList{marker});
    QVERIFY(f.Notices().isEmpty());
    // Not installed: the recommendation, then the download page.
    QTest::mouseClick(f.Find<QToolButton>("BtnAddress"), Qt::LeftButton);
    // Clicking the bank button brought no notice, so this one belongs to the address book. Its
    // text is compared with the one in the install settings, not with a copy kept here.
    QCOMPARE(f.Notices().size(), 1);
    QCOMPARE(f.Notices()[0], QString::fromStdString(ToUtf8(Install().address.notice)));
    QCOMPARE(f.Browsers().size(), size_t(1));
    QCOMPARE(f.Browsers()[0].first, QStringLiteral("http://dl.test/address.html"));
    // The environment belongs to the whole process and would otherwise point later code at a
    // folder that is deleted with this test.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

// Creates a full QApplication, which widgets need; the tests that call exec() run this
// application's loop.
QTEST_MAIN(TestMainWindow)
#include "main_window_test.moc"
