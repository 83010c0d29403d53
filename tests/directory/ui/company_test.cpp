// The company search window and the direct-input dialog, driven through their widgets.
// The directory comes from a code.dat in a temporary program folder; prices come from
// the stand-in service over HTTP.
#include <cstdio>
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
#include <QWindow>
#include <QtTest>

#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "directory/ui/company.h"
#include "directory/ui/input.h"
#include "fixtures.h"
#include "gui/async.h"
#include "gui/desktop.h"
#include "modal.h"
#include "sandbox_server.h"

using namespace tolvan;
using tolvan::test::U;

namespace {

// Turns a widget's text into the byte encoding in which ChooseStock takes and returns names;
// comparing raw UTF-8 with those names would fail for Hangul.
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

// This and the next five helpers look widgets up by object name and type. findChild gives null
// when either does not match, and the callers use the result unchecked, so a renamed widget has to
// be renamed here too.
QTabBar* Tabs(const QWidget& w) {
    return w.findChild<QTabBar*>("MDTabSet");
}
QTableWidget* Grid(const QWidget& w) {
    return w.findChild<QTableWidget*>("HygCompany");
}
PriceLabel* Price(const QWidget& w) {
    return w.findChild<PriceLabel*>("LblCurrent");
}
CompanyEdit* NameBox(const QWidget& w) {
    return w.findChild<CompanyEdit*>("EdCompany");
}
QListWidget* Suggestions(const QWidget& w) {
    return w.findChild<QListWidget*>("LbSuggest");
}
QPushButton* Button(const QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(name);
}
QLineEdit* Field(const QWidget& w, const char* name) {
    return w.findChild<QLineEdit*>(name);
}

// Reads column 1, which holds the names; column 0 is the market. A cell without an item counts as
// an empty text, so a tab without entries, which still has one blank row, reads as a list with one
// empty string.
QStringList GridNames(const TFrmCompany& w) {
    QStringList names;
    QTableWidget* grid = Grid(w);
    for (int row = 0; row < grid->rowCount(); ++row) {
        QTableWidgetItem* item = grid->item(row, 1);
        names << (item ? item->text() : QString());
    }
    return names;
}

// Gives an empty text when no row is current, because item() returns null for row -1.
QString CurrentName(const TFrmCompany& w) {
    QTableWidgetItem* item = Grid(w)->item(Grid(w)->currentRow(), 1);
    return item ? item->text() : QString();
}

// Top to bottom as shown, so callers can compare the order as well as the content.
QStringList SuggestionLines(const TFrmCompany& w) {
    QStringList lines;
    for (int i = 0; i < Suggestions(w)->count(); ++i) lines << Suggestions(w)->item(i)->text();
    return lines;
}

// Latin letters as keys; Hangul as the input method delivers it, composed then committed.
void TypeText(QLineEdit* edit, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, static_cast<char>(c.unicode()));
            continue;
        }
        // The composing event only shows a preliminary character and leaves text() unchanged; the
        // commit event is the one that inserts it. Sending both covers code that reacts to either.
        QInputMethodEvent composing(QString(c), {});
        QApplication::sendEvent(edit, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(edit, &commit);
    }
}

// A click on the tab that is already current changes nothing, so a test that needs a refill has to
// leave the tab first.
void ClickTab(TFrmCompany& w, int tab) {
    QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(tab).center());
}

// visualRect answers in coordinates of the viewport, so the point is valid only for events sent to
// Grid(w)->viewport(), not to the grid itself.
QPoint CellCenter(const TFrmCompany& w, int row, int column) {
    return Grid(w)->visualRect(Grid(w)->model()->index(row, column)).center();
}

void ClickRow(TFrmCompany& w, int row) {
    QTest::mouseClick(Grid(w)->viewport(), Qt::LeftButton, {}, CellCenter(w, row, 1));
}

// Section positions are relative to the header's viewport, which is therefore the widget that gets
// the click. The middle of the section keeps clear of the edges, where a press would resize the
// column.
void ClickTitle(TFrmCompany& w, int column) {
    QHeaderView* header = Grid(w)->horizontalHeader();
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
              header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Runs `work` on the modal window of type T once it is shown; the watch tells whether it
// came (a failed check closes the window, so the test ends instead of waiting in it).
template <class T>
std::shared_ptr<test::ModalWatch> WhenModal(std::function<void(T*)> work) {
    // The lambda keeps its own copy of work because it runs later, inside the modal loop, when
    // this function has returned. Whatever work captures by reference must live until that window
    // is closed.
    return test::AnswerModal<T>([work](T* window) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        work(window);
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
    void aStalledPriceLeavesTheWindowAnswering();
    void onlyTheLatestChoiceShowsItsPrice();
    void aThousandChoicesOnAStalledHostAskOnce();
    void closingWhileAPriceIsOnTheWay();
    void theDirectoryFetchRunsOffTheUiThread();
    void modalToItsOwnerOnly();

private:
    // Has to outlive every test: the folder and the code.dat in it are removed when this object is
    // destroyed.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<test::SandboxServer> sandbox_;
};

void TestCompany::initTestCase() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    SetProgramFolder(home_->path().toStdString());
    std::string file;
    // Each line reads code, equals sign, market digit, bar, name. K() converts it to the encoding
    // of the file, and the line end is the same CR LF the service uses.
    for (const char8_t* line : kDirectory) file += K(line) + "\r\n";
    QVERIFY(WriteFileAtomic(ProgramFolder() + "code.dat", file));

    sandbox_ = std::make_unique<test::SandboxServer>();
    // The service has to be running before this point, because the three hosts take its address.
    // The exchange host is needed by the last test, which opens the exchange page.
    InstallConfig config = DefaultInstallConfig();
    config.quoteHost = sandbox_->BaseUrl();
    config.serviceHost = sandbox_->BaseUrl();
    config.exchangeHost = sandbox_->BaseUrl();
    SetInstall(config);
    // Only these four codes have a known price. Tests that choose another stock compare just the
    // start of the label.
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::cleanupTestCase() {
    // The pointer is still null when initTestCase stopped before creating the service.
    if (sandbox_) QCOMPARE(sandbox_->Stop(), 0);
    sandbox_.reset();
}

void TestCompany::fillingATabPutsEachNameUnderItsTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("가") << 0 << QStringList{U(u8"기아")};
    // A tab without entries still shows one row, with an empty name.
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
    // Two clicks on the name title leave the names in descending order, so a sort that survived
    // the tab change would show in the comparison below.
    ClickTitle(w, 1);  // a sort before the tab change must not survive it
    ClickTitle(w, 1);
    // The window opens on tab 0, and clicking it again would not refill the grid. Going through
    // tab 1 makes the tab change real for this row of data as well.
    if (tab == 0) ClickTab(w, 1);
    ClickTab(w, tab);
    QCOMPARE(Tabs(w)->currentIndex(), tab);
    QCOMPARE(GridNames(w), names);
    QCOMPARE(Grid(w)->currentRow(), 0);
    // SortDirection tells what the next click on that title will do: 1 sorts ascending, -1
    // descending. Filling a tab sets both columns back to 1.
    QCOMPARE(w.SortDirection(0), 1);
    QCOMPARE(w.SortDirection(1), 1);
    // The market column follows the entry.
    for (int row = 0; row < static_cast<int>(w.TabEntries().size()); ++row) {
        QCOMPARE(Grid(w)->item(row, 1)->text().toStdString(),
                 ToUtf8(w.TabEntries()[static_cast<std::size_t>(row)].Name));
        QVERIFY(Grid(w)->item(row, 0) != nullptr);
    }
}

void TestCompany::choosingARowShowsThePriceAndAFailureKeepsTheLabel() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTab(w, 6);
    // Filling the tab has made row 0 current, but that does not count as a choice and shows no
    // price.
    QVERIFY(Price(w)->text().isEmpty());
    // Row 0 is current already, so the click itself has to start the request and not a change of
    // row.
    ClickRow(w, 0);
    QTRY_COMPARE(Price(w)->text(), U(u8"삼성전자 현재가: 71,500원"));
    QVERIFY(Price(w)->StockShown());
    QCOMPARE(Price(w)->textFormat(), Qt::PlainText);  // a listed name is never markup

    // The answer is set for the address with its query, so only this one code fails and the others
    // keep their quotes.
    QVERIFY(sandbox_->Set("/item/main.nhn?code=068270", 500, "down"));
    ClickRow(w, 1);
    QCOMPARE(CurrentName(w), U(u8"셀트리온"));
    // The label is compared only after the request has ended. Compared earlier, the old text would
    // still be there whatever the failure did to it.
    QTRY_VERIFY(!w.PriceRequestRunning());
    QCOMPARE(Price(w)->text(), U(u8"삼성전자 현재가: 71,500원"));
    // Reset removes the error answer and the quotes with it. All four are entered again because
    // the later tests count on them.
    QVERIFY(sandbox_->Reset());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));

    // Keyboard selection counts as choosing too.
    Grid(w)->setFocus();
    QTest::keyClick(Grid(w), Qt::Key_Up);
    QCOMPARE(CurrentName(w), U(u8"삼성전자"));
    QTest::keyClick(Grid(w), Qt::Key_Down);
    QCOMPARE(CurrentName(w), U(u8"셀트리온"));
    // This is the row that failed above, so a failure does not stop it from being asked for again.
    // No quote is set for it, hence only the start of the text.
    QTRY_VERIFY(Price(w)->text().startsWith(U(u8"셀트리온 현재가: ")));
}

void TestCompany::sortingAColumnTwiceReverses() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTab(w, 14);
    QStringList filled = GridNames(w);

    ClickTitle(w, 1);
    // The fill was ascending already, so the first ascending click leaves the order alone and only
    // turns the direction for the next one.
    QCOMPARE(GridNames(w), filled);
    QCOMPARE(w.SortDirection(1), -1);
    ClickTitle(w, 1);
    QStringList reversed = filled;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(GridNames(w), reversed);

    // Writes the market column as letters, P for KOSPI and Q for the rest, so one string shows the
    // whole order.
    auto markets = [&w] {
        QString order;
        for (const auto& e : w.TabEntries()) order += e.IsKospi ? 'P' : 'Q';
        return order;
    };
    ClickTitle(w, 0);
    // Tab 14 holds six names, of which HLB and JYP Ent. carry market digit 1: two Q and four P.
    QCOMPARE(markets(), QString("QQPPPP"));  // KOSDAQ first when ascending
    ClickTitle(w, 0);
    QCOMPARE(markets(), QString("PPPPQQ"));
    // Entries and rows have to stay in step after each sort, because a row number is used as the
    // index into TabEntries().
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(GridNames(w)[row].toStdString(),
                 ToUtf8(w.TabEntries()[static_cast<std::size_t>(row)].Name));
    }

    // The hint belongs to the title row only.
    QHeaderView* header = Grid(w)->horizontalHeader();
    QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(1) + 10, 5));
    QTRY_COMPARE(Grid(w)->toolTip(), U(u8"여기를 클릭하면 정렬이 됩니다."));
    QTest::mouseMove(Grid(w)->viewport(), CellCenter(w, 4, 1));
    QTRY_VERIFY(Grid(w)->toolTip().isEmpty());
}

void TestCompany::preselectChoosesTabAndRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("code");
    QTest::newRow("사") << U(u8"삼성전자") << 6 << U(u8"삼성전자 현재가: 71,500원") << "005930";
    // 카카오 sorts before this name, so the preselection has to move to row 1 and cannot pass by
    // staying on the first row.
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
    // The lambda runs while ChooseStock below is waiting, so the checks see the window exactly as
    // the preselection left it.
    auto watch1 = WhenModal<TFrmCompany>([&](TFrmCompany* w) {
        QCOMPARE(Tabs(*w)->currentIndex(), tab);
        QCOMPARE(CurrentName(*w), name);
        QTRY_COMPARE(Price(*w)->text(), label);  // the price comes off the UI thread
        // Reached only when the checks above passed; a failed one returns from the lambda and
        // leaves the flag false.
        checked = true;
        QTest::mouseClick(Button(*w, "BtnOk"), Qt::LeftButton);
    });
    std::string chosenName, chosenCode;
    QVERIFY(ChooseStock(C(name), nullptr, chosenName, chosenCode));
    QVERIFY(watch1->Seen());
    QVERIFY(checked);
    QCOMPARE(chosenName, C(name));
    QCOMPARE(chosenCode, code.toStdString());

    // A double click on the grid chooses as OK does; Escape gives nothing.
    QString first;
    auto watch2 = WhenModal<TFrmCompany>([&first](TFrmCompany* w) {
        first = GridNames(*w).first();
        // An item view takes QTest's double click only after a click.
        QTest::mouseClick(Grid(*w)->viewport(), Qt::LeftButton, {}, CellCenter(*w, 0, 1));
        // This closes the window, so the lambda does not touch it afterwards.
        QTest::mouseDClick(Grid(*w)->viewport(), Qt::LeftButton, {}, CellCenter(*w, 0, 1));
    });
    QVERIFY(ChooseStock(C(name), nullptr, chosenName, chosenCode));
    QVERIFY(watch2->Seen());
    // The double-clicked row counts, not the preselected one: opened with 카카오게임즈, the window
    // returns 카카오, the first row of that tab.
    QCOMPARE(chosenName, C(first));

    auto watch3 =
        WhenModal<TFrmCompany>([](TFrmCompany* w) { QTest::keyClick(Grid(*w), Qt::Key_Escape); });
    // Both strings still hold the result of the double click, so finding them empty below proves
    // that a cancelled search clears them.
    QVERIFY(!ChooseStock(C(name), nullptr, chosenName, chosenCode));
    QVERIFY(watch3->Seen());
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
    TypeText(NameBox(w), typed);
    QCOMPARE(NameBox(w)->text(), typed);
    QCOMPARE(SuggestionLines(w), lines);
    // With no match the list is hidden and not shown empty.
    QCOMPARE(Suggestions(w)->isVisible(), !lines.isEmpty());
    QCOMPARE(static_cast<int>(w.SuggestEntries().size()), lines.size());

    // Backspace keeps the list as it was.
    if (!lines.isEmpty() && typed.size() > 1) {
        // Shortening "sk" to "s" would match POSCO홀딩스 as well, yet the list stays at one line:
        // deleting does not search again.
        QTest::keyClick(NameBox(w), Qt::Key_Backspace);
        QCOMPARE(SuggestionLines(w), lines);
    }
}

void TestCompany::downAndEnterInTheSuggestionsPreselect() {
    TFrmCompany w(nullptr);
    w.show();
    // Waits for an active window, not just an exposed one, because focusWidget() below is null
    // while no window of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    NameBox(w)->setFocus();
    TypeText(NameBox(w), U(u8"카카오"));
    QTest::keyClick(NameBox(w), Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Suggestions(w)));
    QCOMPARE(Suggestions(w)->currentRow(), 0);
    // Return in the list takes the current line over into the grid: it switches the tab, selects
    // the row and asks for the price.
    QTest::keyClick(Suggestions(w), Qt::Key_Return);
    QVERIFY(Suggestions(w)->isHidden());
    QVERIFY(NameBox(w)->text().isEmpty());
    QCOMPARE(Tabs(w)->currentIndex(), 10);
    QCOMPARE(CurrentName(w), U(u8"카카오게임즈"));
    QTRY_COMPARE(Price(w)->text(), U(u8"카카오게임즈 현재가: 18,250원"));
    // The same key must not also reach the dialog's OK button, which would end the search at once.
    QVERIFY(w.isVisible());

    // A double click on a line does the same.
    QTest::keyClicks(NameBox(w), "aver");
    QListWidget* list = Suggestions(w);
    QPoint line = list->visualItemRect(list->item(0)).center();
    // As in the grid, the view takes the double click only after a single click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
    QVERIFY(list->isHidden());
    QVERIFY(NameBox(w)->text().isEmpty());
    QCOMPARE(Tabs(w)->currentIndex(), 14);
    QCOMPARE(CurrentName(w), QString("NAVER"));
}

void TestCompany::enterWithoutSuggestionOnlyEmptiesTheBox() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    NameBox(w)->setFocus();
    QTest::keyClicks(NameBox(w), "nav");
    QVERIFY(Suggestions(w)->isVisible());
    // The suggestions are open but none has been entered with Down, so Return must not take the
    // first one for granted: tab, row and price label stay as they were.
    QTest::keyClick(NameBox(w), Qt::Key_Return);
    QVERIFY(NameBox(w)->text().isEmpty());
    QVERIFY(Suggestions(w)->isHidden());
    QCOMPARE(Tabs(w)->currentIndex(), 0);
    QCOMPARE(CurrentName(w), U(u8"기아"));
    QVERIFY(Price(w)->text().isEmpty());
    QVERIFY(w.isVisible());
    // Rejected is 0 too, so this only rules out an accepted dialog; that it is still open is shown
    // by isVisible() above.
    QCOMPARE(w.result(), 0);
}

void TestCompany::escapeHidesSuggestionsFirstThenCloses() {
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    NameBox(w)->setFocus();
    QTest::keyClicks(NameBox(w), "nav");
    QVERIFY(Suggestions(w)->isVisible());
    // With text in the box Escape is used up by clearing it. Only the second one, on the empty
    // box, gets through to the dialog.
    QTest::keyClick(NameBox(w), Qt::Key_Escape);
    QVERIFY(NameBox(w)->text().isEmpty());
    QVERIFY(Suggestions(w)->isHidden());
    QVERIFY(w.isVisible());
    QTest::keyClick(NameBox(w), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), static_cast<int>(QDialog::Rejected));
}

void TestCompany::directInputReturnsTheTypedStock() {
    bool sawDialog = false;
    auto watch4 = WhenModal<TFrmCompany>([&sawDialog](TFrmCompany* w) {
        // Row 0 of the opening tab is 기아, while the result below has to be 삼성전자 from the input
        // dialog.
        ClickRow(*w, 0);  // a grid choice is dropped by direct input
        // The inner watch has to be in place before the button is clicked: that click returns only
        // when the input dialog has closed, after which Seen() can be checked.
        auto input5 = WhenModal<TFrmInput>([&sawDialog](TFrmInput* input) {
            QCOMPARE(Field(*input, "EdCode")->text(), QString("005930"));
            QCOMPARE(Field(*input, "EdName")->text(), U(u8"삼성전자"));
            sawDialog = true;
            // Enter anywhere confirms.
            QTest::keyClick(Field(*input, "EdName"), Qt::Key_Return);
        });
        QTest::mouseClick(Button(*w, "BtnInput"), Qt::LeftButton);
        QVERIFY(input5->Seen());
    });
    std::string name, code;
    QVERIFY(ChooseStock("", nullptr, name, code));
    QVERIFY(watch4->Seen());
    QVERIFY(sawDialog);
    QCOMPARE(code, std::string("005930"));
    QCOMPARE(name, K(u8"삼성전자"));

    // Typed texts are cut to 6 and 40 bytes and need not be listed.
    auto watch6 = WhenModal<TFrmCompany>([](TFrmCompany* w) {
        auto input7 = WhenModal<TFrmInput>([](TFrmInput* input) {
            // The code is cut from 8 bytes to 6, giving A12345. The name has 22 syllables of two
            // bytes, 44 in all, and is cut to 40, so 20 syllables remain and none is split.
            Field(*input, "EdCode")->setText("A1234567");
            Field(*input, "EdName")->setText(U(u8"가나다라마바사아자차카타파하가나다라마바사아"));
            QTest::mouseClick(Button(*input, "BtnOk"), Qt::LeftButton);
        });
        QTest::mouseClick(Button(*w, "BtnInput"), Qt::LeftButton);
        QVERIFY(input7->Seen());
    });
    QVERIFY(ChooseStock("", nullptr, name, code));
    QVERIFY(watch6->Seen());
    QCOMPARE(code, std::string("A12345"));
    QCOMPARE(name, K(u8"가나다라마바사아자차카타파하가나다라마바"));
}

void TestCompany::cancellingDirectInputKeepsTheWindowOpen() {
    bool stayed = false;
    auto watch8 = WhenModal<TFrmCompany>([&stayed](TFrmCompany* w) {
        auto input9 = WhenModal<TFrmInput>(
            [](TFrmInput* input) { QTest::keyClick(Field(*input, "EdCode"), Qt::Key_Escape); });
        QTest::mouseClick(Button(*w, "BtnInput"), Qt::LeftButton);
        QVERIFY(input9->Seen());
        // Read before the Escape below closes the window. The active modal window shows that
        // control came back to the search and not just that it is still visible.
        stayed = w->isVisible() && QApplication::activeModalWidget() == w;
        QTest::keyClick(Grid(*w), Qt::Key_Escape);
    });
    // Filled beforehand, so the empty strings at the end have to come from ChooseStock.
    std::string name = "x", code = "y";
    QVERIFY(!ChooseStock("", nullptr, name, code));
    QVERIFY(watch8->Seen());
    QVERIFY(stayed);
    QVERIFY(name.empty());
    QVERIFY(code.empty());
}

void TestCompany::emptyTabGivesNoChoice() {
    auto watch10 = WhenModal<TFrmCompany>([](TFrmCompany* w) {
        ClickTab(*w, 1);
        QCOMPARE(GridNames(*w), QStringList{QString()});
        // The blank row can be clicked but has no entry, so no price is asked for, and OK then
        // ends the search without a result.
        ClickRow(*w, 0);
        QVERIFY(Price(*w)->text().isEmpty());
        QTest::mouseClick(Button(*w, "BtnOk"), Qt::LeftButton);
    });
    std::string name, code;
    QVERIFY(!ChooseStock("", nullptr, name, code));
    QVERIFY(watch10->Seen());
    QVERIFY(name.empty());
    QVERIFY(code.empty());
}

void TestCompany::aStalledPriceLeavesTheWindowAnswering() {
    QVERIFY(sandbox_->Delay("/item/main.nhn", 1500));
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ClickTab(w, 6);
    // The log may hold requests of earlier tests since the last reset, so the count is compared
    // with this starting value.
    std::size_t asked = sandbox_->Requests("/item/main.nhn").size();
    ClickRow(w, 0);
    // The click has returned before the answer: the window takes keys meanwhile.
    QVERIFY(w.PriceRequestRunning());
    QVERIFY(Price(w)->text().isEmpty());
    NameBox(w)->setFocus();
    QTest::keyClicks(NameBox(w), "nav");
    QCOMPARE(SuggestionLines(w), QStringList{"NAVER"});
    QTest::keyClick(NameBox(w), Qt::Key_Escape);
    // The same row again sends nothing more.
    ClickRow(w, 0);
    // The wait is longer than the usual five seconds, to leave room for the delay on a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(Price(w)->text(), U(u8"삼성전자 현재가: 71,500원"), 10000);
    QCOMPARE(sandbox_->Requests("/item/main.nhn").size(), asked + 1);
    QVERIFY(sandbox_->Reset());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::onlyTheLatestChoiceShowsItsPrice() {
    // The first row's answer comes after the second's.
    std::string page = test::SandboxServer::Get(sandbox_->Url("/item/main.nhn?code=005930")).body;
    QVERIFY(page.find(K(u8"현재가")) != std::string::npos);
    // Set for the address with its query, so the other row is not slowed down by this delay.
    QVERIFY(
        sandbox_->Set("/item/main.nhn?code=005930", 200, page, 1200, "text/html; charset=euc-kr"));
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTab(w, 6);
    ClickRow(w, 0);
    ClickRow(w, 1);
    QTRY_VERIFY(Price(w)->text().startsWith(U(u8"셀트리온 현재가: ")));
    QTRY_VERIFY_WITH_TIMEOUT(!w.PriceRequestRunning(), 10000);
    // Checked again once nothing is running: an answer for the first row that was not dropped
    // would have replaced the label by now.
    QVERIFY(Price(w)->text().startsWith(U(u8"셀트리온 현재가: ")));
    QVERIFY(sandbox_->Reset());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::aThousandChoicesOnAStalledHostAskOnce() {
    InstallConfig config = Install();
    // The delay set below far outlasts this timeout, so the stalled request ends by giving up,
    // soon enough for the ten-second wait.
    config.httpTimeout = 2;
    test::ScopedInstall install(config);
    QVERIFY(sandbox_->Delay("/item/main.nhn", 600000));
    TFrmCompany w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ClickTab(w, 10);  // 카카오, 카카오게임즈
    // Starts with row 1 because row 0 is current after the fill, so each call really changes the
    // row. The last step has i = 999, and 1000 % 2 gives row 0, 카카오.
    for (int i = 0; i < 1000; ++i) Grid(w)->setCurrentCell((i + 1) % 2, 1);  // 1, 0, 1, ...
    QCOMPARE(CurrentName(w), U(u8"카카오"));
    QVERIFY(w.PriceRequestRunning());
    // A thousand choices may not pile up requests: one is under way, and later choices only
    // replace the one to be asked for next.
    QCOMPARE(RequestsInFlight(), 1);
    // Waits until the stalled request has reached the service. If Reset ran first, that request
    // could be logged after it and spoil the count below.
    QTRY_COMPARE(sandbox_->Requests("/item/main.nhn").size(), std::size_t(1));
    // The stalled one runs out; then only the latest choice is asked for, and shown.
    QVERIFY(sandbox_->Reset());
    // The chosen stock's quote comes right after the reset, before the next request can ask for
    // it; the other three can wait until the end.
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QTRY_COMPARE_WITH_TIMEOUT(Price(w)->text(), U(u8"카카오 현재가: 54,300원"), 10000);
    QCOMPARE(sandbox_->Requests("/item/main.nhn").size(), std::size_t(1));  // since the reset
    QVERIFY(!w.PriceRequestRunning());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::closingWhileAPriceIsOnTheWay() {
    QVERIFY(sandbox_->Delay("/item/main.nhn", 800));
    // Created with new so that it can be destroyed in the middle of a request, at a moment the
    // test picks.
    auto* w = new TFrmCompany(nullptr);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ClickTab(*w, 6);
    ClickRow(*w, 0);
    QVERIFY(w->PriceRequestRunning());
    delete w;
    // The answer arrives for a window that is gone and is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(RequestsInFlight(), 0, 10000);
    // Runs the event loop a little longer, so an answer still queued for the deleted window would
    // do its damage here and not in a later test.
    QTest::qWait(50);
    QVERIFY(sandbox_->Reset());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::theDirectoryFetchRunsOffTheUiThread() {
    // Without code.dat the directory comes from the service host, late.
    const std::string file = ProgramFolder() + "code.dat";
    const std::string aside = ProgramFolder() + "code.aside";
    // Moved aside and not deleted, because the other tests need the same file again.
    QVERIFY(std::rename(file.c_str(), aside.c_str()) == 0);
    QVERIFY(sandbox_->Delay("/program/stock/code.dat", 800));
    bool shownBefore = false;
    auto watch = WhenModal<TFrmCompany>([&](TFrmCompany* w) {
        // Read before anything else in the window: the delay keeps the list away long enough to
        // see that the window opens without it.
        shownBefore = !w->DirectoryLoaded() && w->AllEntries().empty();
        QTRY_VERIFY_WITH_TIMEOUT(w->DirectoryLoaded(), 10000);
        // The preselection waited for the directory.
        QCOMPARE(Tabs(*w)->currentIndex(), 6);
        QCOMPARE(CurrentName(*w), U(u8"삼성전자"));
        QTRY_COMPARE(Price(*w)->text(), U(u8"삼성전자 현재가: 71,500원"));
        QTest::mouseClick(Button(*w, "BtnOk"), Qt::LeftButton);
    });
    std::string name, code;
    bool chosen = ChooseStock(K(u8"삼성전자"), nullptr, name, code);
    // Put back before the first check on the result. A failed check leaves the function, and the
    // following tests would then run without their directory.
    QVERIFY(std::rename(aside.c_str(), file.c_str()) == 0);
    QVERIFY(watch->Seen());
    QVERIFY(shownBefore);
    QVERIFY(chosen);
    QCOMPARE(code, std::string("005930"));
    QVERIFY(sandbox_->Reset());
    QVERIFY(sandbox_->SetQuote("005930", 71500, 71000));
    QVERIFY(sandbox_->SetQuote("035720", 54300, 54000));
    QVERIFY(sandbox_->SetQuote("293490", 18250, 18000));
    QVERIFY(sandbox_->SetQuote("035420", 201000, 200000));
}

void TestCompany::modalToItsOwnerOnly() {
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Has to exist before the exchange button is clicked, because it takes down the address that
    // the click asks the desktop to open.
    DesktopRecorder desktop;
    int webClicks = 0;
    // Starts as true, so the false checked below can only come from the nested call.
    bool second = true;
    Qt::WindowModality modality = Qt::NonModal;
    auto watch = WhenModal<TFrmCompany>([&](TFrmCompany* w) {
        modality = w->windowModality();
        // One search at a time.
        std::string n, c;
        // Called while the first search is still open. It has to return at once with false; a
        // second window would block here.
        second = ChooseStock("", &owner, n, c);
        QTest::mouseClick(w->findChild<QToolButton*>("BtnKrx"), Qt::LeftButton);
        // The exchange page is a top-level window of its own and takes clicks.
        QPushButton web("web");
        web.resize(100, 30);
        QObject::connect(&web, &QPushButton::clicked, [&] { ++webClicks; });
        web.show();
        QVERIFY(QTest::qWaitForWindowExposed(&web));
        // Clicked through the window handle, so the event takes the route on which a modal window
        // blocks other windows. Sent straight to the button, it would arrive even if the search
        // were modal to the whole program.
        QTest::mouseClick(web.windowHandle(), Qt::LeftButton, {}, QPoint(50, 15));
        // Ends the search without a choice, so the outer ChooseStock returns false.
        w->reject();
    });
    std::string name, code;
    QVERIFY(!ChooseStock("", &owner, name, code));
    QVERIFY(watch->Seen());
    // Window modality blocks only the owner given to ChooseStock, which is what lets the separate
    // window above take its click.
    QCOMPARE(modality, Qt::WindowModal);
    QVERIFY(!second);
    QCOMPARE(webClicks, 1);
    QCOMPARE(desktop.Requests().size(), std::size_t(1));
    QVERIFY(desktop.Requests()[0].plain);
    QCOMPARE(desktop.Requests()[0].target,
             QString::fromStdString(sandbox_->Url("/corpgeneral/corpList.do?method=loadInitPage")));
}

// Supplies main() with a QApplication. The moc file has to be included after the class, since
// Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestCompany)
#include "company_test.moc"
