// The stock diary wired into the real main window: opening it, a poll pass filling its
// grid, the refresh following ChkQuery, confirming, the simple view's detail, the exit.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/diary_controller.h"
#include "app/polling.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "diary/trade_store.h"
#include "diary/ui/calendar_panel.h"
#include "diary/ui/diary_field.h"
#include "diary/ui/trade_panel.h"
#include "gui/grid.h"
#include "quotes/ui/countthread.h"
#include "quotes/ui/simpleview.h"
#include "sandbox_server.h"

#include "app_fixture.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

double Saturday() {
    return EncodeDate(2024, 1, 6) + EncodeTime(10, 0, 0);
}

Files InstallFor(SandboxServer& sandbox) {
    sandbox.Set("/program/whattime.php", 500, "");
    return Files{{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() +
                                     "\r\nquoteHost=" + sandbox.BaseUrl() +
                                     "\r\ndisclosureHost=http://127.0.0.1:9" +
                                     "\r\nhomePage=http://home.test/\r\n"}};
}

bool RunPass(AppFixture& f) {
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    f.main->Polling()->StartPollPass();
    return ended.wait(20000);
}

QString Cell(TFrmDiary* diary, int row, int col) {
    auto* grid = qobject_cast<QAbstractItemView*>(diary->Bank()->Grid());
    return grid->model()->index(row, col).data().toString();
}

QString StatusPanel(TFrmDiary* diary, int i) {
    auto* bar = diary->findChild<StatusPanels*>();
    return bar ? bar->PanelText(i) : QString();
}

}  // namespace

class TestDiaryWiring : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TCountThread::SetStepPauseMs(20);
        PollingController::SetFallbackDelayMs(200000);
        clock_.Set(Saturday());
        SetAppClock(&clock_);
    }
    void cleanup() { SetAppClock(nullptr); }

    void emptyBookOpensTheDiaryAtTheSecondStep();
    void pollPassFillsTheGridOfAHiddenDiary();
    void detailOfTheSimpleViewOpensTheDiary();
    void exitAsksAboutAChangedBook();
    void leftCellAndTypedDiaryOutliveHidingAndRedraws();
    void stopSignalWithTheManagerOpen();

private:
    SettableClock clock_{0};
};

void TestDiaryWiring::emptyBookOpensTheDiaryAtTheSecondStep() {
    AppFixture f;
    Account().pushOn = false;
    f.main->show();
    QTRY_COMPARE_WITH_TIMEOUT(f.main->SecondStepRuns(), 1, 3000);
    QVERIFY(f.Notices().contains(U(u8"실시간 조회할 종목을 등록해주세요.")));
    QPointer<TFrmDiary> diary = f.main->Diary()->Window();
    QVERIFY(diary && diary->isVisible());
    QCOMPARE(diary->size(), QSize(1248, 683));
    QCOMPARE(diary->windowTitle(), U(u8"주식일기"));

    // It goes to the tray with the main window and comes back with it; it is made once.
    f.main->HideToTray();
    QVERIFY(!diary->isVisible());
    f.main->TrayMenu()->findChild<QAction*>("MenuOpen")->trigger();
    QVERIFY(diary->isVisible());
    diary->hide();
    f.main->State().simpleViewMode = true;
    f.Find<QToolButton>("BtnDiary")->click();
    QVERIFY(!f.main->State().simpleViewMode);
    QCOMPARE(f.main->Diary()->Window(), diary.data());
    QVERIFY(diary->isVisible());
    // Locking puts it out of sight with the other stock tools.
    f.Find<QCheckBox>("ChkLock")->click();
    QVERIFY(!diary->isVisible());
    Account().password = "";
    auto unlock = f.AnswerUnlock(QString(""));
    f.Find<QCheckBox>("ChkLock")->click();
    QTRY_VERIFY(!f.Find<QCheckBox>("ChkLock")->isChecked());
    diary->ShowDiary();
    // Closed without changes: no question, only hidden.
    f.boxes.Clear();
    diary->CloseButton()->click();
    QVERIFY(!diary->isVisible());
    QVERIFY(f.boxes.Shown().isEmpty());
    QVERIFY(diary);
}

void TestDiaryWiring::pollPassFillsTheGridOfAHiddenDiary() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.SetQuote("005930", 70000, 69000);
    sandbox.SetQuote("000660", 120000, 121000);
    TradeStore& store = f.main->State().tradeStore;
    AddTradeRow(store, "005930", K(u8"삼성전자"))->buyPrice = 50000;
    store.tradeView.back()->quantity = 10;
    AddTradeRow(store, "000660", K(u8"SK하이닉스"));
    QVERIFY(!f.main->Diary()->Window());

    QVERIFY(RunPass(f));
    TFrmDiary* diary = f.main->Diary()->Window();
    QVERIFY(diary);
    QVERIFY(!diary->isVisible());
    QCOMPARE(Cell(diary, 0, 1), U(u8"삼성전자"));
    QCOMPARE(Cell(diary, 0, 2), U(u8"70,000원"));
    QCOMPARE(Cell(diary, 0, 10), U(u8"700,000원"));
    QCOMPARE(Cell(diary, 1, 2), U(u8"120,000원"));
    QCOMPARE(StatusPanel(diary, 0), U(u8"전체 2개 종목 (오전 10:00)"));
    QCOMPARE(StatusPanel(diary, 1), U(u8"총매수비용: 500,000원"));
    QVERIFY(diary->Bank()->isEnabled());

    // The panel is disabled while a pass runs.
    QSignalSpy ended(f.main->Polling(), &PollingController::passEnded);
    f.main->Polling()->StartPollPass();
    QVERIFY(!diary->Bank()->isEnabled());
    QVERIFY(ended.wait(20000));
    QVERIFY(diary->Bank()->isEnabled());

    // ChkQuery cleared: the refresh goes off; "실시간 현재가 ▶" asks a pass.
    auto* chkQuery = diary->findChild<QCheckBox*>("ChkQuery");
    QVERIFY(chkQuery && chkQuery->isChecked());
    chkQuery->click();
    QVERIFY(!f.main->Polling()->TmrNotify()->isActive());
    diary->findChild<QAbstractButton*>("BtnRead")->click();
    QVERIFY(f.main->Polling()->PassRunning());
    QVERIFY(ended.wait(20000));
}

void TestDiaryWiring::detailOfTheSimpleViewOpensTheDiary() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.SetQuote("005930", 70000, 69000);
    AddTradeRow(f.main->State().tradeStore, "005930", K(u8"삼성전자"));
    QVERIFY(RunPass(f));
    TFrmView* view = f.main->Polling()->SimpleView();
    QVERIFY(view);
    auto* detail = view->findChild<QPushButton*>("BtnDetail");
    QVERIFY(detail->isEnabled());
    // The link menu's entries work now.
    for (QAction* a : view->findChild<QMenu*>("LinkMenu")->actions()) QVERIFY(a->isEnabled());
    detail->click();
    QTRY_VERIFY(f.main->Diary()->Window() && f.main->Diary()->Window()->isVisible());
    QTRY_VERIFY(!f.main->Polling()->SimpleView());
}

void TestDiaryWiring::exitAsksAboutAChangedBook() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.SetQuote("005930", 70000, 69000);
    AddTradeRow(f.main->State().tradeStore, "005930", K(u8"삼성전자"));
    QVERIFY(RunPass(f));
    TFrmDiary* diary = f.main->Diary()->Window();
    diary->ShowDiary();
    // A typed target makes the book changed.
    diary->Bank()->CellEdited(0, 3, U(u8"75000"));
    QVERIFY(diary->Bank()->UnsavedChanges());

    // Cancel keeps the program; Yes saves and exits.
    f.boxes.Answer(BoxAnswer::Cancel);
    f.Find<QToolButton>("BtnOk")->click();
    QCOMPARE(f.quits, 0);
    QCOMPARE(f.boxes.Texts().last(), U(u8"바뀐 내용을 저장하시겠습니까?"));
    QVERIFY(!QFile::exists(f.Path("trade.dat")));
    f.boxes.Answer(BoxAnswer::Yes);
    f.Find<QToolButton>("BtnOk")->click();
    QCOMPARE(f.quits, 1);
    TradeStore loaded;
    QVERIFY(LoadTradeStore(loaded));
    QCOMPARE(loaded.tradeBook.size(), std::size_t(1));
    QCOMPARE(loaded.tradeBook[0]->hopePrice1, 75000);
}

void TestDiaryWiring::leftCellAndTypedDiaryOutliveHidingAndRedraws() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox));
    Account().pushOn = false;
    sandbox.SetQuote("005930", 70000, 69000);
    AddTradeRow(f.main->State().tradeStore, "005930", K(u8"삼성전자"));
    QVERIFY(RunPass(f));
    TFrmDiary* diary = f.main->Diary()->Window();
    diary->ShowDiary();

    // A cell left selected holds the refresh back only while the window is open.
    diary->Bank()->CurrentCellChanged(0, 3);
    QVERIFY(f.main->Diary()->TradeBookBusy());
    f.main->HideToTray();
    QVERIFY(!f.main->Diary()->TradeBookBusy());

    // The diary text being typed stays through a redraw of the same day (the holidays
    // coming in, a trade date edited) and through hiding; another day loads its own.
    auto* text = qobject_cast<QPlainTextEdit*>(diary->Field()->DiaryText());
    QVERIFY(text);
    diary->ShowDiary();
    text->setFocus();
    text->textCursor().insertText(U(u8"오늘 매수"));
    f.main->Diary()->HolidaysArrived();
    QCOMPARE(text->toPlainText(), U(u8"오늘 매수"));
    diary->CloseButton()->click();
    diary->ShowDiary();
    QCOMPARE(text->toPlainText(), U(u8"오늘 매수"));
    diary->Calendar()->ShowDate(diary->Calendar()->ShownDate() - 1, false);
    QCOMPARE(text->toPlainText(), QString());
}

void TestDiaryWiring::stopSignalWithTheManagerOpen() {
    AppFixture f;
    Account().pushOn = false;
    f.main->Diary()->Show();
    TFrmDiary* diary = f.main->Diary()->Window();
    // The manager's own loop runs when the signal comes: it is ended, the exit runs, and
    // the window goes only when the loops have returned.
    bool managerShown = false;
    QTimer::singleShot(300, [&] {
        managerShown = QApplication::activeModalWidget() != nullptr;
        f.main->ExitOnSignal();
    });
    emit diary->Field()->searchRequested(QString());
    QVERIFY(managerShown);
    QCOMPARE(f.quits, 1);
    QVERIFY(!diary->isVisible());
    QVERIFY(QFile::exists(f.Path("diary/header.dat")));
}

QTEST_MAIN(TestDiaryWiring)
#include "diary_test.moc"
