// The disclosure monitor wired into the main window: the first showing starts it, the
// pollers read the stand-in's lists, and watched companies are announced once per run.
#include <QSignalSpy>
#include <QtTest>

#include "app/diary_controller.h"
#include "app/disclosure_controller.h"
#include "app_fixture.h"
#include "diary/trade_store.h"
#include "directory/ui/notifyobj.h"
#include "gui/hi.h"
#include "sandbox_server.h"

using namespace tolvan;
using namespace tolvan::test;

namespace {

Files InstallFor(SandboxServer& sandbox, const std::string& disclosureHost) {
    sandbox.Set("/program/whattime.php", 500, "");
    return Files{{"install.ini", "[Install]\r\nserviceHost=" + sandbox.BaseUrl() +
                                     "\r\nquoteHost=" + sandbox.BaseUrl() + "\r\ndisclosureHost=" +
                                     disclosureHost + "\r\nhomePage=http://home.test/\r\n"}};
}

// A row is "time|company|title|date", one per line, and perPage splits them into pages: four rows
// at 2 per page make two. False unless the server answers 200.
bool SetRows(SandboxServer& sandbox, const char* list, int perPage, const char8_t* rows) {
    const std::string body(reinterpret_cast<const char*>(rows));
    return SandboxServer::Post(sandbox.Url(std::string("/_control/disclosures?list=") + list +
                                           "&per_page=" + std::to_string(perPage)),
                               body, "text/plain")
               .status == 200;
}

// Both pollers' next ends.
bool RunPoll(AppFixture& f, const std::function<void()>& start) {
    // The spies are attached before start runs, so an end signalled at once still counts. Both
    // pollers must end within 60 s, otherwise the result is false.
    QSignalSpy y(f.main->Disclosures()->Poller(0), &TNotifyObj::pollEnded);
    QSignalSpy k(f.main->Disclosures()->Poller(1), &TNotifyObj::pollEnded);
    start();
    return QTest::qWaitFor([&] { return !y.isEmpty() && !k.isEmpty(); }, 60000);
}

// Tag 1 marks a popup from list Y, tag 2 one from list K. Slots may be empty; null means that no
// popup carries the tag.
TFrmHi* PopupOfTag(AppFixture& f, int tag) {
    for (int i = 0; i < AlertCenter::kSlots; ++i)
        if (TFrmHi* p = f.main->Alerts()->SlotWindow(i); p && p->Tag() == tag) return p;
    return nullptr;
}

void Shorten(AppFixture& f) {
    for (int i = 0; i < 2; ++i) f.main->Disclosures()->Poller(i)->SetReadDelay(200);
}

}  // namespace

class TestDisclosureWiring : public QObject {
    Q_OBJECT
private slots:
    void watchedFilingsAreAnnouncedOncePerRun();
    void emptyWatchListNeverReadsTheSite();
    void addedRowsPollAtOnce();
};

void TestDisclosureWiring::watchedFilingsAreAnnouncedOncePerRun() {
    SandboxServer sandbox;
    // At 2 rows per page the 15:00 report lands on page 2. 카카오게임즈 begins with the watched name 카카오
    // but is another company, so names must match whole.
    QVERIFY(SetRows(sandbox, "Y", 2,
                    u8"16:00|삼성전자|첫 보고서|today\n"
                    u8"15:50|카카오게임즈|다른 회사|today\n"
                    u8"15:00|삼성전자|둘째 보고서|today\n"
                    u8"14:00|<b>굵게</b>|markup|today\n"));
    QVERIFY(SetRows(sandbox, "K", 5, u8"12:00|카카오|코스닥 보고서|2026.01.05\n"));
    AppFixture f(InstallFor(sandbox, sandbox.BaseUrl()));
    TradeStore& store = f.main->State().tradeStore;
    // The companies are added before the window is shown, since the first showing starts no poll
    // for an empty list. The served rows hold no stock code, so the match rests on the name.
    AddTradeRow(store, "005930", K(u8"삼성전자"));
    AddTradeRow(store, "035720", K(u8"카카오"));
    AddTradeRow(store, "999999", K(u8"<b>굵게</b>"));
    Shorten(f);

    QVERIFY(RunPoll(f, [&] { f.main->show(); }));
    QVERIFY(f.main->Disclosures()->TmrAnnounce()->isActive());
    // 600000 ms is ten minutes, so the test calls the timer's slot itself further down instead of
    // waiting.
    QCOMPARE(f.main->Disclosures()->TmrAnnounce()->interval(), 600000);
    QCOMPARE(int(sandbox.Requests("/dsac001/mainY.do").size()), 2);  // two pages

    QCOMPARE(f.main->Alerts()->AlertCount(), 3);
    TFrmHi* y = PopupOfTag(f, 1);
    TFrmHi* k = PopupOfTag(f, 2);
    QVERIFY(y && k);
    QCOMPARE(k->LineTexts(), (QStringList{U(u8"최근 공시 알림 - 카카오"),
                                          U(u8"카카오 '코스닥 보고서' 12:00 2026.01.05")}));
    QVERIFY(k->AutoCloses());
    // Samsung from the top of list 1 only, not again from page 2; the markup
    // company is shown as typed (the popup's lines are plain text).
    bool samsungFirst = false, markup = false;
    for (int i = 0; i < AlertCenter::kSlots; ++i) {
        TFrmHi* p = f.main->Alerts()->SlotWindow(i);
        if (!p) continue;
        const QStringList lines = p->LineTexts();
        if (lines.contains(U(u8"삼성전자 '첫 보고서' 16:00"))) samsungFirst = true;
        if (lines.contains(U(u8"<b>굵게</b> 'markup' 14:00"))) markup = true;
        QVERIFY(!lines.join(QString()).contains(U(u8"둘째 보고서")));
    }
    QVERIFY(samsungFirst);
    QVERIFY(markup);
    QCOMPARE(f.main->State().alertedCompanies.size(), std::size_t(3));

    // Confirming a list-2 popup opens that list's page in a plain web window.
    k->accept();
    QTRY_VERIFY(!f.Browsers().empty());
    QCOMPARE(f.Browsers().back().first,
             QString::fromStdString(sandbox.BaseUrl() + "/dsac001/mainK.do"));
    QVERIFY(f.Browsers().back().second);

    // The next tick reads both lists again and announces nobody again.
    QVERIFY(RunPoll(f, [&] { f.main->Disclosures()->TmrAnnounceTimer(); }));
    QCOMPARE(f.main->Alerts()->AlertCount(), 3);
    // 2 + 2 = 4 page reads: the list was fetched again, so the unchanged alert count comes from
    // the once-per-run rule and not from a skipped poll.
    QCOMPARE(int(sandbox.Requests("/dsac001/mainY.do").size()), 4);
    QVERIFY(BrowserWindow::OpenWindows().isEmpty());
}

void TestDisclosureWiring::emptyWatchListNeverReadsTheSite() {
    SandboxServer sandbox;
    AppFixture f(InstallFor(sandbox, sandbox.BaseUrl()));
    f.main->show();
    QTest::qWait(1500);
    QVERIFY(!f.main->Disclosures()->TmrAnnounce()->isActive());
    QVERIFY(sandbox.Requests("/dsac001/mainY.do").empty());
    QVERIFY(sandbox.Requests("/dsac001/mainK.do").empty());
    QVERIFY(BrowserWindow::OpenWindows().isEmpty());
}

// The diary's confirm after adding a row runs the poll at once.
void TestDisclosureWiring::addedRowsPollAtOnce() {
    SandboxServer sandbox;
    QVERIFY(SetRows(sandbox, "Y", 5, u8"10:00|카카오|보고서|today\n"));
    // A list without rows still has to end its poll, since RunPoll waits for both pollers.
    QVERIFY(SetRows(sandbox, "K", 5, u8""));
    AppFixture f(InstallFor(sandbox, sandbox.BaseUrl()));
    f.main->show();
    Shorten(f);
    AddTradeRow(f.main->State().tradeStore, "035720", K(u8"카카오"));
    TFrmDiary* diary = f.main->Diary()->EnsureWindow();
    QVERIFY(RunPoll(f, [&] { emit diary->confirmed(true); }));
    QCOMPARE(f.main->Alerts()->AlertCount(), 1);
    QVERIFY(PopupOfTag(f, 1));
    QVERIFY(f.main->Disclosures()->TmrAnnounce()->isActive());
}

QTEST_MAIN(TestDisclosureWiring)

#include "disclosure_test.moc"
