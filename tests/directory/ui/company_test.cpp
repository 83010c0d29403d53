// The company search window and the direct-input dialog, driven through their widgets.
// The directory comes from a code.dat in a temporary program folder; prices come from
// the stand-in service over HTTP.
#include <functional>
#include <memory>

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "directory/ui/company.h"
#include "directory/ui/input.h"
#include "fixtures.h"
#include "sandbox_server.h"

using namespace tolvan;
using tolvan::test::U;

namespace {

std::string C(const QString& text) {
    return FromUtf8(text.toStdString());
}

// Not in name order on purpose: suggestions keep this order, the grid sorts.
const char8_t* const kDirectory[] = {
    u8"005930=0|삼성전자",         u8"000270=0|기아",
    u8"000660=0|SK하이닉스",       u8"293490=1|카카오게임즈",
    u8"035720=0|카카오",           u8"035420=0|NAVER",
    u8"122900=0|iMarketKorea",     u8"028300=1|HLB",
    u8"035900=1|JYP Ent.",         u8"068270=0|셀트리온",
    u8"091990=1|셀트리온헬스케어", u8"086520=1|에코프로",
    u8"196170=1|알테오젠",         u8"005380=0|현대차",
    u8"005490=0|POSCO홀딩스",
};

QStringList GridNames(const TFrmCompany& w) {
    QStringList names;
    QTableWidget* grid = w.HygCompany();
    for (int row = 0; row < grid->rowCount(); ++row) {
        QTableWidgetItem* item = grid->item(row, 1);
        names << (item ? item->text() : QString());
    }
    return names;
}

QString CurrentName(const TFrmCompany& w) {
    QTableWidgetItem* item = w.HygCompany()->item(w.HygCompany()->currentRow(), 1);
    return item ? item->text() : QString();
}

QStringList SuggestionLines(const TFrmCompany& w) {
    QStringList lines;
    for (int i = 0; i < w.LbSuggest()->count(); ++i) lines << w.LbSuggest()->item(i)->text();
    return lines;
}

// Latin letters as keys; Hangul as the input method delivers it, composed then committed.
void TypeText(QLineEdit* edit, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, static_cast<char>(c.unicode()));
            continue;
        }
        QInputMethodEvent composing(QString(c), {});
        QApplication::sendEvent(edit, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(edit, &commit);
    }
}

void ClickTab(TFrmCompany& w, int tab) {
    QTest::mouseClick(w.MDTabSet(), Qt::LeftButton, {}, w.MDTabSet()->tabRect(tab).center());
}

QPoint CellCenter(const TFrmCompany& w, int row, int column) {
    return w.HygCompany()->visualRect(w.HygCompany()->model()->index(row, column)).center();
}

void ClickRow(TFrmCompany& w, int row) {
    QTest::mouseClick(w.HygCompany()->viewport(), Qt::LeftButton, {}, CellCenter(w, row, 1));
}

void ClickTitle(TFrmCompany& w, int column) {
    QHeaderView* header = w.HygCompany()->horizontalHeader();
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
              header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Runs `work` on the modal window of type T once it is shown; a failed check closes the
// window, so the test ends instead of waiting in the dialog.
template <class T>
void WhenModal(std::function<void(T*)> work) {
    QTimer::singleShot(0, [work] {
        auto run = [&work] {
            T* window = nullptr;
            QTRY_VERIFY((window = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            work(window);
        };
        run();
        if (QTest::currentTestFailed()) {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                open->reject();
        }
    });
}

}  // namespace

class TestCompany : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fillingATabPutsEachNameUnderItsTab_data();
    void fillingATabPutsEachNameUnderItsTab();
    void choosingARowShowsThePriceAndAFailureKeepsTheLabel();
    void sortingAColumnTwiceReverses();
    void preselectChoosesTabAndRow_data();
    void preselectChoosesTabAndRow();
    void typingFindsNamesInEitherCase_data();
    void typingFindsNamesInEitherCase();
    void downAndEnterInTheSuggestionsPreselect();
    void enterWithoutSuggestionOnlyEmptiesTheBox();
    void escapeHidesSuggestionsFirstThenCloses();
    void directInputReturnsTheTypedStock();
    void cancellingDirectInputKeepsTheWindowOpen();
    void emptyTabGivesNoChoice();

private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<test::SandboxServer> sandbox_;
};

void TestCompany::initTestCase() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    SetProgramFolder(home_->path().toStdString());
    std::string file;
    for (const char8_t* line : kDirectory) file += K(line) + "\r\n";
    QVERIFY(WriteFileAtomic(ProgramFolder() + "code.dat", file));

    sandbox_ = std::make_unique<test::SandboxServer>();
    InstallConfig config = DefaultInstallConfig();
    config.quoteHost = sandbox_->BaseUrl();
    config.serviceHost = sandbox_->BaseUrl();
    config.exchangeHost = sandbox_->BaseUrl();
    SetInstall(config);
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::cleanupTestCase() {
    if (sandbox_) QCOMPARE(sandbox_->Stop(), 0);
    sandbox_.reset();
}

void TestCompany::fillingATabPutsEachNameUnderItsTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("가") << 0 << QStringList{U(u8"기아")};
    QTest::newRow("나 empty") << 1 << QStringList{QString()};
    QTest::newRow("사") << 6
                        << QStringList{U(u8"삼성전자"), U(u8"셀트리온"), U(u8"셀트리온헬스케어")};
    QTest::newRow("아") << 7 << QStringList{U(u8"알테오젠"), U(u8"에코프로")};
    QTest::newRow("카") << 10 << QStringList{U(u8"카카오"), U(u8"카카오게임즈")};
    QTest::newRow("하") << 13 << QStringList{U(u8"현대차")};
    // Case is ignored: iMarketKorea sorts between HLB and JYP.
    QTest::newRow("A") << 14 << QStringList{"HLB",   "iMarketKorea",     "JYP Ent.",
                                            "NAVER", U(u8"POSCO홀딩스"), U(u8"SK하이닉스")};
}

void TestCompany::fillingATabPutsEachNameUnderItsTab() {
    QFETCH(int, tab);
    QFETCH(QStringList, names);
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTitle(w, 1);  // a sort before the tab change must not survive it
    ClickTitle(w, 1);
    if (tab == 0) ClickTab(w, 1);
    ClickTab(w, tab);
    QCOMPARE(w.MDTabSet()->currentIndex(), tab);
    QCOMPARE(GridNames(w), names);
    QCOMPARE(w.HygCompany()->currentRow(), 0);
    QCOMPARE(w.SortDirection(0), 1);
    QCOMPARE(w.SortDirection(1), 1);
    // The market column follows the entry.
    for (int row = 0; row < static_cast<int>(w.TabEntries().size()); ++row) {
        QCOMPARE(w.HygCompany()->item(row, 1)->text().toStdString(),
                 ToUtf8(w.TabEntries()[static_cast<std::size_t>(row)].Name));
        QVERIFY(w.HygCompany()->item(row, 0) != nullptr);
    }
}

void TestCompany::choosingARowShowsThePriceAndAFailureKeepsTheLabel() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTab(w, 6);
    QVERIFY(w.LblCurrent()->text().isEmpty());
    ClickRow(w, 0);
    QCOMPARE(w.LblCurrent()->text(), U(u8"삼성전자 현재가: 71,500원"));
    QVERIFY(w.LblCurrent()->StockShown());
    QCOMPARE(w.LblCurrent()->textFormat(), Qt::PlainText);  // a listed name is never markup

    QVERIFY(sandbox_->Set("/item/main.nhn?code=068270", 500, "down"));
    ClickRow(w, 1);
    QCOMPARE(CurrentName(w), U(u8"셀트리온"));
    QCOMPARE(w.LblCurrent()->text(), U(u8"삼성전자 현재가: 71,500원"));
    QVERIFY(sandbox_->Reset());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));

    // Keyboard selection counts as choosing too.
    w.HygCompany()->setFocus();
    QTest::keyClick(w.HygCompany(), Qt::Key_Up);
    QCOMPARE(CurrentName(w), U(u8"삼성전자"));
    QTest::keyClick(w.HygCompany(), Qt::Key_Down);
    QCOMPARE(CurrentName(w), U(u8"셀트리온"));
    QVERIFY(w.LblCurrent()->text().startsWith(U(u8"셀트리온 현재가: ")));
}

void TestCompany::sortingAColumnTwiceReverses() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTab(w, 14);
    QStringList filled = GridNames(w);

    ClickTitle(w, 1);
    QCOMPARE(GridNames(w), filled);
    QCOMPARE(w.SortDirection(1), -1);
    ClickTitle(w, 1);
    QStringList reversed = filled;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(GridNames(w), reversed);

    auto markets = [&w] {
        QString order;
        for (const auto& e : w.TabEntries()) order += e.IsKospi ? 'P' : 'Q';
        return order;
    };
    ClickTitle(w, 0);
    QCOMPARE(markets(), QString("QQPPPP"));  // KOSDAQ first when ascending
    ClickTitle(w, 0);
    QCOMPARE(markets(), QString("PPPPQQ"));
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(GridNames(w)[row].toStdString(),
                 ToUtf8(w.TabEntries()[static_cast<std::size_t>(row)].Name));
    }

    // The hint belongs to the title row only.
    QHeaderView* header = w.HygCompany()->horizontalHeader();
    QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(1) + 10, 5));
    QTRY_COMPARE(w.HygCompany()->toolTip(), U(u8"여기를 클릭하면 정렬이 됩니다."));
    QTest::mouseMove(w.HygCompany()->viewport(), CellCenter(w, 4, 1));
    QTRY_VERIFY(w.HygCompany()->toolTip().isEmpty());
}

void TestCompany::preselectChoosesTabAndRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("code");
    QTest::newRow("사") << U(u8"삼성전자") << 6 << U(u8"삼성전자 현재가: 71,500원") << "005930";
    QTest::newRow("카, second row")
        << U(u8"카카오게임즈") << 10 << U(u8"카카오게임즈 현재가: 18,250원") << "293490";
    QTest::newRow("A") << "NAVER" << 14 << U(u8"NAVER 현재가: 201,000원") << "035420";
}

void TestCompany::preselectChoosesTabAndRow() {
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QString, label);
    QFETCH(QString, code);
    bool checked = false;
    WhenModal<TFrmCompany>([&](TFrmCompany* w) {
        QCOMPARE(w->MDTabSet()->currentIndex(), tab);
        QCOMPARE(CurrentName(*w), name);
        QCOMPARE(w->LblCurrent()->text(), label);
        checked = true;
        QTest::mouseClick(w->BtnOk(), Qt::LeftButton);
    });
    std::string chosenName, chosenCode;
    QVERIFY(ChooseStock(C(name), nullptr, chosenName, chosenCode));
    QVERIFY(checked);
    QCOMPARE(chosenName, C(name));
    QCOMPARE(chosenCode, code.toStdString());

    // A double click on the grid chooses as OK does; Escape gives nothing.
    QString first;
    WhenModal<TFrmCompany>([&first](TFrmCompany* w) {
        first = GridNames(*w).first();
        // An item view takes QTest's double click only after a click.
        QTest::mouseClick(w->HygCompany()->viewport(), Qt::LeftButton, {}, CellCenter(*w, 0, 1));
        QTest::mouseDClick(w->HygCompany()->viewport(), Qt::LeftButton, {}, CellCenter(*w, 0, 1));
    });
    QVERIFY(ChooseStock(C(name), nullptr, chosenName, chosenCode));
    QCOMPARE(chosenName, C(first));

    WhenModal<TFrmCompany>(
        [](TFrmCompany* w) { QTest::keyClick(w->HygCompany(), Qt::Key_Escape); });
    QVERIFY(!ChooseStock(C(name), nullptr, chosenName, chosenCode));
    QVERIFY(chosenName.empty());
    QVERIFY(chosenCode.empty());
}

void TestCompany::typingFindsNamesInEitherCase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("lower") << "naver" << QStringList{"NAVER"};
    QTest::newRow("upper") << "NAVER" << QStringList{"NAVER"};
    QTest::newRow("mixed, inside") << "aVe" << QStringList{"NAVER"};
    QTest::newRow("upper finds lower") << "IMARKET" << QStringList{"iMarketKorea"};
    QTest::newRow("Latin before Hangul") << "sk" << QStringList{U(u8"SK하이닉스")};
    // Directory order, not name order.
    QTest::newRow("Hangul") << U(u8"카카오") << QStringList{U(u8"카카오게임즈"), U(u8"카카오")};
    QTest::newRow("inside Hangul")
        << U(u8"트리온") << QStringList{U(u8"셀트리온"), U(u8"셀트리온헬스케어")};
    QTest::newRow("nothing") << "zz" << QStringList{};
}

void TestCompany::typingFindsNamesInEitherCase() {
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TypeText(w.EdCompany(), typed);
    QCOMPARE(w.EdCompany()->text(), typed);
    QCOMPARE(SuggestionLines(w), lines);
    QCOMPARE(w.LbSuggest()->isVisible(), !lines.isEmpty());
    QCOMPARE(static_cast<int>(w.SuggestEntries().size()), lines.size());

    // Backspace keeps the list as it was.
    if (!lines.isEmpty() && typed.size() > 1) {
        QTest::keyClick(w.EdCompany(), Qt::Key_Backspace);
        QCOMPARE(SuggestionLines(w), lines);
    }
}

void TestCompany::downAndEnterInTheSuggestionsPreselect() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.EdCompany()->setFocus();
    TypeText(w.EdCompany(), U(u8"카카오"));
    QTest::keyClick(w.EdCompany(), Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.LbSuggest()));
    QCOMPARE(w.LbSuggest()->currentRow(), 0);
    QTest::keyClick(w.LbSuggest(), Qt::Key_Return);
    QVERIFY(w.LbSuggest()->isHidden());
    QVERIFY(w.EdCompany()->text().isEmpty());
    QCOMPARE(w.MDTabSet()->currentIndex(), 10);
    QCOMPARE(CurrentName(w), U(u8"카카오게임즈"));
    QCOMPARE(w.LblCurrent()->text(), U(u8"카카오게임즈 현재가: 18,250원"));
    QVERIFY(w.isVisible());

    // A double click on a line does the same.
    QTest::keyClicks(w.EdCompany(), "aver");
    QListWidget* list = w.LbSuggest();
    QPoint line = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
    QVERIFY(list->isHidden());
    QVERIFY(w.EdCompany()->text().isEmpty());
    QCOMPARE(w.MDTabSet()->currentIndex(), 14);
    QCOMPARE(CurrentName(w), QString("NAVER"));
}

void TestCompany::enterWithoutSuggestionOnlyEmptiesTheBox() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.EdCompany()->setFocus();
    QTest::keyClicks(w.EdCompany(), "nav");
    QVERIFY(w.LbSuggest()->isVisible());
    QTest::keyClick(w.EdCompany(), Qt::Key_Return);
    QVERIFY(w.EdCompany()->text().isEmpty());
    QVERIFY(w.LbSuggest()->isHidden());
    QCOMPARE(w.MDTabSet()->currentIndex(), 0);
    QCOMPARE(CurrentName(w), U(u8"기아"));
    QVERIFY(w.LblCurrent()->text().isEmpty());
    QVERIFY(w.isVisible());
    QCOMPARE(w.result(), 0);
}

void TestCompany::escapeHidesSuggestionsFirstThenCloses() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.EdCompany()->setFocus();
    QTest::keyClicks(w.EdCompany(), "nav");
    QVERIFY(w.LbSuggest()->isVisible());
    QTest::keyClick(w.EdCompany(), Qt::Key_Escape);
    QVERIFY(w.EdCompany()->text().isEmpty());
    QVERIFY(w.LbSuggest()->isHidden());
    QVERIFY(w.isVisible());
    QTest::keyClick(w.EdCompany(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), static_cast<int>(QDialog::Rejected));
}

void TestCompany::directInputReturnsTheTypedStock() {
    bool sawDialog = false;
    WhenModal<TFrmCompany>([&sawDialog](TFrmCompany* w) {
        ClickRow(*w, 0);  // a grid choice is dropped by direct input
        WhenModal<TFrmInput>([&sawDialog](TFrmInput* input) {
            QCOMPARE(input->EdCode()->text(), QString("005930"));
            QCOMPARE(input->EdName()->text(), U(u8"삼성전자"));
            sawDialog = true;
            // Enter anywhere confirms.
            QTest::keyClick(input->EdName(), Qt::Key_Return);
        });
        QTest::mouseClick(w->BtnInput(), Qt::LeftButton);
    });
    std::string name, code;
    QVERIFY(ChooseStock("", nullptr, name, code));
    QVERIFY(sawDialog);
    QCOMPARE(code, std::string("005930"));
    QCOMPARE(name, K(u8"삼성전자"));

    // Typed texts are cut to 6 and 40 bytes and need not be listed.
    WhenModal<TFrmCompany>([](TFrmCompany* w) {
        WhenModal<TFrmInput>([](TFrmInput* input) {
            input->EdCode()->setText("A1234567");
            input->EdName()->setText(U(u8"가나다라마바사아자차카타파하가나다라마바사아"));
            QTest::mouseClick(input->BtnOk(), Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnInput(), Qt::LeftButton);
    });
    QVERIFY(ChooseStock("", nullptr, name, code));
    QCOMPARE(code, std::string("A12345"));
    QCOMPARE(name, K(u8"가나다라마바사아자차카타파하가나다라마바"));
}

void TestCompany::cancellingDirectInputKeepsTheWindowOpen() {
    bool stayed = false;
    WhenModal<TFrmCompany>([&stayed](TFrmCompany* w) {
        WhenModal<TFrmInput>(
            [](TFrmInput* input) { QTest::keyClick(input->EdCode(), Qt::Key_Escape); });
        QTest::mouseClick(w->BtnInput(), Qt::LeftButton);
        stayed = w->isVisible() && QApplication::activeModalWidget() == w;
        QTest::keyClick(w->HygCompany(), Qt::Key_Escape);
    });
    std::string name = "x", code = "y";
    QVERIFY(!ChooseStock("", nullptr, name, code));
    QVERIFY(stayed);
    QVERIFY(name.empty());
    QVERIFY(code.empty());
}

void TestCompany::emptyTabGivesNoChoice() {
    WhenModal<TFrmCompany>([](TFrmCompany* w) {
        ClickTab(*w, 1);
        QCOMPARE(GridNames(*w), QStringList{QString()});
        ClickRow(*w, 0);
        QVERIFY(w->LblCurrent()->text().isEmpty());
        QTest::mouseClick(w->BtnOk(), Qt::LeftButton);
    });
    std::string name, code;
    QVERIFY(!ChooseStock("", nullptr, name, code));
    QVERIFY(name.empty());
    QVERIFY(code.empty());
}

QTEST_MAIN(TestCompany)
#include "company_test.moc"
