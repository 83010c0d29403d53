// The row links in the real web engine against the stand-in pages: the exchange's search
// forms filled by script, the news and board pages by site, the slots reused.
#include <QApplication>
#include <QTableView>
#include <QTest>

#include "base/install.h"
#include "diary/trade_store.h"
#include "diary/ui/row_links.h"
#include "diary/ui/trade_panel.h"
#include "gui/web.h"
#include "support/fixtures.h"
#include "support/sandbox_server.h"

using namespace tolvan;

namespace {

// Opens row links in real browser windows and judges them by the address and title of the page
// that arrives. All hosts in the settings point at a local server whose page titles repeat the
// stock code, so a title proves that the code got through the form or the query. RowLinks keeps
// one window per kind of link in a slot and loads later rows into it. Loading and scripts finish
// later, so the tests wait on a condition; Eval makes a script's callback a return value by
// running events for up to 10 seconds, and gives an empty variant if no answer comes.
QVariant Eval(BrowserWindow* w, const QString& script) {
    QVariant result;
    bool done = false;
    w->RunScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? result : QVariant();
}

// A script that gives no answer ends up as an empty string here, so the compare in the test fails
// and shows what was expected.
QString Title(BrowserWindow* w) {
    return Eval(w, QStringLiteral("document.title")).toString();
}

}  // namespace

// The server and the settings are shared by all tests of the class, while the browser windows are
// closed after each one.
class RowLinksTest : public QObject {
    Q_OBJECT

    TradeRow* Row(const std::string& code, int news = 0, int talk = 0) {
        // Each call adds another row to the shared store, which keeps it, so the pointer can be
        // used without being freed. The two sites are indexes from 0 to 2, with 0 as the default.
        TradeRow* row = AddTradeRow(store_, code, K(u8"종목"));
        row->newsSite = news;
        row->talkSite = talk;
        return row;
    }

private slots:
    void initTestCase() {
        // The server has to run before the settings are made, because its base address goes into
        // them. The three board hosts stand for sites 0, 1 and 2 and can share one server, since
        // the paths differ. The service host is a closed port, so a request to it fails at once.
        sandbox_ = std::make_unique<test::SandboxServer>();
        InstallConfig config = DefaultInstallConfig();
        config.exchangeHost = sandbox_->BaseUrl();
        config.boardHosts = {sandbox_->BaseUrl(), sandbox_->BaseUrl(), sandbox_->BaseUrl()};
        config.serviceHost = test::ClosedPortUrl();
        install_ = std::make_unique<test::ScopedInstall>(config);
    }
    void cleanupTestCase() {
        // The settings are put back before the server they name is stopped.
        install_.reset();
        sandbox_.reset();
    }
    void cleanup() {
        for (BrowserWindow* w : BrowserWindow::OpenWindows()) w->Quit();
        // Closed windows are deleted through the event queue, so the deletion is pushed through
        // here. A later test counts the open windows and would otherwise find these.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(BrowserWindow::OpenWindows().isEmpty());
    }

    void searchFormsAreFilledThenShown() {
        for (RowLink link : {RowLink::Disclosure, RowLink::Company}) {
            const QString page = link == RowLink::Disclosure ? QStringLiteral("공시검색")
                                                             : QStringLiteral("회사정보");
            RowLinks links(nullptr);
            // Short delays between load, fill and show keep the test quick. The order of the three
            // steps stays the same.
            links.fillDelayMs = 50;
            links.showDelayMs = 50;
            links.Open(link, *Row("005930"));
            BrowserWindow* w = links.Slot(link).Window();
            QVERIFY(w);
            QVERIFY(!w->isVisible());  // hidden until it is filled
            // Asked again while it loads: the one fill takes the latest code.
            links.Open(link, *Row("000660"));
            // The second request arrives before the page is filled. It must not open another
            // window, and the title further down must carry 000660, not the first code.
            QCOMPARE(links.Slot(link).Window(), w);
            // The window becomes visible after the fill, so from here on the title can be read
            // once without a further wait.
            QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 20000);
            QCOMPARE(Title(w), page + QStringLiteral(": 000660"));
            QVERIFY(w->Address().contains(link == RowLink::Disclosure
                                              ? QStringLiteral("/disclosureSimpleSearch.do")
                                              : QStringLiteral("/corpdetail/totalinfo.do")));

            // The slot's window is reused and filled at once; a code is only ever text.
            const std::string hostile = "');//\"";  // a row holds six bytes of code
            links.Open(link, *Row(hostile));
            QCOMPARE(links.Slot(link).Window(), w);
            // The window is already visible, so visibility no longer tells when the fill is done.
            // The title is polled instead.
            QTRY_COMPARE_WITH_TIMEOUT(
                Title(w), page + QStringLiteral(": ") + QString::fromStdString(hostile), 10000);
            links.CloseWindows();
            QVERIFY(!links.Slot(link).Window());
        }
    }

    void newsAndBoardBySite_data() {
        QTest::addColumn<int>("link");
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        // The kind of link travels through the data table as a plain int and is cast back in the
        // test.
        const int news = int(RowLink::News), board = int(RowLink::Board);
        QTest::newRow("news 팍스넷")
            << news << 0 << "/Service/stock/ShellList.asp?LinkID=263&stockcode=035720"
            << "팍스넷 뉴스 035720";
        QTest::newRow("news 네이버") << news << 1 << "/item/news.nhn?code=035720"
                                     << "네이버 뉴스 035720";
        QTest::newRow("news 다음") << news << 2 << "/item/news.daum?code=035720"
                                   << "다음 뉴스 035720";
        // This board wants the code twice, as the stock and as the board id, so both places have
        // to change with the row.
        QTest::newRow("board 팍스넷")
            << board << 0 << "/cgi-bin/paxBulletin/bulList.cgi?code=035720&boardid=035720"
            << "팍스넷 토론 035720";
        QTest::newRow("board 네이버") << board << 1 << "/item/board.nhn?code=035720"
                                      << "네이버 토론 035720";
        QTest::newRow("board 다음") << board << 2 << "/item/bbs.daum?code=035720"
                                    << "다음 토론 035720";
    }
    void newsAndBoardBySite() {
        QFETCH(int, link);
        QFETCH(int, site);
        QFETCH(QString, address);
        QFETCH(QString, title);
        RowLinks links(nullptr);
        // Both sites of the row get the same number, so the test works for either kind of link
        // without choosing a field.
        links.Open(RowLink(link), *Row("035720", site, site));
        BrowserWindow* w = links.Slot(RowLink(link)).Window();
        QVERIFY(w);
        // These pages need no filling, so unlike the search forms the window is shown while it is
        // still loading.
        QVERIFY(w->isVisible());
        // Both conditions are needed: the address can change before the page has loaded, and the
        // title is read right after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(w->LoadFinished() && w->Address().endsWith(address), 20000);
        QCOMPARE(Title(w), title);
        // The next row goes to the same window.
        links.Open(RowLink(link), *Row("000660", site, site));
        QCOMPARE(links.Slot(RowLink(link)).Window(), w);
        QTRY_VERIFY_WITH_TIMEOUT(w->Address().contains(QStringLiteral("000660")), 20000);
    }

    void aSiteChoiceInTheGridOpensItsPage() {
        TradeStore store;
        TradeRow* row = AddTradeRow(store, "035720", K(u8"카카오"));
        TradeBankPanel panel(nullptr, store);
        QAbstractItemModel* model = static_cast<QTableView*>(panel.Grid())->model();
        // Writes through the model, as the cell's editor does. Choosing the third name stores site
        // 2 in the row and opens that site's page in the same step.
        model->setData(model->index(0, TradeCol::News), QStringLiteral("다음"), Qt::EditRole);
        QCOMPARE(row->newsSite, 2);
        QVERIFY(panel.UnsavedChanges());
        BrowserWindow* w = panel.Links().Slot(RowLink::News).Window();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(
            w->Address().endsWith(QStringLiteral("/item/news.daum?code=035720")), 20000);
        // A name that is none of the three keeps the board's site; its page opens.
        model->setData(model->index(0, TradeCol::Board), QStringLiteral("구글"), Qt::EditRole);
        // The row started with site 0, and the unknown name leaves it there, so the page opened
        // below is that of the first site.
        QCOMPARE(row->talkSite, 0);
        BrowserWindow* board = panel.Links().Slot(RowLink::Board).Window();
        QVERIFY(board);
        QTRY_VERIFY_WITH_TIMEOUT(
            board->Address().contains(QStringLiteral("bulList.cgi?code=035720")), 20000);
        panel.Links().CloseWindows();
        QVERIFY(!panel.Links().Slot(RowLink::News).Window());
    }

    void codesAreAQueryValueAndUnknownSitesOpenNothing() {
        // A blank becomes %20 and an ampersand %26. Left as it is, the ampersand would start a
        // second query parameter and cut the code short.
        QCOMPARE(RowLinkAddress(RowLink::News, "00 6&x", 1),
                 QString::fromStdString(sandbox_->BaseUrl()) +
                     QStringLiteral("/item/news.nhn?code=00%206%26x"));
        // The values just outside 0 to 2 on both sides. The address is then empty, and an empty
        // address must not open even a blank window.
        for (int site : {-1, 3}) {
            QVERIFY(RowLinkAddress(RowLink::Board, "005930", site).isEmpty());
            RowLinks links(nullptr);
            links.Open(RowLink::News, *Row("005930", site, site));
            links.Open(RowLink::Board, *Row("005930", site, site));
            QVERIFY(BrowserWindow::OpenWindows().isEmpty());
        }
        // A site without a host in the settings.
        InstallConfig config = Install();
        // One host is left, so site 0 still gives an address while site 2 is a known site without
        // a host and gives none.
        config.boardHosts.resize(1);
        install_->Use(config);
        QVERIFY(RowLinkAddress(RowLink::News, "005930", 2).isEmpty());
        QVERIFY(!RowLinkAddress(RowLink::News, "005930", 0).isEmpty());
        config.boardHosts = {sandbox_->BaseUrl(), sandbox_->BaseUrl(), sandbox_->BaseUrl()};
        // The settings are shared by the class, so the three hosts are put back for whatever runs
        // next.
        install_->Use(config);
    }

private:
    TradeStore store_;
    std::unique_ptr<test::SandboxServer> sandbox_;
    // Declared after the server, so it is also destroyed first, should the class end without its
    // cleanup.
    std::unique_ptr<test::ScopedInstall> install_;
};

// Written out instead of using QTEST_MAIN, which would create the application itself: the web
// engine has to be prepared before the QApplication exists.
int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    RowLinksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "row_links_test.moc"
