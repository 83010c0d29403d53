// The trade book panel over a real store: typed cells, Enter, sorting, moving, deleting,
// adding against the stand-in quote host, the cell colours and the export.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "calc/ui/calchope.h"
#include "diary/trade_store.h"
#include "diary/ui/trade_grid.h"
#include "diary/ui/trade_panel.h"
#include "diary/watch_export.h"
#include "directory/code_directory.h"
#include "directory/ui/company.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/grid.h"
#include "gui/resources.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/sandbox_server.h"
#include "support/workbook_reader.h"

using namespace tolvan;
using test::U;

namespace {

// Tests the trade book panel together with the store it edits. A test fills a TradeStore through
// Add, opens the panel on it, acts by model edits, mouse, keys or buttons, and compares the cells
// with the store's rows, which the panel works on directly. Two states are followed throughout:
// UnsavedChanges, set by edits but not by sorting, and TradeBookBusy, set while a cell is being
// worked on or a row dragged. The home folder, clock, desktop recorder and quote server are set up
// once for the class; the saved book and stock files are removed before each test.
struct Stock {
    const char* code;
    const char8_t* name;
    int price, prevClose, upper, lower, buy, quantity;
};

// Returns the row so that a test can set further fields, such as the date. The rows stay owned by
// the store.
TradeRow* Add(TradeStore& store, const Stock& s) {
    TradeRow* row = AddTradeRow(store, s.code, K(s.name));
    row->stock->price = s.price;
    row->stock->prevClose = s.prevClose;
    row->stock->upperLimit = s.upper;
    row->stock->lowerLimit = s.lower;
    // The rate is kept without its sign: 100 after 110 gives 10 * 100.0 / 110 = 9.09, and the
    // minus is added where it is shown. The 100.0 avoids an integer division, and prevClose must
    // not be 0.
    row->stock->changeRate = std::abs(s.price - s.prevClose) * 100.0 / s.prevClose;
    row->buyPrice = s.buy;
    row->quantity = s.quantity;
    return row;
}

// Pixels of the cell near `colour` (the text's core pixels; edges are blended).
int PixelsNear(const QImage& image, QRect cell, QColor colour) {
    // Cells can reach beyond the grabbed picture, and pixelColor must not be asked for a point
    // outside it.
    cell &= image.rect();
    int n = 0;
    // bottom() and right() of a QRect are the last pixels inside it, so both loops include them.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences: (250, 95, 95) is 5 + 4 + 4
            // = 13 away from (255, 91, 91) and counts. Blended edge pixels are further off and
            // drop out.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                ++n;
        }
    return n;
}

}  // namespace

class TradePanelTest : public QObject {
    Q_OBJECT

    TradeGrid* Grid(TradeBankPanel& p) { return static_cast<TradeGrid*>(p.Grid()); }
    QString Cell(TradeBankPanel& p, int row, int col) {
        return Grid(p)->model()->index(row, col).data().toString();
    }
    // Goes the way of a finished cell editor, so the panel parses the text, stores the value and
    // refills the cell.
    void Edit(TradeBankPanel& p, int row, int col, const QString& text) {
        Grid(p)->model()->setData(Grid(p)->model()->index(row, col), text, Qt::EditRole);
    }
    template <class W>
    W* Child(TradeBankPanel& p, const char* name) {
        return p.findChild<W*>(QString::fromLatin1(name));
    }
    // Panel 0 holds the number of stocks, 1 the total cost and 2 the total value.
    QString Status(TradeBankPanel& p, int panel) {
        return p.findChild<StatusPanels*>()->PanelText(panel);
    }
    // The width the window gives the panel; wider shows every column.
    std::unique_ptr<TradeBankPanel> Open(TradeStore& store, int width = 729) {
        auto p = std::make_unique<TradeBankPanel>(nullptr, store);
        p->resize(width, 600);
        p->show();
        // Cell rectangles and grabbed pictures need a window that has been laid out and shown. The
        // result is null if it does not appear in time, so callers check it first.
        if (!QTest::qWaitForWindowExposed(p.get())) return nullptr;
        return p;
    }
    // Reads the order from the store's view and not from the cells, which lets a test check the
    // two separately.
    QStringList Names(const TradeView& view) {
        QStringList names;
        for (const TradeRow* r : view) names << QString::fromStdString(ToUtf8(r->stock->name));
        return names;
    }
    // The buttons argument is what is held during the event: left for a press or a move, none for
    // a release. A drag is built from such events sent straight to the viewport.
    void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(target, &e);
    }

    // The limits lie 30 percent around the previous close: 290 gives 377 and 203. The prices 300,
    // 100 and 200 differ from the order in which the tests add the rows, so each sorting gives its
    // own sequence.
    const Stock kA{"005930", u8"삼성전자", 300, 290, 377, 203, 250, 10};
    const Stock kB{"035720", u8"카카오", 100, 110, 143, 77, 120, 5};
    const Stock kC{"000660", u8"SK하이닉스", 200, 200, 260, 140, 0, 0};

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Set before anything asks for a path. XDG_CONFIG_HOME is removed because it would take
        // precedence over a folder under HOME.
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        SetProgramFolder(home_.path().toStdString() + "/", home_.path().toStdString() + "/");
        OpenResourceLibrary();
        SetAppClock(&clock_);
        // Takes the requests to open a file, so the export test can read them.
        desktop_ = std::make_unique<DesktopRecorder>();
        // The directory lists two stocks. Codes outside it, such as 999999, count as unknown to
        // the dialogs that look a stock up.
        WriteLines(CodeFilePath(), {"005930=0|" + K(u8"삼성전자"), "035720=1|" + K(u8"카카오")});
        sandbox_ = std::make_unique<test::SandboxServer>();
        InstallConfig config = DefaultInstallConfig();
        config.quoteHost = sandbox_->BaseUrl();
        config.serviceHost = test::ClosedPortUrl();
        install_ = std::make_unique<test::ScopedInstall>(config);
    }
    void cleanupTestCase() {
        install_.reset();
        sandbox_.reset();
        desktop_.reset();
        // The clock is a member of this object, so the program must let go of it before the object
        // is gone.
        SetAppClock(nullptr);
    }
    void init() {
        RemoveFile(TradeFilePath());
        RemoveFile(StockFilePath());
    }

    void typedCells_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("changed");
        // Separators and the unit are ignored when the text is read, and the cell is then
        // formatted again from the number.
        QTest::newRow("target price") << 3 << "12,500원"
                                      << "12,500원" << true;
        QTest::newRow("0 clears a target") << 3 << "0"
                                           << "" << true;
        // Blank text is no input and leaves the 10,000 set by the test, while text without a
        // number, in the next row, counts as 0 and clears the target.
        QTest::newRow("empty text leaves it") << 3 << "   "
                                              << "10,000원" << false;
        QTest::newRow("second target, no number") << 5 << "abc"
                                                  << "" << true;
        // The minus is dropped: a price is stored as a positive number.
        QTest::newRow("buy price") << 8 << "-1,200"
                                   << "1,200원" << true;
        QTest::newRow("quantity") << 9 << "15주"
                                  << "15" << true;
        QTest::newRow("date digits") << 12 << "20240305"
                                     << "2024.03.05" << true;
        QTest::newRow("date with dots") << 12 << "2024.03.05"
                                        << "2024.03.05" << true;
        QTest::newRow("date with dashes") << 12 << "2024-03-05"
                                          << "2024.03.05" << true;
        // The missing day is taken from the test clock, which stands at 21 December 2026, so
        // 2024.03 becomes the 21st of that month.
        QTest::newRow("month only: today's day") << 12 << "2024.03"
                                                 << "2024.03.21" << true;
        // Typing the date that is already there is no change: nothing to save and no signal.
        QTest::newRow("same date") << 12 << "2023.01.02"
                                   << "2023.01.02" << false;
    }
    void typedCells() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, changed);
        TradeStore store;
        TradeRow* row = Add(store, kA);
        // Both targets start with a value, so a cell that was cleared can be told from one that
        // was left alone.
        row->hopePrice1 = 10000;
        row->hopePrice2 = 11000;
        row->tradeDate = EncodeDate(2023, 1, 2);
        auto p = Open(store);
        QVERIFY(p);
        QSignalSpy dates(p.get(), &TradeBankPanel::tradeDatesChanged);
        Edit(*p, 0, col, typed);
        QCOMPARE(Cell(*p, 0, col), shown);
        QCOMPARE(p->UnsavedChanges(), changed);
        // Finishing an edit must also release the book, or the panel would go on reporting it as
        // busy.
        QVERIFY(!p->TradeBookBusy());
        if (col == 12 && changed) {
            // The index of both years follows the move.
            QCOMPARE(dates.count(), 1);
            QVERIFY(FileExists(TradeYearCachePath(2024)));
            // The trade moves from 2023 to 2024, so the old year's index must lose it and the new
            // year's gain it. Updating just one of them would list the trade twice or not at all.
            QVERIFY(ReadTradeYearCache(store.tradeBook, 2023).empty());
            QCOMPARE(ReadTradeYearCache(store.tradeBook, 2024).size(), std::size_t(1));
        } else {
            QCOMPARE(dates.count(), 0);
        }
    }

    void badDateIsSaidAndKept() {
        TradeStore store;
        Add(store, kA)->tradeDate = EncodeDate(2023, 1, 2);
        auto p = Open(store);
        QVERIFY(p);
        // A day that February does not have, single digits where two are needed, and a month 13.
        for (const char* typed : {"20240230", "2024.3.5", "20241301"}) {
            // A new script for each text, so the count of boxes starts from zero every time.
            BoxScript boxes;
            Edit(*p, 0, 12, QString::fromLatin1(typed));
            QCOMPARE(boxes.Shown().size(), 1);
            QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
            QCOMPARE(boxes.Shown()[0].caption, U(u8"주식일기"));
            QVERIFY(boxes.Shown()[0].text.contains(QString::fromLatin1(typed)));
            QCOMPARE(Cell(*p, 0, 12), QStringLiteral("2023.01.02"));
        }
        QVERIFY(!p->UnsavedChanges());
    }

    void enterMovesThroughTheTypedColumns() {
        TradeStore store;
        Add(store, kA);
        auto p = Open(store);
        QVERIFY(p);
        TradeGrid* g = Grid(*p);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 3));
        QVERIFY(p->TradeBookBusy());  // an editable cell was selected
        // Enter jumps from 3 to 5, 8 and 9, over the calculator cells 4 and 6 and the computed
        // rate in 7.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->currentIndex().column(), 5);
        // The editor is open there: Enter in it commits and moves on.
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        QTRY_VERIFY(editor && editor->isVisible());
        editor->setText(QStringLiteral("7000"));
        // Sent to the editor and not to the grid, because the open editor has the focus. The value
        // must be in the store before the next cell is opened.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->currentIndex().column(), 8);
        QCOMPARE(store.tradeView[0]->hopePrice2, 7000);
        // Each step opens a new editor, so the key goes to whatever has the focus now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->currentIndex().column(), 9);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->currentIndex().column(), 9);  // the end of the path
    }

    void headerClicksAlternateAndStoredOrderComesBack() {
        TradeStore store;
        Add(store, kA);
        Add(store, kB);
        Add(store, kC);
        auto p = Open(store);
        QVERIFY(p);
        auto* sort = Child<QComboBox>(*p, "CbSort");
        // Setting the index by code does not emit activated, so the box shows a choice without
        // sorting. This leaves something for the header click to reset.
        sort->setCurrentIndex(2);  // shown as chosen, then a header click
        QHeaderView* header = Grid(*p)->horizontalHeader();
        const QPoint price(header->sectionViewportPosition(2) + 10, 35);
        // The tooltip tells which columns sort: price has one, quantity has none.
        QTest::mouseMove(header->viewport(), price);
        QTRY_COMPARE(header->toolTip(), U(u8"여기를 클릭하면 정렬이 됩니다."));
        QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(9) + 10, 35));
        QTRY_COMPARE(header->toolTip(), QString());
        // The first click sorts upwards by price, 100, 200, 300, and the second one downwards.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, price);
        QCOMPARE(Names(store.tradeView),
                 (QStringList{U(u8"카카오"), U(u8"SK하이닉스"), U(u8"삼성전자")}));
        // A header order is none of the box's choices, so the box goes back to its first entry.
        QCOMPARE(sort->currentIndex(), 0);
        QCOMPARE(Cell(*p, 0, 1), U(u8"카카오"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, price);
        QCOMPARE(Names(store.tradeView),
                 (QStringList{U(u8"삼성전자"), U(u8"SK하이닉스"), U(u8"카카오")}));
        // The name column lies under the fixed columns' own header.
        QHeaderView* fixed = Grid(*p)->Frozen()->horizontalHeader();
        QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                          QPoint(fixed->sectionViewportPosition(1) + 10, 35));
        QCOMPARE(Names(store.tradeView),
                 (QStringList{U(u8"SK하이닉스"), U(u8"삼성전자"), U(u8"카카오")}));
        // Quantity does not sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(9) + 10, 35));
        QCOMPARE(Names(store.tradeView),
                 (QStringList{U(u8"SK하이닉스"), U(u8"삼성전자"), U(u8"카카오")}));
        // Entry 0 brings back the order of the book, which sorting has left as it was.
        emit sort->activated(0);
        QCOMPARE(Names(store.tradeView),
                 (QStringList{U(u8"삼성전자"), U(u8"카카오"), U(u8"SK하이닉스")}));
        emit sort->activated(6);  // 현재가 내림순
        QCOMPARE(Cell(*p, 0, 1), U(u8"삼성전자"));
        QCOMPARE(Cell(*p, 2, 1), U(u8"카카오"));
        QVERIFY(!p->UnsavedChanges());
        QVERIFY(!p->TradeBookBusy());
        // The calendar's day: the line of that book row in the sorted view.
        p->FollowBookRow(1);
        QCOMPARE(Grid(*p)->currentIndex().row(), 2);
        QVERIFY(!p->TradeBookBusy());
        // Three rows have the positions 0 to 2, so 3 is the first one past the end.
        p->FollowBookRow(3);  // past the book: nothing
        QCOMPARE(Grid(*p)->currentIndex().row(), 2);
    }

    void hopePriceDialogOnTheCalculatorCells() {
        TradeStore store;
        Add(store, kA);
        // This code is not in the directory written by initTestCase.
        Add(store, {"999999", u8"없는종목", 500, 400, 520, 280, 0, 0});
        auto p = Open(store);
        QVERIFY(p);
        QStringList seen;
        // The fields are read before they are changed, which records what the dialog opened with:
        // the previous close 290 and the current price 300.
        auto watch = test::AnswerModal<TFrmCalcHope>([&](TFrmCalcHope* d) {
            seen << d->findChild<QLineEdit*>("EdYesterday")->text()
                 << d->findChild<QLineEdit*>("EdHope")->text();
            d->findChild<QLineEdit*>("EdHope")->setText(QStringLiteral("320"));
            d->findChild<QPushButton*>("BtnOk")->click();
        });
        TradeGrid* g = Grid(*p);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(0, 4)).center());
        // Waits for the dialog, which need not have opened by the time the click returns.
        QVERIFY(watch->WaitSeen());
        QCOMPARE(seen, (QStringList{QStringLiteral("290"), QStringLiteral("300")}));
        QCOMPARE(store.tradeView[0]->hopePrice1, 320);
        QCOMPARE(Cell(*p, 0, 3), QStringLiteral("320원"));
        QVERIFY(p->UnsavedChanges());
        // A calculator cell acts on the click but does not take the cursor.
        QVERIFY(g->currentIndex().column() != 4);  // never the current cell

        // A code the directory does not list: nothing opens.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(1, 6)).center());
        // Lets the running requests end and then leaves a short time in which a dialog could still
        // appear. Checking right after the click would prove nothing.
        QVERIFY(WaitForRequests(10000));
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(store.tradeView[1]->hopePrice2, 0);
    }

    void dragSwapsTwoRowsAndTheSaveKeepsTheOrder() {
        TradeStore store;
        Add(store, kA)->tradeDate = EncodeDate(2024, 3, 5);
        Add(store, kB);
        Add(store, kC)->tradeDate = EncodeDate(2024, 3, 6);
        auto p = Open(store);
        QVERIFY(p);
        TradeGrid* g = Grid(*p);
        QWidget* vp = g->viewport();
        // Row 0 is dropped on row 2. The two trade places and the middle row stays where it is;
        // inserting the row instead would have moved the middle one up.
        const QPoint from = g->visualRect(g->model()->index(0, 3)).center();
        const QPoint to = g->visualRect(g->model()->index(2, 3)).center();
        Mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(vp, QEvent::MouseMove, from + QPoint(0, 2), Qt::LeftButton);
        Mouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
        // While the button is held the book counts as busy, and the release ends that.
        QVERIFY(p->TradeBookBusy());
        Mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
        QCOMPARE(Names(store.tradeView),
                 (QStringList{U(u8"SK하이닉스"), U(u8"카카오"), U(u8"삼성전자")}));
        QCOMPARE(Cell(*p, 0, 1), U(u8"SK하이닉스"));
        QVERIFY(p->UnsavedChanges());
        QVERIFY(!p->TradeBookBusy());
        // The index of 2024 (days of the year) follows the new book positions.
        const auto days = ReadTradeYearCache(store.tradeBook, 2024);
        // The keys are days of the year and the values positions in the book: 5 March 2024 is 31 +
        // 29 + 5 = 65 and 6 March is 66. After the swap the later trade is at position 0 and the
        // earlier at 2.
        QCOMPARE(days.at(66), std::vector<std::size_t>{0});
        QCOMPARE(days.at(65), std::vector<std::size_t>{2});

        QVERIFY(p->CommitAndSave());
        QVERIFY(!p->UnsavedChanges());
        // Loaded into a second store, so the order compared comes from the file and not from
        // memory.
        TradeStore loaded;
        QVERIFY(LoadTradeStore(loaded));
        QCOMPARE(Names(loaded.tradeView), Names(store.tradeView));
    }

    void deleteAsksByNameOrCount() {
        TradeStore store;
        Add(store, kA);
        Add(store, kB);
        Add(store, kC);
        auto p = Open(store);
        QVERIFY(p);
        // Without any marks the delete button takes the current row, here the second, and asks by
        // its name.
        Grid(*p)->setCurrentIndex(Grid(*p)->model()->index(1, 2));
        {
            BoxScript boxes;
            boxes.Answer(BoxAnswer::No);
            Child<QPushButton>(*p, "BtnDel")->click();
            QCOMPARE(boxes.Shown().size(), 1);
            QCOMPARE(boxes.Shown()[0].text, U(u8"'카카오' 종목을 삭제하시겠습니까?"));
            QCOMPARE(boxes.Shown()[0].caption, U(u8"주식일기"));
            QCOMPARE(store.tradeView.size(), std::size_t(3));
            // The user role of column 0 holds the mark. Refusing must leave none behind, or the
            // next delete would count that row as well.
            for (int r = 0; r < 3; ++r)
                QVERIFY(!Grid(*p)->model()->index(r, 0).data(Qt::UserRole).toBool());
        }
        auto* all = Child<QCheckBox>(*p, "CheckAll");
        all->click();
        QVERIFY(Grid(*p)->model()->index(2, 0).data(Qt::UserRole).toBool());
        {
            BoxScript boxes;
            // Cancelling keeps the three rows and also clears the box that marks them all.
            boxes.Answer(BoxAnswer::Cancel);
            Child<QPushButton>(*p, "BtnDel")->click();
            QCOMPARE(boxes.Texts(), QStringList{U(u8"'종목 3개'를 삭제하시겠습니까?")});
            QCOMPARE(store.tradeView.size(), std::size_t(3));
            QVERIFY(!all->isChecked());
        }
        // Two marked by their boxes, deleted from the bottom up.
        TradeGrid* fixed = Grid(*p)->Frozen();
        for (int r : {0, 2})
            QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                              fixed->visualRect(fixed->model()->index(r, 0)).center());
        {
            BoxScript boxes;
            boxes.Answer(BoxAnswer::Yes);
            Child<QPushButton>(*p, "BtnDel")->click();
            QCOMPARE(boxes.Texts(), QStringList{U(u8"'종목 2개'를 삭제하시겠습니까?")});
        }
        QCOMPARE(Names(store.tradeView), QStringList{U(u8"카카오")});
        QCOMPARE(Status(*p, 0), U(u8"전체 1개 종목"));
        {
            BoxScript boxes;
            boxes.Answer(BoxAnswer::Yes);
            // The last row goes without a mark, as the current one. The checks after it cover the
            // empty book: delete and export off, no name in the first line, the cost at 0 and the
            // value panel blank.
            Child<QPushButton>(*p, "BtnDel")->click();
        }
        QVERIFY(store.tradeView.empty());
        QVERIFY(!Child<QPushButton>(*p, "BtnDel")->isEnabled());
        QVERIFY(!Child<QPushButton>(*p, "BtnExcel")->isEnabled());
        QCOMPARE(Cell(*p, 0, 1), QString());
        QCOMPARE(Status(*p, 0), U(u8"전체 0개 종목"));
        QCOMPARE(Status(*p, 1), U(u8"총매수비용: 0원"));
        QCOMPARE(Status(*p, 2), QString());
    }

    void addingReadsTheQuote() {
        QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
        TradeStore store;
        auto p = Open(store);
        QVERIFY(p);
        // A click on the empty grid adds as the button does; cancelled, nothing.
        auto cancel = test::AnswerModal<TFrmCompany>([](TFrmCompany* c) { c->reject(); });
        // An empty book still shows one blank line, which is what gets clicked here.
        QTest::mouseClick(Grid(*p)->viewport(), Qt::LeftButton, {},
                          Grid(*p)->visualRect(Grid(*p)->model()->index(0, 5)).center());
        QVERIFY(cancel->WaitSeen());
        QVERIFY(store.tradeView.empty());
        QVERIFY(!p->TradeBookBusy());

        auto choose = test::AnswerModal<TFrmCompany>([](TFrmCompany* c) {
            c->Preselect(K(u8"삼성전자"));
            c->findChild<QPushButton*>("BtnOk")->click();
        });
        Child<QPushButton>(*p, "BtnAdd")->click();
        // The button's click returns after the dialog has closed, so no wait is needed before this
        // check.
        QVERIFY(choose->Seen());
        QCOMPARE(store.tradeView.size(), std::size_t(1));
        QVERIFY(p->RowAdded());
        QVERIFY(p->UnsavedChanges());
        QVERIFY(Child<QPushButton>(*p, "BtnExcel")->isEnabled());
        // The new row is ready for typing at once, with the editor open on its first target,
        // before the quote has come in.
        QCOMPARE(Grid(*p)->currentIndex().column(), 3);
        auto* editor = Grid(*p)->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        // The quote is read in the background and fills the row later, so the price is polled.
        // Once it is there, the previous close from the same answer is too.
        QTRY_COMPARE(Cell(*p, 0, 2), QStringLiteral("71,500원"));
        QCOMPARE(Cell(*p, 0, 14), QStringLiteral("71,000원"));

        // A host that does not answer: the reader's own words; the row stays.
        InstallConfig config = Install();
        config.quoteHost = test::ClosedPortUrl();
        install_->Use(config);
        // Set up before the second stock is added, so the failed request finds a script for its
        // message.
        BoxScript boxes;
        auto second = test::AnswerModal<TFrmCompany>([](TFrmCompany* c) {
            c->Preselect(K(u8"카카오"));
            c->findChild<QPushButton*>("BtnOk")->click();
        });
        Child<QPushButton>(*p, "BtnAdd")->click();
        QVERIFY(second->Seen());
        QTRY_COMPARE(boxes.Texts(), QStringList{U(u8"현재값 요청이 실패하였습니다.")});
        QCOMPARE(store.tradeView.size(), std::size_t(2));
        QCOMPARE(Cell(*p, 1, 1), U(u8"카카오"));
        // The price cell stays blank, so the user can see that no quote was read for this row.
        QCOMPARE(Cell(*p, 1, 2), QString());
        config.quoteHost = sandbox_->BaseUrl();
        // The quote host is shared by the class and must work again for the next test.
        install_->Use(config);
    }

    void coloursAndBoldAtTheLimits() {
        TradeStore store;
        // Rising at its upper limit, rising, falling at its lower limit, falling.
        Add(store, {"000001", u8"가", 55000, 50000, 55000, 35000, 50000, 10});
        Add(store, {"000002", u8"나", 55000, 50000, 65000, 35000, 50000, 10});
        Add(store, {"000003", u8"다", 45000, 50000, 65000, 45000, 50000, 10});
        Add(store, {"000004", u8"라", 45000, 50000, 65000, 35000, 50000, 10});
        // Wide enough for columns 10 and 11 to be inside the viewport, since the grabbed picture
        // holds just what is visible there.
        auto p = Open(store, 1400);
        QVERIFY(p);
        // 10 shares at 55,000 are worth 550,000, and against a buy price of 50,000 that is 110
        // percent; at 45,000 it is 90.
        QCOMPARE(Cell(*p, 0, 10), QStringLiteral("550,000원"));
        QCOMPARE(Cell(*p, 0, 11), QStringLiteral("110"));
        QCOMPARE(Cell(*p, 2, 10), QStringLiteral("450,000원"));
        QCOMPARE(Cell(*p, 2, 11), QStringLiteral("90"));
        QVERIFY(Cell(*p, 2, 7).startsWith('-'));
        // Four rows of 10 at 50,000 cost 2,000,000. The value is 2 * 550,000 + 2 * 450,000, which
        // happens to be the same.
        QCOMPARE(Status(*p, 1), U(u8"총매수비용: 2,000,000원"));
        QCOMPARE(Status(*p, 2), U(u8"총평가금액: 2,000,000원"));
        // A selected or current cell is painted in other colours, which would spoil the pixel
        // counts.
        Grid(*p)->clearSelection();
        Grid(*p)->setCurrentIndex({});
        const QImage image = Grid(*p)->viewport()->grab().toImage();
        auto cell = [&](int row, int col) {
            return Grid(*p)->visualRect(Grid(*p)->model()->index(row, col));
        };
        const QColor up(255, 91, 91), down(32, 81, 155);
        for (int col : {2, 10, 11}) {
            // Rows 1 and 3 are away from their limits, so they show the plain rising and falling
            // colours. Each must have some pixels of its own colour and none of the other.
            QVERIFY2(PixelsNear(image, cell(1, col), up) > 0, qPrintable(QString::number(col)));
            QCOMPARE(PixelsNear(image, cell(1, col), down), 0);
            QVERIFY(PixelsNear(image, cell(3, col), down) > 0);
            QCOMPARE(PixelsNear(image, cell(3, col), up), 0);
        }
        // The same text, bold at the limit.
        QVERIFY(PixelsNear(image, cell(0, 2), up) > PixelsNear(image, cell(1, 2), up));
        QVERIFY(PixelsNear(image, cell(2, 2), down) > PixelsNear(image, cell(3, 2), down));
        // The target columns' own colours.
        store.tradeView[0]->hopePrice1 = 60000;
        // The store was changed behind the panel's back, so the row has to be filled again before
        // the cell shows it.
        p->FillRow(0);
        const QImage target = Grid(*p)->viewport()->grab().toImage();
        // Two pixels in from the corner lies the background, clear of grid lines and text.
        QCOMPARE(target.pixelColor(cell(0, 3).topLeft() + QPoint(2, 2)), QColor(255, 236, 249));
        QVERIFY(PixelsNear(target, cell(0, 3), QColor(228, 14, 164)) > 0);
    }

    void pollPassAndControls() {
        TradeStore store;
        Add(store, kA);
        auto p = Open(store);
        QVERIFY(p);
        QSignalSpy period(p.get(), &TradeBankPanel::refreshPeriodChanged);
        QSignalSpy pass(p.get(), &TradeBankPanel::pollPassRequested);
        QSignalSpy off(p.get(), &TradeBankPanel::autoRefreshOff);
        // Setting the text from the program must not be reported as a change by the user, or
        // loading the settings would restart the timing.
        p->SetRefreshPeriodText(QStringLiteral("3"));
        QCOMPARE(period.count(), 0);
        auto* minutes = Child<QLineEdit>(*p, "EdCount");
        minutes->setText(QStringLiteral("7"));
        // Text that holds no number counts as 1 minute. Each change of the text is reported as it
        // is typed.
        minutes->setText(QStringLiteral("x"));
        QCOMPARE(period.count(), 2);
        QCOMPARE(period[0][0].toInt(), 7);
        QCOMPARE(period[1][0].toInt(), 1);
        auto* query = Child<QCheckBox>(*p, "ChkQuery");
        QVERIFY(query->isChecked());
        query->click();
        QCOMPARE(off.count(), 1);
        // Switching the box back on asks for a pass straight away, and so does the read button
        // after it: two requests in all.
        query->click();
        Child<QPushButton>(*p, "BtnRead")->click();
        QCOMPARE(pass.count(), 2);

        Grid(*p)->setCurrentIndex(Grid(*p)->model()->index(0, 8));
        QVERIFY(p->TradeBookBusy());
        // The panel is disabled during a pass, but its rows are still filled one by one, as the
        // new price shows.
        p->PassStarted();
        QVERIFY(!p->isEnabled());
        store.tradeView[0]->stock->price = 310;
        p->FillRow(0);
        QCOMPARE(Cell(*p, 0, 2), QStringLiteral("310원"));
        // Switched off while the pass is running. PassEnded then returns false, and still enables
        // the panel and releases the book.
        query->setChecked(false);
        // The fraction of a day is the time: 14.5 of 24 hours is half past two in the afternoon,
        // which the first status panel then shows.
        QVERIFY(!p->PassEnded(EncodeDate(2026, 12, 21) + 14.5 / 24));
        QVERIFY(p->isEnabled());
        QVERIFY(!p->TradeBookBusy());
        QCOMPARE(Status(*p, 0), U(u8"전체 1개 종목 (오후 02:30)"));

        // The saved period is the text as typed.
        minutes->setText(QStringLiteral("5"));
        QVERIFY(p->CommitAndSave());
    }

    void commitTakesTheOpenEditor() {
        TradeStore store;
        Add(store, kA);
        auto p = Open(store);
        QVERIFY(p);
        TradeGrid* g = Grid(*p);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 9));
        g->edit(g->currentIndex());
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Typed but not confirmed with Enter. Saving has to commit the open editor first, or the
        // number would be lost.
        editor->setText(QStringLiteral("42"));
        QVERIFY(p->CommitAndSave());
        TradeStore loaded;
        QVERIFY(LoadTradeStore(loaded));
        QCOMPARE(loaded.tradeView.at(0)->quantity, 42);
    }

    void exportWritesTheWorkbook() {
        TradeStore store;
        Add(store, kA);
        Add(store, kB);
        auto p = Open(store);
        QVERIFY(p);
        auto* excel = Child<QPushButton>(*p, "BtnExcel");
        BoxScript boxes;
        // The recorder is shared by the class, so the test compares with the count before the
        // click and not with a fixed number.
        const std::size_t opened = desktop_->Requests().size();
        excel->click();
        // The path is built from the clock. The test clock does not move by itself, so this gives
        // the same name that the export used a moment ago.
        const std::string path = WatchWorkbookPath(GetDocumentsFolder(), clock_.Now());
        QVERIFY(FileExists(path));
        QCOMPARE(boxes.Shown().size(), 1);
        QVERIFY(boxes.Shown()[0].notice);
        QCOMPARE(boxes.Shown()[0].text,
                 U(u8"'%1' 파일로 저장되었습니다.").arg(QString::fromStdString(path)));
        QVERIFY(excel->isEnabled());
        // The file is handed to the desktop after the message, possibly once the click has
        // returned, so the request is polled.
        QTRY_COMPARE(desktop_->Requests().size(), opened + 1);
        QCOMPARE(desktop_->Requests().back().target, QString::fromStdString(path));
        const test::Sheet sheet = test::ReadSheet(path);
        QCOMPARE(sheet.cells.at("A3"), std::string("삼성전자"));
        QCOMPARE(sheet.cells.at("A4"), std::string("카카오"));
        QCOMPARE(sheet.cells.at("E4"), std::string("-9.09"));  // falling, as the grid shows it

        // A folder that cannot be written: said, and the button waits for the next fill.
        const std::string folder = GetDocumentsFolder() + "/Tolvan";
        RemoveFile(path);
        QVERIFY(QDir(QString::fromStdString(folder)).removeRecursively());
        // An ordinary file now has the name of the export folder, so the folder can be neither
        // created nor written into. This works whatever rights the user running the test has.
        QVERIFY(WriteLines(folder, {"not a folder"}));
        boxes.Clear();
        excel->click();
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
        QVERIFY(boxes.Shown()[0].text.startsWith(U(u8"Excel과 연결되지 않습니다.")));
        QVERIFY(!excel->isEnabled());
        // A failed export turns the button off, and filling the grid again turns it back on.
        p->FillGrid();
        QVERIFY(excel->isEnabled());
        // Removes the blocking file, so that later exports can create their folder.
        RemoveFile(folder);
    }

private:
    QTemporaryDir home_;
    // Whole days are dates and the fraction is the time, so this is noon on 21 December 2026. A
    // fixed time makes the completed dates and the export's file name predictable.
    SettableClock clock_{EncodeDate(2026, 12, 21) + 0.5};
    std::unique_ptr<DesktopRecorder> desktop_;
    std::unique_ptr<test::SandboxServer> sandbox_;
    std::unique_ptr<test::ScopedInstall> install_;
};

QTEST_MAIN(TradePanelTest)
#include "trade_panel_test.moc"
