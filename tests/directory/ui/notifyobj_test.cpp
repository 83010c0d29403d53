// The disclosure poller against the stand-in's script-built list pages: real page loads,
// reads after the load, paging by the page's own search(N).
#include <memory>

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include "base/datetime.h"
#include "base/text.h"
#include "directory/ui/notifyobj.h"
#include "gui/program_now.h"
#include "gui/web.h"
#include "sandbox_server.h"

using namespace tolvan;
using tolvan::test::SandboxServer;

namespace {

// Runs a real TNotifyObj against list pages served by SandboxServer and checks the lines it
// collected, how the poll ended and which requests the server saw. The tests create their spies
// before StartPoll, wait for pollEnded through WaitEnded and then read the outcome. WaitEnded
// returns at once when the spy already holds a signal, so a poll that ended earlier is not missed.
// SetRows changes a list on the server, so it has to run before the poll that reads it.
bool WaitEnded(QSignalSpy& ended, int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return !ended.isEmpty(); }, timeoutMs);
}

}  // namespace

class TestNotifyObj : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { sandbox_ = std::make_unique<SandboxServer>(); }
    void init() {
        // QVERIFY leaves init when the reset fails, and QtTest then skips the test, so no test
        // runs on another one's rows.
        QVERIFY(sandbox_->Reset());
        SetProgramNow({});
    }
    void cleanupTestCase() { sandbox_.reset(); }

    // The stand-in's default lists: 15 filings in three pages of five, today's and
    // earlier days'.
    void readsThreePagesThenAlarms() {
        TNotifyObj poller;
        poller.SetReadDelay(200);
        QSignalSpy alarms(&poller, &TNotifyObj::alarm), ended(&poller, &TNotifyObj::pollEnded);
        const QString address = QString::fromStdString(sandbox_->Url("/dsac001/mainY.do"));
        poller.StartPoll(address);
        QCOMPARE(poller.Dart(), address);
        QVERIFY(WaitEnded(ended));
        QCOMPARE(alarms.size(), 1);
        QCOMPARE(poller.LastOutcome(), TNotifyObj::Outcome::Alarm);
        // The counter starts at 1 and ends one past the last page read, so three pages leave it at
        // 4.
        QCOMPARE(poller.PageCounter(), 4);
        QVERIFY(!poller.Browser());  // closed before the alarm
        QVERIFY(BrowserWindow::OpenWindows().isEmpty());

        const auto& lines = poller.NewLines();
        QCOMPARE(int(lines.size()), 15);
        // Row 1: today's, the time alone; row 8: the day before, with its date.
        const std::string yesterday = FormatDateTime("yyyy.mm.dd", ProgramNow() - 1);
        // With five rows to a page, index 7 is the third row of page 2, so this also shows that
        // lines are kept in page order.
        const DisclosureLine first = Split(lines[0]), eighth = Split(lines[7]);
        QCOMPARE(first.time.size(), std::size_t(5));
        QVERIFY(!first.company.empty());
        // The five characters of the time and one blank are skipped: "15:00 2026.01.05" gives
        // "2026.01.05". A time without a date would make substr throw.
        QCOMPARE(eighth.time.substr(6), yesterday);
        // Page 1 loaded, then pages 2 and 3 through search(N).
        auto pages = sandbox_->Requests("/dsac001/mainY.do");
        // The size check comes first because a failed QCOMPARE returns, which keeps the indexing
        // below in range.
        QCOMPARE(int(pages.size()), 3);
        QVERIFY(pages[1].target.find("currentPage=2") != std::string::npos);
        QVERIFY(pages[2].target.find("currentPage=3") != std::string::npos);

        // The next poll starts over at page 1 with no lines.
        ended.clear();
        // The spy had to be cleared first, or WaitEnded would return on the first poll's signal.
        // The alarms spy is not cleared, so its count goes on to 2.
        poller.StartPoll(address);
        QVERIFY(poller.NewLines().empty());
        QCOMPARE(poller.PageCounter(), 1);
        QVERIFY(WaitEnded(ended));
        QCOMPARE(int(poller.NewLines().size()), 15);
        QCOMPARE(alarms.size(), 2);
    }

    // Both lists side by side, each in its own page; the set rows come back as read.
    void twoPollersSideBySide() {
        // Each row is time, company, report and day. Three rows at two to a page make two pages,
        // which is why the counter is expected at 3.
        QVERIFY(SetRows("K", 2,
                        "16:00| <b>코스닥</b> 회사 |주요사항보고서|today\n"
                        "15:00|둘째|보고서|2026.01.05\n"
                        "14:00|셋째|보고서|today\n"));
        TNotifyObj y, k;
        for (TNotifyObj* p : {&y, &k}) p->SetReadDelay(200);
        QSignalSpy yEnded(&y, &TNotifyObj::pollEnded), kEnded(&k, &TNotifyObj::pollEnded);
        y.StartPoll(QString::fromStdString(sandbox_->Url("/dsac001/mainY.do")));
        k.StartPoll(QString::fromStdString(sandbox_->Url("/dsac001/mainK.do")));
        // Counted before any wait, since a poll closes its page when it ends.
        QCOMPARE(BrowserWindow::OpenWindows().size(), 2);
        for (BrowserWindow* w : BrowserWindow::OpenWindows()) QVERIFY(!w->isVisible());
        QVERIFY(WaitEnded(yEnded));
        QVERIFY(WaitEnded(kEnded));
        QCOMPARE(int(y.NewLines().size()), 15);
        QCOMPARE(k.PageCounter(), 3);
        // "today" leaves the time alone, while another day is added after it. The blanks around
        // the company go, but the b tags stay as text.
        const std::vector<std::string> expected{
            K(u8"16:00|<b>코스닥</b> 회사|주요사항보고서"),
            K(u8"15:00 2026.01.05|둘째|보고서"),
            K(u8"14:00|셋째|보고서"),
        };
        QVERIFY(k.NewLines() == expected);
    }

    // A table of its heading row only: the poll ends without paging or alarm.
    void headingOnlyTableEndsSilently() {
        QVERIFY(SetRows("Y", 5, ""));
        TNotifyObj poller;
        poller.SetReadDelay(200);
        QSignalSpy alarms(&poller, &TNotifyObj::alarm), ended(&poller, &TNotifyObj::pollEnded);
        poller.StartPoll(QString::fromStdString(sandbox_->Url("/dsac001/mainY.do")));
        QVERIFY(WaitEnded(ended));
        QCOMPARE(poller.LastOutcome(), TNotifyObj::Outcome::NoRows);
        QCOMPARE(alarms.size(), 0);
        QVERIFY(poller.NewLines().empty());
        QCOMPARE(poller.PageCounter(), 1);
        // A single request shows that search(N) was not called for a second page.
        QCOMPARE(int(sandbox_->Requests("/dsac001/mainY.do").size()), 1);
        QVERIFY(BrowserWindow::OpenWindows().isEmpty());
    }

    // A page that cannot be loaded, and one whose table never appears: the poll ends, no
    // alarm, no page left behind.
    void brokenPagesEndThePoll() {
        {
            TNotifyObj poller;
            QSignalSpy alarms(&poller, &TNotifyObj::alarm), ended(&poller, &TNotifyObj::pollEnded);
            poller.StartPoll(
                QString::fromStdString(tolvan::test::ClosedPortUrl() + "/dsac001/mainY.do"));
            QVERIFY(WaitEnded(ended));
            QCOMPARE(poller.LastOutcome(), TNotifyObj::Outcome::LoadFailed);
            QCOMPARE(alarms.size(), 0);
        }
        QVERIFY(SetRows("K", 5, "1|a|b|today\n", "&table=never"));
        TNotifyObj poller;
        poller.SetReadDelay(200);
        // The poll can only end here by giving up on the table, and that has to happen before
        // WaitEnded's own 60000 ms run out.
        poller.SetGiveUpAfter(1500);
        QSignalSpy alarms(&poller, &TNotifyObj::alarm), ended(&poller, &TNotifyObj::pollEnded);
        poller.StartPoll(QString::fromStdString(sandbox_->Url("/dsac001/mainK.do")));
        QVERIFY(WaitEnded(ended));
        QCOMPARE(poller.LastOutcome(), TNotifyObj::Outcome::NoTable);
        QCOMPARE(alarms.size(), 0);
        QVERIFY(BrowserWindow::OpenWindows().isEmpty());
    }

    // The hidden page runs the site's scripts but opens no windows or dialogs.
    void hiddenPageOpensNothing() {
        // alert and confirm hold up a script until they are answered, and the table stands after
        // them in the page. Ending with NoRows therefore shows that the page was read past both
        // calls.
        const std::string page =
            "<html><body><p>x</p><script>window.open('/popup');alert('a');"
            "window.confirmed = confirm('b');</script><table><tr><td>h</td></tr></table>"
            "</body></html>";
        QVERIFY(sandbox_->Set("/dsac001/mainY.do", 200, page, 0, "text/html; charset=UTF-8"));
        TNotifyObj poller;
        poller.SetReadDelay(300);
        QSignalSpy ended(&poller, &TNotifyObj::pollEnded);
        poller.StartPoll(QString::fromStdString(sandbox_->Url("/dsac001/mainY.do")));
        QVERIFY(WaitEnded(ended));
        QCOMPARE(poller.LastOutcome(), TNotifyObj::Outcome::NoRows);
        QVERIFY(BrowserWindow::OpenWindows().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(sandbox_->Requests("/popup").empty());
    }

private:
    struct DisclosureLine {
        std::string time, company, report;
    };
    // Takes its own copy of the line because SplitFirst cuts the text up to each "|" off the
    // front. What is left after two cuts is the report, so any further "|" stays in it.
    static DisclosureLine Split(std::string line) {
        DisclosureLine l;
        l.time = SplitFirst("|", line);
        l.company = SplitFirst("|", line);
        l.report = line;
        return l;
    }

    // The text in more is joined to the query as it stands, so it must bring its own "&", as in
    // "&table=never".
    bool SetRows(const std::string& list, int perPage, const std::string& body,
                 const std::string& more = {}) {
        auto reply =
            SandboxServer::Post(sandbox_->Url("/_control/disclosures?list=" + list +
                                              "&per_page=" + std::to_string(perPage) + more),
                                body, "text/plain");
        return reply.status == 200;
    }

    std::unique_ptr<SandboxServer> sandbox_;
};

int main(int argc, char** argv) {
    // Qt WebEngine has to be set up before the application object exists, so this line must stay
    // above QApplication.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestNotifyObj test;
    return QTest::qExec(&test, argc, argv);
}

#include "notifyobj_test.moc"
