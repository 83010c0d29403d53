// The history window: row checks and cell moves, editing rules, sorting, marks and
// deleting, the close question, the workbook button.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

#include <sys/stat.h>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "calc/history_store.h"
#include "calc/ui/history.h"
#include "calc/workbook.h"
#include "directory/code_directory.h"
#include "directory/ui/company.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/hi.h"
#include "gui/resources.h"
#include "gui/services.h"
#include "modal.h"

using namespace tolvan;

namespace {

// Operates the history window as a user would and compares the rows, the caller's list and the
// stored file. Most tests build a CalcHistory from Record(), show the window over it with Open(),
// act through clicks, keys or the model, and read HistoryRows(), which holds the window's working
// rows; the caller's list changes only on a save. Message boxes are caught and answered by a
// BoxScript, while real modal windows are handled by AnswerModal, armed before the call that opens
// them. The clock, the resources, the company directory and the install settings are set once for
// the run, and the history file is removed before each test.
TCalcRecord Record(const char8_t* name, int hope, int buy, int qty, double time) {
    TCalcRecord r;
    r.Name = K(name);
    r.HopePrice = hope;
    r.BuyPrice = buy;
    r.Quantity = qty;
    r.BuyFeePct = 0.015;
    r.SellFeePct = 0.015;
    r.TaxPct = 0.3;
    r.CalcTime = time;
    // The yield is computed only from a complete record; otherwise the result fields keep their
    // defaults, and tests can set a hope price or a yield by hand.
    if (hope > 0 && buy > 0 && qty > 0) ComputeYield(r);
    return r;
}

// Stands in for the main window and notes which fee pages were asked for. Index 1 as the current
// broker differs from a combo box's usual first entry, so taking it over can be seen.
struct FakeChooser : BrokerChooser {
    QList<int> opened;
    QStringList BrokerNames() const override { return {"키움증권", "미래에셋증권", "삼성증권"}; }
    int BrokerIndex() const override { return 1; }
    void OpenFeePage(int index) override { opened << index; }
    void OpenBrokerSite(int) override {}
};

QTableView* Grid(QWidget& w) {
    return w.findChild<QTableView*>("HygData");
}
QPushButton* Button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(name);
}
QCheckBox* CheckAll(QWidget& w) {
    return w.findChild<QCheckBox*>("CheckAll");
}
QComboBox* Sites(QWidget& w) {
    return w.findChild<QComboBox*>("CbSite");
}

// Qt's warnings and critical messages while it lives, passed on to the handler before;
// the offscreen platform's notes on what it cannot do are not faults of the window.
class WarningCatcher {
public:
    WarningCatcher() {
        // Keep() uses `active_` without a check, so it is set before the handler is installed and
        // cleared after the handler is removed. The pointer is shared by the class: just one
        // catcher may live at a time.
        active_ = this;
        previous_ = qInstallMessageHandler(Keep);
    }
    ~WarningCatcher() {
        qInstallMessageHandler(previous_);
        active_ = nullptr;
    }
    // Hands over the texts and leaves the list empty, so a second call reports what came since the
    // first.
    QStringList Take() { return std::exchange(texts_, {}); }

private:
    static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if ((type == QtWarningMsg || type == QtCriticalMsg) &&
            !text.startsWith(QLatin1String("This plugin does not support")))
            active_->texts_ << text;
        // Messages are passed on whether or not they were kept, so the test log stays complete.
        if (active_->previous_) active_->previous_(type, context, text);
    }
    static inline WarningCatcher* active_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList texts_;
};

}  // namespace

// The slots share the program folder, the clock and the desktop recorder; histories and windows
// belong to the single test.
class HistoryWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    // A fixed time makes the time stamp of a new record and the date in the workbook's name exact
    // values to compare with.
    SettableClock clock_{EncodeDate(2024, 3, 4) + EncodeTime(9, 30, 0)};
    std::unique_ptr<DesktopRecorder> desktop_;

    // Shows the window without a modal loop, so the test goes on while it is open. The result is
    // null when the window does not appear, which callers check first. The window refers to
    // `history`, so the list must outlive it.
    std::unique_ptr<TFrmHistory> Open(CalcHistory& history) {
        auto w = std::make_unique<TFrmHistory>(nullptr, history, nullptr);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }
    void ClickCell(TFrmHistory& w, int row, int col) {
        // visualRect() is in viewport coordinates, and the viewport is also the widget that takes
        // the grid's mouse events.
        QRect r = Grid(w)->visualRect(Grid(w)->model()->index(row, col));
        QTest::mouseClick(Grid(w)->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Stores through the model as a finished edit would, without opening an editor. Tests about
    // keys and focus use the real editor instead.
    void Edit(TFrmHistory& w, int row, int col, const QString& text) {
        Grid(w)->model()->setData(Grid(w)->model()->index(row, col), text, Qt::EditRole);
    }
    QString Cell(TFrmHistory& w, int row, int col) {
        return Grid(w)->model()->index(row, col).data().toString();
    }
    // Returns the history file's contents turned into UTF-8, so they can be compared with Korean
    // literals.
    QString MervokDat() {
        std::string bytes;
        ReadFileBytes(CalcHistoryPath(), bytes);
        return QString::fromStdString(ToUtf8(bytes));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // The workbook goes to Documents below the home folder. With HOME in the temporary folder
        // and XDG_CONFIG_HOME unset, neither the user's folders nor their settings are used.
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        SetProgramFolder(home_.path().toStdString() + "/");
        OpenResourceLibrary();
        SetAppClock(&clock_);
        desktop_ = std::make_unique<DesktopRecorder>();
        // The company search reads this directory; its price look-up must not go out.
        WriteLines(CodeFilePath(), {"005930=0|" + K(u8"삼성전자"), "035720=1|" + K(u8"카카오")});
        InstallConfig config = DefaultInstallConfig();
        config.quoteHost = "http://127.0.0.1:9";
        config.serviceHost = "http://127.0.0.1:9";
        SetInstall(config);
    }
    void cleanupTestCase() {
        desktop_.reset();
        // The clock is a member of this object, so the program must let go of it before the object
        // ends.
        SetAppClock(nullptr);
    }
    // Runs before each data row too, so a file saved by one case is not found by the next.
    void init() { RemoveFile(CalcHistoryPath()); }

    // Column 5 computes the yield from the hope price, column 7 the hope price from the yield.
    // `currentCol` is where the cursor must stand after the click: at the value to fill in when
    // the check fails, or still in column 1 when it passes.
    void rowChecksAndCellMoves_data() {
        QTest::addColumn<int>("hope");
        QTest::addColumn<double>("yield");
        QTest::addColumn<int>("buy");
        QTest::addColumn<int>("qty");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("message");
        QTest::addColumn<int>("currentCol");
        // No hope price: to the hope price cell.
        QTest::newRow("yield without hope") << 0 << 0.0 << 1000 << 1 << 5 << true << 4;
        // A yield but no buy price: to the buy price.
        QTest::newRow("yield, no buy price") << 0 << 5.0 << 0 << 1 << 5 << true << 16;
        QTest::newRow("hope, no buy price") << 1200 << 0.0 << 0 << 1 << 7 << true << 16;
        // Hope price and buy price there, no yield: to the yield.
        QTest::newRow("hope without yield") << 1200 << 0.0 << 1000 << 1 << 7 << true << 6;
        // The count is what is missing, yet the cursor goes to the yield: with hope and buy price
        // both there, that cell is chosen whatever the count is.
        QTest::newRow("no count") << 1200 << 0.0 << 1000 << 0 << 5 << true << 6;
        QTest::newRow("yield passes") << 13550 << 0.0 << 12000 << 37 << 5 << false << 1;
        QTest::newRow("hope passes") << 0 << 12.54 << 12000 << 37 << 7 << false << 1;
    }
    void rowChecksAndCellMoves() {
        QFETCH(int, hope);
        QFETCH(double, yield);
        QFETCH(int, buy);
        QFETCH(int, qty);
        QFETCH(int, col);
        QFETCH(bool, message);
        QFETCH(int, currentCol);
        // Built with a hope price of 0, so Record() computes no yield; the row's own values are
        // then set as they are, including pairs that do not fit together.
        TCalcRecord r = Record(u8"삼성전자", 0, buy, qty, 1);
        r.HopePrice = hope;
        r.YieldRate = yield;
        CalcHistory history{r};
        auto w = Open(history);
        QVERIFY(w);

        // The pointer is a hand exactly where the check passes.
        QTest::mouseMove(Grid(*w)->viewport(),
                         Grid(*w)->visualRect(Grid(*w)->model()->index(0, 1)).center());
        QRect cell = Grid(*w)->visualRect(Grid(*w)->model()->index(0, col));
        QTest::mouseMove(Grid(*w)->viewport(), cell.center());
        QTRY_COMPARE(Grid(*w)->viewport()->cursor().shape(),
                     message ? Qt::ArrowCursor : Qt::PointingHandCursor);

        BoxScript boxes;
        ClickCell(*w, 0, col);
        if (message) {
            QTRY_COMPARE(boxes.Shown().size(), 1);
            QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
            QCOMPARE(boxes.Shown()[0].text,
                     QStringLiteral("희망가 또는 수익률값 또는 단가와 갯수를 입력하세요."));
            QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("계산기록"));
            // The window's row still equals the caller's record, so a refused click leaves no
            // half-computed values.
            QCOMPARE(w->HistoryRows()[0], history[0]);  // nothing computed
        } else {
            // The calculation may come after the click has returned, so the change is waited for.
            QTRY_VERIFY(w->HistoryRows()[0] != history[0]);
            QVERIFY(boxes.Shown().isEmpty());
            const TCalcRecord& got = w->HistoryRows()[0];
            if (col == 5) {
                QCOMPARE(Cell(*w, 0, 6), QStringLiteral("12.54%"));
                // The sale brings 501,350 less 0.315 % for fee and tax, 499,770.75; the purchase
                // cost 444,066.60 with its fee. The gain of 55,704.15 is 12.5441 % of that cost.
                // The record keeps this value and the cell shows two decimals.
                QVERIFY(qAbs(got.YieldRate - 12.5441) < 0.0001);
            } else {
                // The way back: 12,000 with its fee is 12,001.80, times 1.1254 is 13,506.83, and
                // divided by 0.99685 about 13,549.5, which ends as 13,550.
                QCOMPARE(got.HopePrice, 13550);
                QCOMPARE(Cell(*w, 0, 4), QStringLiteral("13,550원"));
            }
        }
        // The action cell itself never becomes current.
        QCOMPARE(Grid(*w)->currentIndex().column(), currentCol);
        QTest::qWait(20);
        w->reject();
    }

    void divisionByZeroComputesNothing() {
        // Sell fee and tax summing to 100 %: the hope price has no value.
        TCalcRecord r = Record(u8"삼성전자", 0, 12000, 37, 1);
        r.YieldRate = 5;
        // 99.7 % and the tax of 0.3 % leave nothing of the sale, so the divisor in the hope price
        // formula is 0. Price, yield and count pass the row check, and the failure comes from the
        // calculation itself.
        r.SellFeePct = 99.7;
        CalcHistory history{r};
        auto w = Open(history);
        QVERIFY(w);
        BoxScript boxes;
        ClickCell(*w, 0, 7);
        QTRY_COMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
        // The caption differs from that of the row check, which tells the two warnings apart.
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("Tolvan"));
        QVERIFY(!boxes.Shown()[0].text.isEmpty());
        QCOMPARE(w->HistoryRows()[0], history[0]);
        w->reject();
    }

    void firstValueInEmptyHistoryGetsDefaults() {
        CalcHistory history;
        auto w = Open(history);
        QVERIFY(w);
        // An empty history still shows one blank row to type into. That row is no record:
        // HistoryRows() is empty and both buttons are off.
        QCOMPARE(Grid(*w)->model()->rowCount(), 1);
        QVERIFY(!Button(*w, "BtnDel")->isEnabled());
        QVERIFY(!Button(*w, "BtnSave")->isEnabled());

        // Typed through the real cell editor; Enter leaves it along the grid's path.
        QModelIndex buy = Grid(*w)->model()->index(0, 16);
        Grid(*w)->setCurrentIndex(buy);
        Grid(*w)->edit(buy);
        // The grid's editor takes the focus when it opens, so the focused widget must be the line
        // edit.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("12,000"));
        editor->insert(QStringLiteral("원"));  // QTest types Latin keys only
        QTest::keyClick(editor, Qt::Key_Return);
        // Storing the first value is what turns the blank row into a record; the editor may commit
        // it only once the event loop runs.
        QTRY_COMPARE(w->HistoryRows().size(), std::size_t(1));

        const TCalcRecord& r = w->HistoryRows()[0];
        QCOMPARE(r.BuyPrice, 12000);
        QCOMPARE(r.Quantity, 1);
        QCOMPARE(r.BuyFeePct, 0.015);
        QCOMPARE(r.SellFeePct, 0.015);
        QCOMPARE(r.TaxPct, 0.3);
        // Exact equality works because the clock stands still.
        QCOMPARE(r.CalcTime, clock_.Now());
        QCOMPARE(r.HopePrice, 0);
        QCOMPARE(Cell(*w, 0, 16), QStringLiteral("12,000"));
        QCOMPARE(Cell(*w, 0, 18), QStringLiteral("0.015%"));
        QCOMPARE(Cell(*w, 0, 22), QStringLiteral("0.3%"));
        // Enter moves from the buy price to the count, the next input column.
        QTRY_COMPARE(Grid(*w)->currentIndex().column(), 17);
        QVERIFY(Button(*w, "BtnDel")->isEnabled());
        QVERIFY(Button(*w, "BtnSave")->isEnabled());
        w->reject();
    }

    // Whole-number columns replace text they cannot read, with 1 for the count and 0 for a price,
    // and say nothing. Rate columns keep their old value and quote the rejected text in the status
    // line. `status` says which of the two a row expects.
    void editingRules_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("status");
        QTest::newRow("count text") << 17 << "abc"
                                    << "Quantity"
                                    << "1" << false;
        // The result is 1, neither 2 nor the old 3: a fraction counts as unreadable and is not cut
        // to a whole number.
        QTest::newRow("count fraction") << 17 << "2.5"
                                        << "Quantity"
                                        << "1" << false;
        QTest::newRow("count with unit") << 17 << "5주"
                                         << "Quantity"
                                         << "5" << false;
        QTest::newRow("buy price text") << 16 << "abc"
                                        << "BuyPrice"
                                        << "0" << false;
        QTest::newRow("buy price money") << 16 << "1,500원"
                                         << "BuyPrice"
                                         << "1500" << false;
        QTest::newRow("hope fraction") << 4 << "12.5"
                                       << "HopePrice"
                                       << "0" << false;
        QTest::newRow("fixed fee") << 21 << "1,500원"
                                   << "SellFeeWon"
                                   << "1500" << false;
        // The percent sign is optional decoration, as the unit and the thousands comma are in the
        // rows above.
        QTest::newRow("rate percent") << 18 << "0.25%"
                                      << "BuyFeePct"
                                      << "0.25" << false;
        QTest::newRow("rate no number") << 6 << "abc"
                                        << "YieldRate"
                                        << "7" << true;
        QTest::newRow("rate markup") << 20 << "<b>x</b>"
                                     << "SellFeePct"
                                     << "0.015" << true;
        QTest::newRow("rate two points") << 22 << "0.3.1"
                                         << "TaxPct"
                                         << "0.3" << true;
        // Blank text differs from unreadable text: the old price of 1000 stays and does not become
        // 0.
        QTest::newRow("blank keeps") << 16 << "   "
                                     << "BuyPrice"
                                     << "1000" << false;
        // The history file separates fields with a bar and records with line ends, so either one
        // inside a name would break the file; both become spaces.
        QTest::newRow("name bar") << 1 << "A|B\nC"
                                  << "Name"
                                  << "A B C" << false;
        // A code keeps its first ten characters.
        QTest::newRow("code cut") << 2 << "123456789012"
                                  << "Code"
                                  << "1234567890" << false;
        // The Korean letter at the end needs more than one byte and no longer fits. It is dropped
        // whole, since half a letter would leave unreadable text.
        QTest::newRow("name cut whole")
            << 1 << QString(79, 'x') + QStringLiteral("가") << "Name" << QString(79, 'x') << false;
    }
    void editingRules() {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, status);
        // The starting count of 3, price of 1000 and yield of 7 differ from the fallbacks 1 and 0,
        // so a kept value and a replaced one can be told apart.
        TCalcRecord r = Record(u8"삼성전자", 0, 1000, 3, 1);
        r.YieldRate = 7;
        CalcHistory history{r};
        auto w = Open(history);
        QVERIFY(w);
        Edit(*w, 0, col, text);
        const TCalcRecord& got = w->HistoryRows()[0];
        // A field name missing from this chain falls through to the code, so a new name in the
        // data rows needs a branch here.
        QString actual = field == "Quantity"     ? QString::number(got.Quantity)
                         : field == "BuyPrice"   ? QString::number(got.BuyPrice)
                         : field == "HopePrice"  ? QString::number(got.HopePrice)
                         : field == "SellFeeWon" ? QString::number(got.SellFeeWon)
                         : field == "BuyFeePct"  ? QString::number(got.BuyFeePct)
                         : field == "YieldRate"  ? QString::number(got.YieldRate)
                         : field == "TaxPct"     ? QString::number(got.TaxPct)
                         : field == "SellFeePct" ? QString::number(got.SellFeePct)
                         : field == "Name"       ? QString::fromStdString(ToUtf8(got.Name))
                                                 : QString::fromStdString(ToUtf8(got.Code));
        QCOMPARE(actual, value);
        QCOMPARE(!w->StatusText().isEmpty(), status);
        // The message has to quote the typed text itself, which the markup row relies on.
        if (status) QVERIFY(w->StatusText().contains(text));
        // The status quotes the typed text as it is, never as markup.
        QCOMPARE(w->findChild<QLabel*>("LblStatus")->textFormat(), Qt::PlainText);
        w->reject();
    }

    void yieldWaitsForTheCalculatorCell() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        double before = history[0].YieldRate;
        auto w = Open(history);
        QVERIFY(w);
        // Leaving a cell as it was keeps the exact yield, not the rounded text.
        Edit(*w, 0, 6, Cell(*w, 0, 6));
        QCOMPARE(w->HistoryRows()[0].YieldRate, before);

        Edit(*w, 0, 4, QStringLiteral("14,000원"));
        QCOMPARE(w->HistoryRows()[0].HopePrice, 14000);
        // A new hope price does not touch the yield, so the row shows an outdated yield until the
        // cell in column 5 is clicked.
        QCOMPARE(w->HistoryRows()[0].YieldRate, before);
        QCOMPARE(Cell(*w, 0, 6), QStringLiteral("12.54%"));
        ClickCell(*w, 0, 5);
        QTRY_VERIFY(w->HistoryRows()[0].YieldRate > before);
        // 14,000 × 37 is 518,000, less 0.315 % is 516,368.30. Against a cost of 444,066.60 the
        // gain is 72,301.70, or 16.28 %.
        QCOMPARE(Cell(*w, 0, 6), QStringLiteral("16.28%"));
        w->reject();
    }

    void lossRowShowsEmptyProfitAndYield() {
        CalcHistory history{Record(u8"카카오", 9000, 10000, 10, 1)};
        // The record does hold a negative profit; the cells for it and for the yield are blank
        // because of how a loss is displayed.
        QVERIFY(history[0].Profit < 0);
        auto w = Open(history);
        QVERIFY(w);
        QCOMPARE(Cell(*w, 0, 4), QStringLiteral("9,000원"));
        QCOMPARE(Cell(*w, 0, 6), QString());
        QCOMPARE(Cell(*w, 0, 8), QString());
        // 10 shares at 10,000 are 100,000, plus a buying fee of 0.015 %, which is 15.
        QCOMPARE(Cell(*w, 0, 9), QStringLiteral("100,015원"));
        QCOMPARE(Cell(*w, 0, 19), QString());  // a fixed fee of 0
        w->reject();
    }

    void sortingTwiceReversesAndClearsMarks() {
        // The times 1, 2 and 3 fix the order on opening, and the three hope prices differ, so the
        // list of prices alone identifies the order.
        CalcHistory history{Record(u8"나", 3000, 1000, 1, 1), Record(u8"b", 1000, 1000, 1, 2),
                            Record(u8"A", 2000, 1000, 1, 3)};
        auto w = Open(history);
        QVERIFY(w);
        auto hopes = [&] {
            QList<int> v;
            for (const auto& r : w->HistoryRows()) v << r.HopePrice;
            return v;
        };
        QCOMPARE(hopes(), (QList<int>{3000, 1000, 2000}));  // by time

        // The sort hint over the title of a sortable column only.
        QHeaderView* header = Grid(*w)->horizontalHeader();
        // Counts in the header's viewport coordinates, where both the hover and the click are
        // sent.
        auto sectionCentre = [&](int col) {
            return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                          header->height() / 2);
        };
        QTest::mouseMove(header->viewport(), sectionCentre(4));
        QTRY_COMPARE(header->toolTip(), QStringLiteral("여기를 클릭하면 정렬이 됩니다."));
        QTest::mouseMove(header->viewport(), sectionCentre(5));
        QTRY_COMPARE(header->toolTip(), QString());

        // A click in column 0 marks the row. Marks belong to positions, so they have to go when
        // sorting puts other records there.
        ClickCell(*w, 0, 0);
        QVERIFY(w->RowMarked(0));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(4));
        QCOMPARE(hopes(), (QList<int>{1000, 2000, 3000}));
        QVERIFY(!w->RowMarked(0));
        QVERIFY(!w->RowMarked(1));
        w->SetRowMarked(1, true);
        // The second click on the same title reverses the order, and the mark set in between is
        // cleared as well.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(4));
        QCOMPARE(hopes(), (QList<int>{3000, 2000, 1000}));
        QVERIFY(!w->RowMarked(1));

        // A title without a sort key does nothing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(10));
        QCOMPARE(hopes(), (QList<int>{3000, 2000, 1000}));

        // Names without regard to letter case.
        w->HygDataFixedCellClick(1, -1);
        QCOMPARE(hopes(), (QList<int>{2000, 1000, 3000}));
        w->HygDataFixedCellClick(1, -1);
        QCOMPARE(hopes(), (QList<int>{3000, 1000, 2000}));
        w->reject();
    }

    // A marked value of -1 stands for the box that marks the whole list, and a button of -1 means
    // that no question may come. One marked record is asked about by name, several by their count.
    void deleteQuestions_data() {
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("left");
        QTest::newRow("one, no") << QList<int>{1} << int(BoxAnswer::No)
                                 << QStringLiteral("'카카오' 종목을 삭제하시겠습니까?") << 3;
        QTest::newRow("two, cancel") << QList<int>{0, 2} << int(BoxAnswer::Cancel)
                                     << QStringLiteral("'2개' 기록을 삭제하시겠습니까?") << 3;
        QTest::newRow("one, yes") << QList<int>{1} << int(BoxAnswer::Yes)
                                  << QStringLiteral("'카카오' 종목을 삭제하시겠습니까?") << 2;
        QTest::newRow("all, yes") << QList<int>{-1} << int(BoxAnswer::Yes)
                                  << QStringLiteral("'3개' 기록을 삭제하시겠습니까?") << 0;
        QTest::newRow("none") << QList<int>{} << -1 << QString() << 3;
    }
    void deleteQuestions() {
        QFETCH(QList<int>, marked);
        QFETCH(int, button);
        QFETCH(QString, question);
        QFETCH(int, left);
        CalcHistory history{Record(u8"삼성전자", 3000, 1000, 1, 1),
                            Record(u8"카카오", 1000, 1000, 1, 2),
                            Record(u8"네이버", 2000, 1000, 1, 3)};
        auto w = Open(history);
        QVERIFY(w);
        for (int row : marked) {
            if (row < 0)
                CheckAll(*w)->click();
            else
                ClickCell(*w, row, 0);
        }
        BoxScript boxes;
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        if (button >= 0) boxes.Answer(BoxAnswer(button));
        Button(*w, "BtnDel")->click();
        if (button >= 0) {
            QCOMPARE(boxes.Shown().size(), 1);
            QCOMPARE(boxes.Shown()[0].text, question);
            QCOMPARE(boxes.Shown()[0].kind, BoxKind::Question);  // with the information icon
        } else {
            QVERIFY(boxes.Shown().isEmpty());
        }
        QCOMPARE(int(w->HistoryRows().size()), left);
        // The marks go after No and Cancel as well. Rows past the end of a shortened list must
        // also report no mark.
        for (int r = 0; r < 3; ++r) QVERIFY(!w->RowMarked(r));
        QVERIFY(!CheckAll(*w)->isChecked());
        // With the middle record deleted, the third one moves up into row 1.
        if (button == int(BoxAnswer::Yes) && left == 2)
            QCOMPARE(Cell(*w, 1, 1), QStringLiteral("네이버"));
        // An empty list cannot be exported, so the button goes off only when nothing is left.
        QCOMPARE(Button(*w, "BtnSave")->isEnabled(), left > 0);
        w->reject();
    }

    void closeAsksOnlyAfterAChange() {
        // The times run against the list order, so the window shows the second record in row 0
        // while the caller's list stays as it is.
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 2),
                            Record(u8"카카오", 9000, 10000, 10, 1)};
        const CalcHistory original = history;
        {
            auto w = Open(history);
            QVERIFY(w);
            BoxScript boxes;
            // A queued Yes makes a wrongly asked question visible twice: in the box list and as a
            // save.
            boxes.Answer(BoxAnswer::Yes);
            w->BtnCloseClick();
            QVERIFY(!w->isVisible());
            QVERIFY(boxes.Shown().isEmpty());  // the window's own sort by time is no change
            QVERIFY(!w->Saved());
        }
        // The caller's list keeps its own order, since nothing was saved.
        QCOMPARE(history, original);
        {
            auto w = Open(history);
            QVERIFY(w);
            Edit(*w, 0, 17, QStringLiteral("5"));
            BoxScript boxes;
            // At the close button Cancel does not keep the window open: it closes without saving,
            // just as No does.
            boxes.Answer(BoxAnswer::Cancel);
            w->BtnCloseClick();
            QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("바뀐 내용을 저장하시겠습니까?")});
            QVERIFY(!w->isVisible());
            QVERIFY(!w->Saved());
        }
        QCOMPARE(history, original);
        QVERIFY(!FileExists(CalcHistoryPath()));
        {
            auto w = Open(history);
            QVERIFY(w);
            // Row 0 is the record with the earlier time, the second one in the list. The bar in
            // the new name becomes a space.
            Edit(*w, 0, 1, QStringLiteral("카카오|게임즈"));
            BoxScript boxes;
            boxes.Answer(BoxAnswer::Yes);
            w->BtnCloseClick();
            QCOMPARE(boxes.Shown().size(), 1);
            QVERIFY(w->Saved());
        }
        QCOMPARE(history.size(), std::size_t(2));
        // A save hands the rows over in the window's order, so the edited record is now first in
        // the caller's list.
        QCOMPARE(QString::fromStdString(ToUtf8(history[0].Name)), QStringLiteral("카카오 게임즈"));
        // The line starts with a bar because the record has no code.
        QVERIFY(MervokDat().startsWith(QStringLiteral("|카카오 게임즈|9000|")));

        // A save that fails keeps the window open and the list as the file has it, so
        // closing still asks.
        const CalcHistory saved = history;
        const QString file = QString::fromStdString(CalcHistoryPath());
        QVERIFY(RemoveFile(CalcHistoryPath()));
        // A folder with the file's name makes the write fail whatever rights the user running the
        // test has.
        QVERIFY(QDir().mkdir(file));
        {
            auto w = Open(history);
            QVERIFY(w);
            Edit(*w, 0, 17, QStringLiteral("7"));
            BoxScript boxes;
            Button(*w, "BtnOk")->click();
            QCOMPARE(boxes.Shown().size(), 1);
            QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
            QCOMPARE(boxes.Shown()[0].text, QStringLiteral("계산기록을 저장하지 못했습니다."));
            QVERIFY(w->isVisible());
            QCOMPARE(history, saved);
            // The edit is still unsaved after the failure, so closing must ask; No then leaves
            // without another try.
            boxes.Answer(BoxAnswer::No);
            w->BtnCloseClick();
            QCOMPARE(boxes.Shown().size(), 2);
            QCOMPARE(boxes.Shown()[1].kind, BoxKind::Question);
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(history, saved);
        // The folder has to go, or later tests could not write the history file.
        QVERIFY(QDir().rmdir(file));
    }

    void workbookButtonWritesAndOpens() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        auto w = Open(history);
        QVERIFY(w);
        desktop_.reset();  // a fresh record, the old one gone first
        desktop_ = std::make_unique<DesktopRecorder>();
        // The date in the name comes from the fixed clock, the folder from HOME.
        QString expected =
            home_.path() + QStringLiteral("/Documents/Tolvan/계산기록(2024-03-04).xlsx");
        QString notice;
        bool saveDisabled = false;
        // The notice window itself, so that the button is seen while it is open.
        auto answer = test::AnswerModal<TFrmHi>([&](TFrmHi* hi) {
            notice = hi->MessageLabel()->text();
            // The button is off while the notice is open and on again afterwards, so a second
            // export cannot start in between.
            saveDisabled = !Button(*w, "BtnSave")->isEnabled();
            hi->close();
        });
        Button(*w, "BtnSave")->click();
        QVERIFY(answer->Seen());
        QCOMPARE(notice, QStringLiteral("'%1' 파일로 저장되었습니다.").arg(expected));
        QVERIFY(saveDisabled);
        QVERIFY(Button(*w, "BtnSave")->isEnabled());
        QVERIFY(FileExists(expected.toStdString()));
        // The request to open the file may come after the click has returned, so it is waited for.
        QTRY_COMPARE(desktop_->Targets(DesktopRecorder::Request::File), QStringList{expected});

        // A "Tolvan" that is a file cannot take the workbook.
        QDir(home_.path() + "/Documents/Tolvan").removeRecursively();
        QVERIFY(WriteFileAtomic((home_.path() + "/Documents/Tolvan").toStdString(), "x"));
        BoxScript boxes;
        Button(*w, "BtnSave")->click();
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
        QCOMPARE(boxes.Shown()[0].text, QStringLiteral("Excel과 연결되지 않습니다."));
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("계산기록"));
        QVERIFY(Button(*w, "BtnSave")->isEnabled());
        // With the blocking file gone, the next export can fail only for want of the module.
        RemoveFile((home_.path() + "/Documents/Tolvan").toStdString());

        // Without the writer's module the export says so, and nothing is opened.
        SetWorkbookModulePaths({home_.path().toStdString() + "/no/tolvan_workbook.so"});
        Button(*w, "BtnSave")->click();
        // Put back before the checks, since a failing check leaves the test at once and the
        // setting would remain for the tests after it.
        SetWorkbookModulePaths({});
        QCOMPARE(boxes.Shown().size(), 2);
        QCOMPARE(boxes.Shown()[1].kind, BoxKind::Warning);
        QCOMPARE(
            boxes.Shown()[1].text,
            QStringLiteral("Excel과 연결되지 않습니다.\n엑셀 저장 모듈을 불러올 수 없습니다."));
        QVERIFY(Button(*w, "BtnSave")->isEnabled());
        // Gives a late request time to arrive; the record must still hold just the one from the
        // first export.
        QTest::qWait(150);
        QCOMPARE(desktop_->Targets(DesktopRecorder::Request::File), QStringList{expected});
        w->reject();
    }

    void addingGoesThroughTheCompanySearch() {
        CalcHistory history;
        auto w = Open(history);
        QVERIFY(w);
        // A click on the grid of an empty history searches as BtnAdd does; cancelled,
        // nothing is added.
        auto cancel = test::AnswerModal<TFrmCompany>([](TFrmCompany* c) { c->reject(); });
        ClickCell(*w, 0, 4);
        // WaitSeen() rather than Seen() allows for a search that opens once the event loop runs
        // again after the grid click.
        QVERIFY(cancel->WaitSeen());
        QVERIFY(w->HistoryRows().empty());

        auto choose = test::AnswerModal<TFrmCompany>([](TFrmCompany* c) {
            c->Preselect(K(u8"카카오"));
            c->findChild<QPushButton*>("BtnOk")->click();
        });
        Button(*w, "BtnAdd")->click();
        QVERIFY(choose->Seen());
        QCOMPARE(w->HistoryRows().size(), std::size_t(1));
        const TCalcRecord& r = w->HistoryRows()[0];
        QCOMPARE(QString::fromStdString(ToUtf8(r.Name)), QStringLiteral("카카오"));
        // The code was not typed: it comes from the directory file written in initTestCase().
        QCOMPARE(r.Code, std::string("035720"));
        QCOMPARE(r.Quantity, 1);
        QCOMPARE(r.TaxPct, 0.3);
        // Straight into the hope price.
        QCOMPARE(Grid(*w)->currentIndex().column(), 4);
        // The open cell editor is a child of the grid's viewport, and here the only line edit in
        // it.
        auto* editor = Grid(*w)->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(w->focusWidget(), editor);  // focus once the window is active again
        QVERIFY(Button(*w, "BtnDel")->isEnabled());
        QVERIFY(Button(*w, "BtnSave")->isEnabled());
        w->reject();
    }

    void feePageGoesToTheMainWindow() {
        CalcHistory history;
        FakeChooser host;
        // The window is not shown; the constructor alone takes the broker names and the current
        // index from the host.
        TFrmHistory w(nullptr, history, &host);
        QCOMPARE(Sites(w)->count(), 3);
        QCOMPARE(Sites(w)->currentIndex(), 1);
        Button(w, "BtnFee")->click();
        Sites(w)->setCurrentIndex(2);
        // Setting the index in code does not send `activated`, which Qt keeps for a choice by the
        // user, so the test sends it itself.
        emit Sites(w)->activated(2);
        // The button opened the page of the current index 1, the choice in the list that of index
        // 2.
        QCOMPARE(host.opened, (QList<int>{1, 2}));
    }

    void tabAndEnterMoves() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        auto w = Open(history);
        QVERIFY(w);
        // Pairs of start and target column. The path visits the input columns, jumps from 4 and 6
        // to the buy price in 16, and stays in 22, the last one.
        const QList<QPair<int, int>> moves = {{4, 16}, {6, 16},  {16, 17}, {17, 18},
                                              {8, 9},  {21, 22}, {22, 22}, {0, 1}};
        for (auto [from, to] : moves) {
            Grid(*w)->setCurrentIndex(Grid(*w)->model()->index(0, from));
            // Odd columns are left with Tab and even ones with Enter, so the one table covers both
            // keys.
            QTest::keyClick(Grid(*w), from % 2 ? Qt::Key_Tab : Qt::Key_Return);
            QCOMPARE(Grid(*w)->currentIndex().column(), to);
        }
        w->reject();
    }

    void enterInTheEditorMovesAsTab() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        auto w = Open(history);
        QVERIFY(w);
        // Created after the window is open, so it collects what editing causes and not what
        // opening does.
        WarningCatcher warnings;
        // Typed into the real cell editor and left with the key: the value is stored and
        // the next cell is the grid's, once the event loop has run.
        const QList<QPair<int, int>> moves = {{4, 16},  {6, 16},  {16, 17}, {17, 18}, {18, 19},
                                              {19, 20}, {20, 21}, {21, 22}, {22, 22}, {1, 2}};
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
            for (auto [from, to] : moves) {
                QModelIndex cell = Grid(*w)->model()->index(0, from);
                Grid(*w)->setCurrentIndex(cell);
                Grid(*w)->edit(cell);
                auto* editor = Grid(*w)->viewport()->findChild<QLineEdit*>();
                // The keys below are sent to this editor, so it must exist and hold the focus.
                QVERIFY(editor && editor->hasFocus());
                editor->selectAll();
                // The name takes a letter; the other columns take 7, which is valid as a price, a
                // count, a fee and a rate.
                QTest::keyClicks(editor, from == 1 ? QStringLiteral("A") : QStringLiteral("7"));
                QTest::keyClick(editor, key);
                // Lets the editor close and the delayed move to the next cell happen before the
                // position is checked.
                QTest::qWait(20);
                QVERIFY2(Grid(*w)->currentIndex().column() == to,
                         qPrintable(QStringLiteral("key %1 from %2 to %3, not %4")
                                        .arg(key)
                                        .arg(from)
                                        .arg(to)
                                        .arg(Grid(*w)->currentIndex().column())));
                // Only the first character is compared, because the cells add their own unit or
                // percent sign.
                QCOMPARE(Cell(*w, 0, from).left(1), from == 1 ? QStringLiteral("A") : "7");
            }
        }
        QCOMPARE(w->HistoryRows()[0].Quantity, 7);
        QCOMPARE(w->HistoryRows()[0].TaxPct, 7.0);
        // Changing cells while an editor closes must leave no warning from Qt. Taking the texts
        // also empties the list for the second part.
        QCOMPARE(warnings.Take(), QStringList());

        // A click into another row while editing stores the value and stays where it went.
        history.push_back(Record(u8"카카오", 9000, 10000, 10, 2));
        w = Open(history);
        QVERIFY(w);
        QModelIndex quantity = Grid(*w)->model()->index(0, 17);
        Grid(*w)->setCurrentIndex(quantity);
        Grid(*w)->edit(quantity);
        auto* editor = Grid(*w)->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("5"));
        ClickCell(*w, 1, 18);
        QTest::qWait(20);
        QCOMPARE(w->HistoryRows()[0].Quantity, 5);
        // The click decides the cell: the usual step from the count to column 18 of the same row
        // must not win over it.
        QCOMPARE(Grid(*w)->currentIndex(), Grid(*w)->model()->index(1, 18));
        QCOMPARE(warnings.Take(), QStringList());
        w->reject();
    }

    // The expected result depends on Yes alone; No and Cancel both close without saving.
    void escapeAsksAfterAChange_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes saves") << int(BoxAnswer::Yes) << true;
        QTest::newRow("no") << int(BoxAnswer::No) << false;
        QTest::newRow("cancel, as the close button") << int(BoxAnswer::Cancel) << false;
    }
    void escapeAsksAfterAChange() {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        const CalcHistory original = history;
        auto w = Open(history);
        QVERIFY(w);
        Edit(*w, 0, 17, QStringLiteral("5"));
        BoxScript boxes;
        // Queued before the first Escape on purpose: should leaving the editor ask a question, the
        // box list checked below would show it.
        boxes.Answer(BoxAnswer(answer));

        // Escape in the cell editor drops that edit only.
        QModelIndex buy = Grid(*w)->model()->index(0, 16);
        Grid(*w)->setCurrentIndex(buy);
        Grid(*w)->edit(buy);
        auto* editor = Grid(*w)->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("9"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::qWait(20);
        QVERIFY(w->isVisible());
        QVERIFY(boxes.Shown().isEmpty());
        // The typed 9 is dropped, while the count changed before stays changed and gives the
        // second Escape something to ask about.
        QCOMPARE(w->HistoryRows()[0].BuyPrice, 12000);

        // Escape in the grid asks the close button's question.
        QVERIFY(Grid(*w)->hasFocus());
        QTest::keyClick(Grid(*w), Qt::Key_Escape);
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("바뀐 내용을 저장하시겠습니까?")});
        QVERIFY(!w->isVisible());
        QCOMPARE(w->Saved(), saved);
        QCOMPARE(history[0].Quantity, saved ? 5 : original[0].Quantity);
        // Without a save there is no history file, and loading then gives an empty list.
        QCOMPARE(LoadCalcHistory().size(), std::size_t(saved ? 1 : 0));
    }

    void questionsShowNamesAsPlainText() {
        // A real box this time: a name from the directory or the user is never markup.
        CalcHistory history{Record(u8"<b>카카오</b>", 1000, 1000, 1, 1)};
        auto w = Open(history);
        QVERIFY(w);
        ClickCell(*w, 0, 0);
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // No BoxScript is alive here, so a real QMessageBox appears and its text format and icon
        // can be read.
        auto watch = test::AnswerModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            format = box->textFormat();
            icon = box->icon();
            // No ends the box and keeps the record, which the count at the end confirms.
            box->button(QMessageBox::No)->click();
        });
        Button(*w, "BtnDel")->click();
        QVERIFY(watch->Seen());
        QCOMPARE(text, QStringLiteral("'<b>카카오</b>' 종목을 삭제하시겠습니까?"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(w->HistoryRows().size(), std::size_t(1));
        w->reject();
    }

    // The names select a way of leaving the window in the test below; "sort" sorts by name first
    // and then confirms.
    void leavingWithoutAChangeKeepsTheFileByteForByte_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("confirm") << "confirm";
        QTest::newRow("close button") << "close";
        QTest::newRow("window manager") << "wm";
        QTest::newRow("escape") << "escape";
        QTest::newRow("sorted, then confirm") << "sort";
        QTest::newRow("exit") << "exit";
    }
    void leavingWithoutAChangeKeepsTheFileByteForByte() {
        QFETCH(QString, how);
        // Lines the reader mends (too few fields, text where numbers belong), blank
        // lines, a bare LF, times out of order, no line end at the end.
        const std::string bytes =
            "|" + K(u8"삼성전자") +
            "|13550|12.5440975520339|12000|37|0.015|0|0.015|0|0.3|57934|444067|444000|67|"
            "501350|501350|75|1504|45360.5\r\n"
            "\r\n"
            "||0|0|5000|10|0.015|0|0.015|0|0.3|0|0|0|0|0|0|0|0|45001.25|0\r\n"
            "035720|" +
            K(u8"카카오") +
            "|abc|x|9000\n"
            "   \r\n"
            "||12.5|||3\r\n"
            "|" +
            K(u8"  이름 앞 공백") + "|100|1|100|1|0|0|0|0|0|0|0|0|0|0|0|0|0|45000";
        QVERIFY(WriteFileAtomic(CalcHistoryPath(), bytes));
        CalcHistory history = LoadCalcHistory();
        // Seven lines, of which the empty one and the one of blanks are skipped; the mended ones
        // count as records.
        QCOMPARE(history.size(), std::size_t(5));
        // The inode number is noted before the window opens. A save that writes a new file and
        // renames it over the old one would change it even with equal bytes.
        struct stat before {};
        QCOMPARE(stat(CalcHistoryPath().c_str(), &before), 0);

        BoxScript boxes;
        boxes.Answer(BoxAnswer::Yes);  // were a question asked, it would save
        if (how == "exit") {
            // The program's exit closes the window from inside its modal loop, so this case needs
            // ShowHistoryWindow() and not Open().
            auto watch = test::AnswerModal<TFrmHistory>(
                [](TFrmHistory*) { QVERIFY(CloseHistoryWindowForExit()); });
            ShowHistoryWindow(nullptr, history, nullptr);
            QVERIFY(watch->Seen());
        } else {
            auto w = Open(history);
            QVERIFY(w);
            if (how == "confirm" || how == "sort") {
                // Sorting changes the order shown but is no edit, so confirming afterwards must
                // not write the file.
                if (how == "sort") w->HygDataFixedCellClick(HistoryColumnOf(CalcField::Name), -1);
                Button(*w, "BtnOk")->click();
            } else if (how == "close") {
                w->BtnCloseClick();
            } else if (how == "wm") {
                w->close();
            } else {
                QTest::keyClick(w.get(), Qt::Key_Escape);
            }
            QVERIFY(!w->isVisible());
            QVERIFY(!w->Saved());
        }
        QVERIFY(boxes.Shown().isEmpty());
        std::string after;
        QVERIFY(ReadFileBytes(CalcHistoryPath(), after));
        // Compared as raw bytes, so the bare LF, the blank lines and the missing line end have to
        // be there still.
        QCOMPARE(QByteArray::fromStdString(after), QByteArray::fromStdString(bytes));
        struct stat now {};
        QCOMPARE(stat(CalcHistoryPath().c_str(), &now), 0);
        QCOMPARE(now.st_ino, before.st_ino);  // not even rewritten with the same bytes
        // The caller's list must also equal a fresh load, with no order or value taken over from
        // the window.
        QCOMPARE(history, LoadCalcHistory());
    }

    void oneWindowAndTheExitQuestion() {
        // With no window open nothing stands in the way of the exit, so the answer is true.
        QVERIFY(CloseHistoryWindowForExit());  // none open
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        const CalcHistory original = history;
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        BoxScript boxes;
        // The flags start with the values that would fail, so steps that did not run are noticed.
        bool second = true, keptOnCancel = false, closedOnNo = false;
        TFrmHistory* raised = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        auto watch = test::AnswerModal<TFrmHistory>([&](TFrmHistory* w) {
            modality = w->windowModality();
            // A second opening (the tray menu beneath the window) raises this one.
            CalcHistory other;
            // Returns false at once while the first window stays open; the empty list given here
            // is not shown.
            second = ShowHistoryWindow(&owner, other, nullptr);
            raised = OpenHistoryWindow();
            Edit(*w, 0, 17, QStringLiteral("5"));
            boxes.Answer(BoxAnswer::Cancel);
            // On exit Cancel keeps the window open and stops the exit, unlike at the close button,
            // where it closes without saving.
            keptOnCancel = !CloseHistoryWindowForExit() && w->isVisible();
            boxes.Answer(BoxAnswer::No);
            closedOnNo = CloseHistoryWindowForExit() && !w->isVisible();
        });
        // The result tells whether the list was saved; the No given inside makes it false.
        QVERIFY(!ShowHistoryWindow(&owner, history, nullptr));
        QVERIFY(watch->Seen());
        QCOMPARE(modality, Qt::WindowModal);
        QVERIFY(!second);
        QVERIFY(raised != nullptr);
        QVERIFY(keptOnCancel);
        QVERIFY(closedOnNo);
        QCOMPARE(boxes.Texts(), QStringList(2, QStringLiteral("바뀐 내용을 저장하시겠습니까?")));
        QCOMPARE(history, original);
        // The pointer to the open window must be cleared on closing, or the next opening would try
        // to raise a window that is gone.
        QVERIFY(OpenHistoryWindow() == nullptr);

        // Yes saves before the program ends.
        auto save = test::AnswerModal<TFrmHistory>([&](TFrmHistory* w) {
            Edit(*w, 0, 17, QStringLiteral("5"));
            boxes.Answer(BoxAnswer::Yes);
            QVERIFY(CloseHistoryWindowForExit());
        });
        QVERIFY(ShowHistoryWindow(&owner, history, nullptr));
        QVERIFY(save->Seen());
        QCOMPARE(history[0].Quantity, 5);
        // Read back from the file, to show that the save reached the disk and not just the
        // caller's list.
        CalcHistory stored = LoadCalcHistory();
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored[0].Quantity, 5);
    }

    void windowManagerCloseAsksAsTheCloseButton() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        auto w = Open(history);
        QVERIFY(w);
        Edit(*w, 0, 17, QStringLiteral("5"));
        BoxScript boxes;
        boxes.Answer(BoxAnswer::Yes);
        // Closing the QWindow takes the path a request from the window manager takes, past the
        // window's own buttons.
        w->windowHandle()->close();
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("바뀐 내용을 저장하시겠습니까?")});
        QVERIFY(!w->isVisible());
        QVERIFY(w->Saved());
        QCOMPARE(history[0].Quantity, 5);
    }

    void webWindowStaysUsableWhileOpen() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        QWidget owner;
        auto* ownerButton = new QPushButton("owner", &owner);
        ownerButton->resize(100, 30);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        int webClicks = 0, ownerClicks = 0;
        QObject::connect(ownerButton, &QPushButton::clicked, [&] { ++ownerClicks; });
        auto watch = test::AnswerModal<TFrmHistory>([&](TFrmHistory* w) {
            // A web window is a top-level window of its own, as the fee page is.
            QPushButton web("web");
            web.resize(100, 30);
            QObject::connect(&web, &QPushButton::clicked, [&] { ++webClicks; });
            web.show();
            QVERIFY(QTest::qWaitForWindowExposed(&web));
            // Clicks sent to the QWindow pass through the handling that blocks modal owners. The
            // point is the middle of a button of 100 by 30; the owner's button sits in its
            // window's corner, so the same point fits both.
            QTest::mouseClick(web.windowHandle(), Qt::LeftButton, {}, QPoint(50, 15));
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(50, 15));
            w->reject();
        });
        ShowHistoryWindow(&owner, history, nullptr);
        QVERIFY(watch->Seen());
        QCOMPARE(webClicks, 1);
        QCOMPARE(ownerClicks, 0);  // the owner waits for the history window
    }
};

// Creates the application and runs the slots. The moc code is included after it because the class
// is declared in this .cpp.
QTEST_MAIN(HistoryWindowTest)
#include "history_test.moc"
