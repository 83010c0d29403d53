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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "calc/history_store.h"
#include "calc/ui/fee_pages.h"
#include "calc/ui/history.h"
#include "calc/ui/history_grid.h"
#include "directory/code_directory.h"
#include "directory/ui/company.h"
#include "gui/hi.h"
#include "gui/resources.h"

using namespace tolvan;

namespace {

// Watches for the next modal widget; dropping it stops the watch, so that an answer a
// test did not need cannot answer a later question.
struct Answer {
    bool seen = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QPointer<QTimer> timer;
    ~Answer() { delete timer.data(); }
};

// Answers the next modal widget of type W (a message box, the notice) with `act`.
template <typename W>
std::shared_ptr<Answer> AnswerNext(std::function<void(W*)> act) {
    auto answer = std::make_shared<Answer>();
    answer->timer = new QTimer(qApp);
    answer->timer->setInterval(10);
    std::weak_ptr<Answer> weak = answer;
    QObject::connect(answer->timer, &QTimer::timeout, [weak, act] {
        auto answer = weak.lock();
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!answer || !w || !w->isVisible()) return;
        answer->timer->stop();
        answer->seen = true;
        answer->title = w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            answer->text = box->text();
            answer->icon = box->icon();
            answer->format = box->textFormat();
        }
        act(w);
    });
    answer->timer->start();
    return answer;
}

std::shared_ptr<Answer> AnswerBox(QMessageBox::StandardButton button) {
    return AnswerNext<QMessageBox>([button](QMessageBox* box) { box->button(button)->click(); });
}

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
    if (hope > 0 && buy > 0 && qty > 0) ComputeYield(r);
    return r;
}

struct FakeHost : FeePageHost {
    QList<int> opened;
    QStringList BrokerNames() override { return {"키움증권", "미래에셋증권", "삼성증권"}; }
    int BrokerIndex() override { return 1; }
    void OpenFeePage(int index) override { opened << index; }
};

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    SettableClock clock_{EncodeDate(2024, 3, 4) + EncodeTime(9, 30, 0)};
    QList<QString> opened_;

    std::unique_ptr<TFrmHistory> Open(CalcHistory& history) {
        auto w = std::make_unique<TFrmHistory>(nullptr, history, nullptr);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }
    void ClickCell(TFrmHistory& w, int row, int col) {
        QRect r = w.HygData->visualRect(w.HygData->model()->index(row, col));
        QTest::mouseClick(w.HygData->viewport(), Qt::LeftButton, {}, r.center());
    }
    void Edit(TFrmHistory& w, int row, int col, const QString& text) {
        w.HygData->model()->setData(w.HygData->model()->index(row, col), text, Qt::EditRole);
    }
    QString Cell(TFrmHistory& w, int row, int col) {
        return w.HygData->model()->index(row, col).data().toString();
    }
    QString MervokDat() {
        std::string bytes;
        ReadFileBytes(CalcHistoryPath(), bytes);
        return QString::fromStdString(ToUtf8(bytes));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        SetProgramFolder(home_.path().toStdString() + "/");
        OpenResourceLibrary();
        SetAppClock(&clock_);
        SetHistoryFileOpener([this](const QString& path) { opened_ << path; });
        // The company search reads this directory; its price look-up must not go out.
        WriteLines(CodeFilePath(), {"005930=0|" + K(u8"삼성전자"), "035720=1|" + K(u8"카카오")});
        InstallConfig config = DefaultInstallConfig();
        config.quoteHost = "http://127.0.0.1:9";
        config.serviceHost = "http://127.0.0.1:9";
        SetInstall(config);
    }
    void cleanupTestCase() { SetAppClock(nullptr); }
    void init() { RemoveFile(CalcHistoryPath()); }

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
        TCalcRecord r = Record(u8"삼성전자", 0, buy, qty, 1);
        r.HopePrice = hope;
        r.YieldRate = yield;
        CalcHistory history{r};
        auto w = Open(history);
        QVERIFY(w);

        // The pointer is a hand exactly where the check passes.
        QTest::mouseMove(w->HygData->viewport(),
                         w->HygData->visualRect(w->HygData->model()->index(0, 1)).center());
        QRect cell = w->HygData->visualRect(w->HygData->model()->index(0, col));
        QTest::mouseMove(w->HygData->viewport(), cell.center());
        QTRY_COMPARE(w->HygData->viewport()->cursor().shape(),
                     message ? Qt::ArrowCursor : Qt::PointingHandCursor);

        auto answer = AnswerBox(QMessageBox::Ok);
        ClickCell(*w, 0, col);
        if (message) {
            QTRY_VERIFY(answer->seen);
            QCOMPARE(answer->text,
                     QStringLiteral("희망가 또는 수익률값 또는 단가와 갯수를 입력하세요."));
            QCOMPARE(answer->title, QStringLiteral("계산기록"));
            QCOMPARE(w->HistoryRows()[0], history[0]);  // nothing computed
        } else {
            QTRY_VERIFY(w->HistoryRows()[0] != history[0]);
            QVERIFY(!answer->seen);
            const TCalcRecord& got = w->HistoryRows()[0];
            if (col == 5) {
                QCOMPARE(Cell(*w, 0, 6), QStringLiteral("12.54%"));
                QVERIFY(qAbs(got.YieldRate - 12.5441) < 0.0001);
            } else {
                QCOMPARE(got.HopePrice, 13550);
                QCOMPARE(Cell(*w, 0, 4), QStringLiteral("13,550원"));
            }
        }
        // The action cell itself never becomes current.
        QCOMPARE(w->HygData->currentIndex().column(), currentCol);
        QTest::qWait(20);
        w->reject();
    }

    void divisionByZeroComputesNothing() {
        // Sell fee and tax summing to 100 %: the hope price has no value.
        TCalcRecord r = Record(u8"삼성전자", 0, 12000, 37, 1);
        r.YieldRate = 5;
        r.SellFeePct = 99.7;
        CalcHistory history{r};
        auto w = Open(history);
        QVERIFY(w);
        auto answer = AnswerBox(QMessageBox::Ok);
        ClickCell(*w, 0, 7);
        QTRY_VERIFY(answer->seen);
        QCOMPARE(answer->title, QStringLiteral("Tolvan"));
        QVERIFY(!answer->text.isEmpty());
        QCOMPARE(w->HistoryRows()[0], history[0]);
        w->reject();
    }

    void firstValueInEmptyHistoryGetsDefaults() {
        CalcHistory history;
        auto w = Open(history);
        QVERIFY(w);
        QCOMPARE(w->HygData->model()->rowCount(), 1);
        QVERIFY(!w->BtnDel->isEnabled());
        QVERIFY(!w->BtnSave->isEnabled());

        // Typed through the real cell editor; Enter leaves it along the grid's path.
        QModelIndex buy = w->HygData->model()->index(0, 16);
        w->HygData->setCurrentIndex(buy);
        w->HygData->edit(buy);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("12,000"));
        editor->insert(QStringLiteral("원"));  // QTest types Latin keys only
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w->HistoryRows().size(), std::size_t(1));

        const TCalcRecord& r = w->HistoryRows()[0];
        QCOMPARE(r.BuyPrice, 12000);
        QCOMPARE(r.Quantity, 1);
        QCOMPARE(r.BuyFeePct, 0.015);
        QCOMPARE(r.SellFeePct, 0.015);
        QCOMPARE(r.TaxPct, 0.3);
        QCOMPARE(r.CalcTime, clock_.Now());
        QCOMPARE(r.HopePrice, 0);
        QCOMPARE(Cell(*w, 0, 16), QStringLiteral("12,000"));
        QCOMPARE(Cell(*w, 0, 18), QStringLiteral("0.015%"));
        QCOMPARE(Cell(*w, 0, 22), QStringLiteral("0.3%"));
        QTRY_COMPARE(w->HygData->currentIndex().column(), 17);
        QVERIFY(w->BtnDel->isEnabled());
        QVERIFY(w->BtnSave->isEnabled());
        w->reject();
    }

    void editingRules_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("status");
        QTest::newRow("count text") << 17 << "abc"
                                    << "Quantity"
                                    << "1" << false;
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
        QTest::newRow("blank keeps") << 16 << "   "
                                     << "BuyPrice"
                                     << "1000" << false;
        QTest::newRow("name bar") << 1 << "A|B\nC"
                                  << "Name"
                                  << "A B C" << false;
        QTest::newRow("code cut") << 2 << "123456789012"
                                  << "Code"
                                  << "1234567890" << false;
        QTest::newRow("name cut whole")
            << 1 << QString(79, 'x') + QStringLiteral("가") << "Name" << QString(79, 'x') << false;
    }
    void editingRules() {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, status);
        TCalcRecord r = Record(u8"삼성전자", 0, 1000, 3, 1);
        r.YieldRate = 7;
        CalcHistory history{r};
        auto w = Open(history);
        QVERIFY(w);
        Edit(*w, 0, col, text);
        const TCalcRecord& got = w->HistoryRows()[0];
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
        QCOMPARE(w->HistoryRows()[0].YieldRate, before);
        QCOMPARE(Cell(*w, 0, 6), QStringLiteral("12.54%"));
        ClickCell(*w, 0, 5);
        QTRY_VERIFY(w->HistoryRows()[0].YieldRate > before);
        QCOMPARE(Cell(*w, 0, 6), QStringLiteral("16.28%"));
        w->reject();
    }

    void lossRowShowsEmptyProfitAndYield() {
        CalcHistory history{Record(u8"카카오", 9000, 10000, 10, 1)};
        QVERIFY(history[0].Profit < 0);
        auto w = Open(history);
        QVERIFY(w);
        QCOMPARE(Cell(*w, 0, 4), QStringLiteral("9,000원"));
        QCOMPARE(Cell(*w, 0, 6), QString());
        QCOMPARE(Cell(*w, 0, 8), QString());
        QCOMPARE(Cell(*w, 0, 9), QStringLiteral("100,015원"));
        QCOMPARE(Cell(*w, 0, 19), QString());  // a fixed fee of 0
        w->reject();
    }

    void sortingTwiceReversesAndClearsMarks() {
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
        QHeaderView* header = w->HygData->horizontalHeader();
        auto sectionCentre = [&](int col) {
            return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                          header->height() / 2);
        };
        QTest::mouseMove(header->viewport(), sectionCentre(4));
        QTRY_COMPARE(header->toolTip(), QStringLiteral("여기를 클릭하면 정렬이 됩니다."));
        QTest::mouseMove(header->viewport(), sectionCentre(5));
        QTRY_COMPARE(header->toolTip(), QString());

        ClickCell(*w, 0, 0);
        QVERIFY(w->RowMarked(0));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(4));
        QCOMPARE(hopes(), (QList<int>{1000, 2000, 3000}));
        QVERIFY(!w->RowMarked(0));
        QVERIFY(!w->RowMarked(1));
        w->SetRowMarked(1, true);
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

    void deleteQuestions_data() {
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("left");
        QTest::newRow("one, no") << QList<int>{1} << int(QMessageBox::No)
                                 << QStringLiteral("'카카오' 종목을 삭제하시겠습니까?") << 3;
        QTest::newRow("two, cancel") << QList<int>{0, 2} << int(QMessageBox::Cancel)
                                     << QStringLiteral("'2개' 기록을 삭제하시겠습니까?") << 3;
        QTest::newRow("one, yes") << QList<int>{1} << int(QMessageBox::Yes)
                                  << QStringLiteral("'카카오' 종목을 삭제하시겠습니까?") << 2;
        QTest::newRow("all, yes") << QList<int>{-1} << int(QMessageBox::Yes)
                                  << QStringLiteral("'3개' 기록을 삭제하시겠습니까?") << 0;
        QTest::newRow("none") << QList<int>{} << 0 << QString() << 3;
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
                w->CheckAll->click();
            else
                ClickCell(*w, row, 0);
        }
        std::shared_ptr<Answer> answer;
        if (button) answer = AnswerBox(QMessageBox::StandardButton(button));
        w->BtnDel->click();
        if (answer) {
            QVERIFY(answer->seen);
            QCOMPARE(answer->text, question);
            QCOMPARE(answer->icon, QMessageBox::Information);
            QCOMPARE(answer->format, Qt::PlainText);  // a name is never markup
        }
        QCOMPARE(int(w->HistoryRows().size()), left);
        for (int r = 0; r < 3; ++r) QVERIFY(!w->RowMarked(r));
        QVERIFY(!w->CheckAll->isChecked());
        if (button == QMessageBox::Yes && left == 2)
            QCOMPARE(Cell(*w, 1, 1), QStringLiteral("네이버"));
        QCOMPARE(w->BtnSave->isEnabled(), left > 0);
        w->reject();
    }

    void closeAsksOnlyAfterAChange() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 2),
                            Record(u8"카카오", 9000, 10000, 10, 1)};
        const CalcHistory original = history;
        {
            auto w = Open(history);
            QVERIFY(w);
            auto answer = AnswerBox(QMessageBox::Yes);
            w->BtnCloseClick();
            QVERIFY(!w->isVisible());
            QVERIFY(!answer->seen);  // the window's own sort by time is no change
            QVERIFY(!w->Saved());
        }
        QCOMPARE(history, original);
        {
            auto w = Open(history);
            QVERIFY(w);
            Edit(*w, 0, 17, QStringLiteral("5"));
            auto answer = AnswerBox(QMessageBox::Cancel);
            w->BtnCloseClick();
            QVERIFY(answer->seen);
            QCOMPARE(answer->text, QStringLiteral("바뀐 내용을 저장하시겠습니까?"));
            QVERIFY(!w->isVisible());
            QVERIFY(!w->Saved());
        }
        QCOMPARE(history, original);
        QVERIFY(!FileExists(CalcHistoryPath()));
        {
            // Escape closes at once, without the question.
            auto w = Open(history);
            QVERIFY(w);
            Edit(*w, 0, 17, QStringLiteral("5"));
            auto answer = AnswerBox(QMessageBox::Yes);
            QTest::keyClick(w.get(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
            QVERIFY(!answer->seen);
            QVERIFY(!w->Saved());
        }
        QCOMPARE(history, original);
        {
            auto w = Open(history);
            QVERIFY(w);
            Edit(*w, 0, 1, QStringLiteral("카카오|게임즈"));
            auto answer = AnswerBox(QMessageBox::Yes);
            w->BtnCloseClick();
            QVERIFY(answer->seen);
            QVERIFY(w->Saved());
        }
        QCOMPARE(history.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(ToUtf8(history[0].Name)), QStringLiteral("카카오 게임즈"));
        QVERIFY(MervokDat().startsWith(QStringLiteral("|카카오 게임즈|9000|")));

        // A save that fails keeps the window open and the list as the file has it, so
        // closing still asks.
        const CalcHistory saved = history;
        const QString file = QString::fromStdString(CalcHistoryPath());
        QVERIFY(RemoveFile(CalcHistoryPath()));
        QVERIFY(QDir().mkdir(file));
        {
            auto w = Open(history);
            QVERIFY(w);
            Edit(*w, 0, 17, QStringLiteral("7"));
            auto warning = AnswerBox(QMessageBox::Ok);
            w->BtnOk->click();
            QVERIFY(warning->seen);
            QCOMPARE(warning->text, QStringLiteral("계산기록을 저장하지 못했습니다."));
            QVERIFY(w->isVisible());
            QCOMPARE(history, saved);
            auto question = AnswerBox(QMessageBox::No);
            w->BtnCloseClick();
            QVERIFY(question->seen);
            QCOMPARE(question->icon, QMessageBox::Information);
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(history, saved);
        QVERIFY(QDir().rmdir(file));
    }

    void workbookButtonWritesAndOpens() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        auto w = Open(history);
        QVERIFY(w);
        opened_.clear();
        QString expected =
            home_.path() + QStringLiteral("/Documents/Tolvan/계산기록(2024-03-04).xlsx");
        QString notice;
        bool saveDisabled = false;
        auto answer = AnswerNext<TFrmHi>([&](TFrmHi* hi) {
            notice = hi->MessageLabel()->text();
            saveDisabled = !w->BtnSave->isEnabled();
            hi->close();
        });
        w->BtnSave->click();
        QVERIFY(answer->seen);
        QCOMPARE(notice, QStringLiteral("'%1' 파일로 저장되었습니다.").arg(expected));
        QVERIFY(saveDisabled);
        QVERIFY(w->BtnSave->isEnabled());
        QVERIFY(FileExists(expected.toStdString()));
        QTRY_COMPARE(opened_, QList<QString>{expected});

        // A "Tolvan" that is a file cannot take the workbook.
        QDir(home_.path() + "/Documents/Tolvan").removeRecursively();
        QVERIFY(WriteFileAtomic((home_.path() + "/Documents/Tolvan").toStdString(), "x"));
        auto warning = AnswerBox(QMessageBox::Ok);
        w->BtnSave->click();
        QVERIFY(warning->seen);
        QCOMPARE(warning->text, QStringLiteral("Excel과 연결되지 않습니다."));
        QCOMPARE(warning->title, QStringLiteral("계산기록"));
        QVERIFY(w->BtnSave->isEnabled());
        RemoveFile((home_.path() + "/Documents/Tolvan").toStdString());
        w->reject();
    }

    void addingGoesThroughTheCompanySearch() {
        CalcHistory history;
        auto w = Open(history);
        QVERIFY(w);
        // A click on the grid of an empty history searches as BtnAdd does; cancelled,
        // nothing is added.
        auto cancel = AnswerNext<TFrmCompany>([](TFrmCompany* c) { c->reject(); });
        ClickCell(*w, 0, 4);
        QTRY_VERIFY(cancel->seen);
        QVERIFY(w->HistoryRows().empty());

        auto choose = AnswerNext<TFrmCompany>([](TFrmCompany* c) {
            c->Preselect(K(u8"카카오"));
            c->BtnOk()->click();
        });
        w->BtnAdd->click();
        QVERIFY(choose->seen);
        QCOMPARE(w->HistoryRows().size(), std::size_t(1));
        const TCalcRecord& r = w->HistoryRows()[0];
        QCOMPARE(QString::fromStdString(ToUtf8(r.Name)), QStringLiteral("카카오"));
        QCOMPARE(r.Code, std::string("035720"));
        QCOMPARE(r.Quantity, 1);
        QCOMPARE(r.TaxPct, 0.3);
        // Straight into the hope price.
        QCOMPARE(w->HygData->currentIndex().column(), 4);
        auto* editor = w->HygData->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(w->focusWidget(), editor);  // focus once the window is active again
        QVERIFY(w->BtnDel->isEnabled());
        QVERIFY(w->BtnSave->isEnabled());
        w->reject();
    }

    void feePageGoesToTheMainWindow() {
        CalcHistory history;
        FakeHost host;
        TFrmHistory w(nullptr, history, &host);
        QCOMPARE(w.CbSite->count(), 3);
        QCOMPARE(w.CbSite->currentIndex(), 1);
        w.BtnFee->click();
        w.CbSite->setCurrentIndex(2);
        emit w.CbSite->activated(2);
        QCOMPARE(host.opened, (QList<int>{1, 2}));
    }

    void tabAndEnterMoves() {
        CalcHistory history{Record(u8"삼성전자", 13550, 12000, 37, 1)};
        auto w = Open(history);
        QVERIFY(w);
        const QList<QPair<int, int>> moves = {{4, 16}, {6, 16},  {16, 17}, {17, 18},
                                              {8, 9},  {21, 22}, {22, 22}, {0, 1}};
        for (auto [from, to] : moves) {
            w->HygData->setCurrentIndex(w->HygData->model()->index(0, from));
            QTest::keyClick(w->HygData, from % 2 ? Qt::Key_Tab : Qt::Key_Return);
            QCOMPARE(w->HygData->currentIndex().column(), to);
        }
        w->reject();
    }
};

QTEST_MAIN(HistoryWindowTest)
#include "history_test.moc"
