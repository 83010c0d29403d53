// The diary manager through its window: search rules and highlights, deleting, the
// rebuild of a missing index (paced, stopped by a close), the chosen day; the progress
// dialog.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <filesystem>

#include "base/cipher.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "diary/diary_store.h"
#include "diary/ui/mgrdiary.h"
#include "diary/ui/progress.h"
#include "fixtures.h"
#include "gui/dialogs.h"
#include "gui/grid.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/services.h"
#include "modal.h"
#include "quotes/ui/countthread.h"

using namespace tolvan;

namespace {

// Drives the diary manager window against a diary folder made fresh for each test and compares
// what it shows with what ends up on disk. A test writes days or copies the fixture days, builds
// the window, and lets Settled run the event loop until the background work has ended before it
// reads the grid, the index or the recorded busy calls. The busy recorder and any box script have
// to exist before the window, because building it can already start a scan or a search. The step
// pause and the progress dialog belong to the whole process, so tests that change them put them
// back.
struct BusyRecorder : BusyState {
    QStringList calls;  // "on:text" or "off"
    void SetBusy(bool busy, const QString& text, bool) override {
        calls << (busy ? "on:" + text : QStringLiteral("off"));
    }
};

double Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

std::vector<std::string> Lines(std::initializer_list<const char8_t*> lines) {
    std::vector<std::string> out;
    for (const char8_t* l : lines) out.push_back(K(l));
    return out;
}

// The index as "key=summary" lines, unprotected.
QStringList IndexPlain() {
    std::vector<std::string> lines;
    // An index that cannot be read gives one marker entry, so a failed compare tells a missing
    // file from an empty one, which gives an empty list.
    if (!ReadLines(DiaryIndexPath(), lines)) return {"<none>"};
    QStringList out;
    for (const auto& line : lines) {
        // The key stays plain and the part after the first '=' is unprotected. For a line without
        // '=', npos + 1 wraps to 0, so the key is empty and the whole line goes through Unprotect.
        const std::size_t eq = line.find('=');
        out << FromCp949(line.substr(0, eq + 1) + Unprotect(line.substr(eq + 1)));
    }
    return out;
}

}  // namespace

// Holds the temporary home of the running test. The helpers find the window's parts by object
// name, so renaming a widget in the window makes them return null here.
class MgrDiaryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home_;

    static QTableWidget* Grid(QWidget& w) { return w.findChild<QTableWidget*>("HygDiary"); }
    static QTextEdit* Text(QWidget& w) { return w.findChild<QTextEdit*>("MmDiary"); }
    static QPushButton* Button(QWidget& w, const char* name) {
        return w.findChild<QPushButton*>(name);
    }
    // Reads column 1 from top to bottom, the order the user sees. A search without hits leaves one
    // row with an empty date, so the result is then a list of one empty string, not an empty list.
    static QStringList ShownDates(TFrmMgrDiary& w) {
        QStringList out;
        for (int r = 0; r < Grid(w)->rowCount(); ++r) out << Grid(w)->item(r, 1)->text();
        return out;
    }
    static bool Settled(TFrmMgrDiary& w) {
        // The wait processes events, which the window needs to take in the results of its work.
        // After 20 seconds it gives up and returns false, so a hung scan fails the test instead of
        // blocking the run.
        return QTest::qWaitFor([&] { return !w.Working(); }, 20000);
    }
    // A day, with the index kept as the store keeps it.
    static void Save(double date, std::initializer_list<const char8_t*> lines) {
        QVERIFY(SaveDiaryText(Lines(lines), date).ok);
    }
    // The fixture folder brings its own index along with the day files. Copying throws if a target
    // already exists, so this can run once per test, on the empty folder that init makes. The
    // target path is joined by plain concatenation and relies on the folder path ending in a
    // separator.
    static void CopyFixtureDays() {
        const std::string from = TOLVAN_FIXTURES "/diary/days/";
        for (const auto& e : std::filesystem::directory_iterator(from))
            std::filesystem::copy_file(e.path(), DiaryFolderPath() + e.path().filename().string());
    }

private slots:
    void initTestCase() {
        OpenResourceLibrary();
        // One millisecond between steps keeps the paced scans short. The value is static, so a
        // test that slows the scan must set it back to 1 for those that follow.
        TCountThread::SetStepPauseMs(1);
    }
    void init() {
        // The temporary home comes first so that the settings and the diary folder are looked up
        // inside it.
        home_ = std::make_unique<test::TempHome>();
        LoadSettings();
        QVERIFY(EnsureDirectory(DiaryFolderPath()));
    }
    // Runs after a failed test too, where a window or the progress dialog may still be up. The
    // home goes last, once nothing on screen can still be using its files.
    void cleanup() {
        test::CloseModalWindows();
        CloseProgress();
        home_.reset();
    }

    void searchNeedsEveryWordOnOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("dates");
        // Comma and blank both separate words, and blanks around a word are dropped. The day
        // 2024.03.04 also contains both words, but on different lines, so it is missing from these
        // three rows and appears for the single word.
        QTest::newRow("comma") << Q(u8"삼성,매수") << QStringList{"2024.03.05"};
        QTest::newRow("blank") << Q(u8" 삼성 매수 ") << QStringList{"2024.03.05"};
        QTest::newRow("trimmed parts") << Q(u8"삼성 ,매수") << QStringList{"2024.03.05"};
        QTest::newRow("one word") << Q(u8"매수") << QStringList{"2024.03.05", "2024.03.04"};
        // No hit still leaves one row in the grid, with an empty date.
        QTest::newRow("nothing") << Q(u8"없는말") << QStringList{QString()};
        // An empty text lists the whole index, newest day first.
        QTest::newRow("every day")
            << QString() << QStringList{"2024.03.05", "2024.03.04", "2024.03.01", "2024.02.28"};
    }
    void searchNeedsEveryWordOnOneLine() {
        QFETCH(QString, text);
        QFETCH(QStringList, dates);
        CopyFixtureDays();
        BusyRecorder busy;
        TFrmMgrDiary w(nullptr, text, busy);
        QVERIFY(Settled(w));
        QCOMPARE(ShownDates(w), dates);
        // The delete button follows the result: on when the first row is a day, off for the single
        // empty row.
        QCOMPARE(Button(w, "BtnDel")->isEnabled(), !dates.first().isEmpty());
        QVERIFY(!ProgressDialog());
        // Without a word there is nothing to search, so the list is filled straight from the index
        // and the busy state is not touched.
        if (text.trimmed().isEmpty()) {
            QVERIFY(busy.calls.isEmpty());
            return;
        }
        // Busy on, one step per day of the index in its order, busy off.
        QCOMPARE(busy.calls.first(), Q(u8"on:검색을 시작합니다..."));
        QCOMPARE(busy.calls.at(1), Q(u8"on:검색중 입니다...(1/4)"));
        QCOMPARE(busy.calls.at(4), Q(u8"on:검색중 입니다...(4/4)"));
        QCOMPARE(busy.calls.last(), QStringLiteral("off"));
        // One start, four steps for the four days of the index, and one end make six calls. More
        // would mean that a day was read twice or the busy state was set again.
        QCOMPARE(busy.calls.size(), 6);
    }

    void capitalsFindOnlyCapitalsAndEveryCaseIsMarked() {
        // This day has the word in small letters alone, so the search for capitals must leave it
        // out, although small letters are marked in a day that is found.
        Save(Day(2024, 3, 1), {u8"abc only"});
        Save(Day(2024, 3, 2), {u8"첫 줄", u8"abc 그리고 ABC", u8"끝에 Abc"});
        BusyRecorder busy;
        TFrmMgrDiary w(nullptr, "ABC", busy);
        QVERIFY(Settled(w));
        QCOMPARE(ShownDates(w), QStringList{"2024.03.02"});
        // The first hit is selected without a click, and its text is loaded into the field.
        QCOMPARE(w.SelectedRow(), 0);
        QTextEdit* text = Text(w);
        QCOMPARE(text->toPlainText(), Q(u8"첫 줄\nabc 그리고 ABC\n끝에 Abc"));
        QStringList marked;
        // A fragment is a run of text with one format, so each mark comes out as a piece of its
        // own, in reading order. Bold and colour are both required, so that other formatting is
        // not counted as a mark.
        for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.fontWeight() == QFont::Bold && f.foreground().color() == QColor(255, 9, 132))
                    marked << it.fragment().text();
            }
        QCOMPARE(marked, (QStringList{"abc", "ABC", "Abc"}));
        // At the first place of the (last) word, and the marks are not an edit to undo.
        QCOMPARE(text->textCursor().position(), Q(u8"첫 줄\n").size());
        QVERIFY(!text->document()->isUndoAvailable());
    }

    void deletingMarkedDaysAsksWithTheirCount() {
        // The grid lists the newest day first: row 0 is 5 March and row 4 is 1 March.
        for (int d = 1; d <= 5; ++d) Save(Day(2024, 3, d), {u8"매수 기록"});
        BusyRecorder busy;
        BoxScript boxes;
        TFrmMgrDiary w(nullptr, QString(), busy);
        QVERIFY(Settled(w));
        QCOMPARE(Grid(w)->rowCount(), 5);

        // No marks: the current row, asked by its date; No unmarks it and keeps the day.
        Grid(w)->setCurrentCell(1, 1);
        // The answer is queued before the click, because the question is asked and answered inside
        // BtnDelClick.
        boxes.Answer(BoxAnswer::No);
        w.BtnDelClick();
        QCOMPARE(boxes.Shown().last().text, Q(u8"'2024.03.04' 기록을 삭제하시겠습니까?"));
        QCOMPARE(boxes.Shown().last().caption, Q(u8"다이어리 관리"));
        QCOMPARE(boxes.Shown().last().kind, BoxKind::Question);
        QCOMPARE(Grid(w)->rowCount(), 5);
        QVERIFY(!RowMarked(Grid(w), 1));

        // Rows 0, 2 and 4 marked by their mark cells.
        for (int r : {0, 2, 4}) w.HygDiaryClick(r, 0);
        // Unmarking one while all are marked clears the mark-all box only.
        auto* all = w.findChild<QCheckBox*>("CheckAll");
        // Rows 0, 2 and 4 are already marked, and the click adds 1 and 3. Taking 1 and then 3 off
        // again leaves the three rows that the question counts.
        all->click();
        w.HygDiaryClick(1, 0);
        QVERIFY(!all->isChecked());
        QVERIFY(RowMarked(Grid(w), 0));
        w.HygDiaryClick(3, 0);  // unmarked again
        boxes.Answer(BoxAnswer::Yes);
        w.BtnDelClick();
        QCOMPARE(boxes.Shown().last().text, Q(u8"'3개' 기록을 삭제하시겠습니까?"));
        QCOMPARE(ShownDates(w), (QStringList{"2024.03.04", "2024.03.02"}));
        // Rows 0, 2 and 4 were 5, 3 and 1 March. Their day files must be gone as well as their
        // lines in the index.
        for (int d : {1, 3, 5}) QVERIFY(!FileExists(DiaryDayPath(Day(2024, 3, d))));
        QVERIFY(FileExists(DiaryDayPath(Day(2024, 3, 2))));
        // The keys are day numbers: 1 March 2024 is 45352, so the two days left, 4 and 2 March,
        // are 45355 and 45353.
        QCOMPARE(IndexPlain(), (QStringList{Q(u8"45355=매수 기록"), Q(u8"45353=매수 기록")}));
    }

    void savingTheShownDayUpdatesItsRow() {
        Save(Day(2024, 3, 1), {u8"old"});
        Save(Day(2024, 3, 2), {u8"keep"});
        BusyRecorder busy;
        TFrmMgrDiary w(nullptr, QString(), busy);
        QVERIFY(Settled(w));
        // Row 1 is the older day, 1 March. The click loads its text, and the save below goes to
        // that day.
        w.HygDiaryClick(1, 1);
        Text(w)->setPlainText(Q(u8"\n새 요약\n둘째"));
        w.BtnSaveClick();
        // The summary is the first line that has text. The empty line above it is skipped for the
        // grid and the index but stays in the saved day, as the compare of the lines shows.
        QCOMPARE(Grid(w)->item(1, 2)->text(), Q(u8"새 요약"));
        std::vector<std::string> lines;
        QCOMPARE(LoadDiaryText(Day(2024, 3, 1), lines), DiaryRead::Ok);
        QCOMPARE(lines, Lines({u8"", u8"새 요약", u8"둘째"}));
        QCOMPARE(IndexPlain(), (QStringList{"45353=keep", Q(u8"45352=새 요약")}));
    }

    void aDamagedIndexIsSaidAndKeptBeforeItIsWritten() {
        Save(Day(2024, 3, 1), {u8"one"});
        Save(Day(2024, 3, 2), {u8"two"});
        std::vector<std::string> index;
        QVERIFY(ReadLines(DiaryIndexPath(), index));
        // The value of this line was not written through the protection, so it cannot be read
        // back. The lines of the two good days stay as they were.
        index.push_back("45300=not protected");
        QVERIFY(WriteLines(DiaryIndexPath(), index));
        std::string before;
        QVERIFY(ReadFileBytes(DiaryIndexPath(), before));

        BusyRecorder busy;
        // The script is in place before the window is built, because the damaged index is reported
        // while the window loads, without any click.
        BoxScript boxes;
        TFrmMgrDiary w(nullptr, QString(), busy);
        QVERIFY(Settled(w));
        QCOMPARE(boxes.Shown().size(), 1);
        QVERIFY(boxes.Shown()[0].text.contains("header.dat"));
        // The good lines are still used, and the unreadable one gives no row.
        QCOMPARE(ShownDates(w), (QStringList{"2024.03.02", "2024.03.01"}));

        // No row was marked or chosen, so the delete takes the current row, the newest day. It is
        // also the first write of the index since the damage was found, which is when the copy is
        // made.
        boxes.Answer(BoxAnswer::Yes);
        w.BtnDelClick();
        QCOMPARE(ShownDates(w), QStringList{"2024.03.01"});
        QCOMPARE(IndexPlain(), QStringList{"45352=one"});
        // The index as it was is kept beside it, and the user is told where.
        const QString told = boxes.Shown().last().text;
        QVERIFY(told.contains(".unread-"));
        // Splitting at the quote marks puts the text of the second quoted name at field 3: 0 is
        // before the first quote, 1 the first name, 2 the words between. Changing the quoting of
        // the message breaks this.
        const std::string kept = told.section('\'', 3, 3).toStdString();
        std::string bytes;
        QVERIFY(ReadFileBytes(kept, bytes));
        // The copy must match byte for byte, with the unreadable line still in it.
        QCOMPARE(bytes, before);
    }

    void missingIndexWithoutDaysGivesOneEmptyRow() {
        BusyRecorder busy;
        TFrmMgrDiary w(nullptr, QString(), busy);
        // With no day files there is nothing to scan, so the window is idle as soon as it is built
        // and no wait is needed.
        QVERIFY(!w.Working());
        QCOMPARE(Grid(w)->rowCount(), 1);
        QCOMPARE(Grid(w)->item(0, 1)->text(), QString());
        QVERIFY(!Button(w, "BtnDel")->isEnabled());
        // Starts with a letter in it, so the compare below proves that an empty index file was
        // written and read, not that the string was left untouched.
        std::string bytes{"x"};
        QVERIFY(ReadFileBytes(DiaryIndexPath(), bytes));
        QCOMPARE(bytes, std::string());
        w.BtnOkClick();
        // Accepting on the empty row chooses no day.
        QVERIFY(!w.Result());
    }

    void missingIndexIsRebuiltThenSearched() {
        CopyFixtureDays();
        // The copied fixture index would otherwise be used as it is, and no rebuild would start.
        std::filesystem::remove(DiaryIndexPath());
        BusyRecorder busy;
        TFrmMgrDiary w(nullptr, Q(u8"매수"), busy);
        QVERIFY(w.Working());
        // Every day has its row before it is read.
        QCOMPARE(ShownDates(w),
                 (QStringList{"2024.03.05", "2024.03.04", "2024.03.01", "2024.02.28"}));
        QVERIFY(Settled(w));
        QCOMPARE(busy.calls.first(), Q(u8"on:다이어리를 읽습니다..."));
        QCOMPARE(busy.calls.at(1), Q(u8"on:기록을 읽습니다...(1/4)"));
        QCOMPARE(busy.calls.at(4), Q(u8"on:기록을 읽습니다...(4/4)"));
        // The scan ends its own busy state before the search starts one, so the two runs of calls
        // do not overlap.
        QCOMPARE(busy.calls.at(5), QStringLiteral("off"));
        QCOMPARE(busy.calls.at(6), Q(u8"on:검색을 시작합니다..."));
        QCOMPARE(busy.calls.last(), QStringLiteral("off"));
        // The rebuild writes all four days, newest first, whatever the search text was. Only the
        // grid is narrowed to the hits, and 4 March is found by a line other than its summary.
        QCOMPARE(IndexPlain(), (QStringList{Q(u8"45356=오늘 매수"), Q(u8"45355=삼성 관망"),
                                            "45352=abc only", Q(u8"45350=ABC 분석")}));
        QCOMPARE(ShownDates(w), (QStringList{"2024.03.05", "2024.03.04"}));
        QCOMPARE(Grid(w)->item(0, 2)->text(), Q(u8"오늘 매수"));
    }

    void closingDuringTheScanLeavesTheIndexUnwritten() {
        for (int d = 1; d <= 5; ++d) Save(Day(2024, 3, d), {u8"하루"});
        std::filesystem::remove(DiaryIndexPath());
        // At 200 ms a step, five days leave enough time to see the first step and close the window
        // in the middle of the scan.
        TCountThread::SetStepPauseMs(200);
        BusyRecorder busy;
        {
            TFrmMgrDiary w(nullptr, QString(), busy);
            w.show();
            QVERIFY(QTest::qWaitFor([] { return ProgressDialog() != nullptr; }, 5000));
            QCOMPARE(ProgressDialog()->Text(), Q(u8"기록을 읽습니다...(1/5)"));
            // One day of five is 20 percent.
            QCOMPARE(ProgressDialog()->Position(), 20);
            QVERIFY(!Button(w, "BtnSave")->isEnabled());
            QVERIFY(!Button(w, "BtnDel")->isEnabled());
            // Escape must stop the scan at once: the checks after it run without any wait.
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.Working());
            QVERIFY(!ProgressDialog());
            QCOMPARE(busy.calls.last(), QStringLiteral("off"));
        }
        TCountThread::SetStepPauseMs(1);
        // Longer than one step, so a scan that was still alive after the window is gone would have
        // had time to go on before the file is looked for.
        QTest::qWait(300);
        QVERIFY(!FileExists(DiaryIndexPath()));
    }

    void theChosenDayIsTheResult() {
        Save(Day(2024, 3, 1), {u8"one"});
        Save(Day(2024, 3, 2), {u8"two"});
        BusyRecorder busy;
        // The answer is prepared first, because OpenDiaryManager does not return until its window
        // is closed.
        auto watch = test::AnswerModal<TFrmMgrDiary>([](TFrmMgrDiary* w) {
            QTableWidget* grid = Grid(*w);
            // Row 1 is 1 March, not the row selected at the start, so the result proves that the
            // double-clicked row was taken.
            const QRect cell = grid->visualItemRect(grid->item(1, 2));
            // An item view takes QTest's double click only after a click.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QCOMPARE(OpenDiaryManager(nullptr, QString(), busy),
                 std::optional<double>(Day(2024, 3, 1)));
        QVERIFY(watch->Seen());

        watch = test::AnswerModal<TFrmMgrDiary>(
            [](TFrmMgrDiary* w) { QTest::keyClick(w, Qt::Key_Escape); });
        // Leaving by Escape gives an empty optional, which a caller can tell apart from any date.
        QCOMPARE(OpenDiaryManager(nullptr, QString(), busy), std::nullopt);
        QVERIFY(watch->Seen());
    }

    void textMenuEntriesFollowTheField() {
        Save(Day(2024, 3, 1), {u8"some text"});
        BusyRecorder busy;
        TFrmMgrDiary w(nullptr, QString(), busy);
        QVERIFY(Settled(w));
        auto enabled = [&w] {
            QStringList on;
            // A fresh menu is made for each check, because the enabled entries reflect the field
            // at that moment. The caller owns the menu, so it is freed here.
            std::unique_ptr<QMenu> menu(w.CreateTextMenu());
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->isEnabled()) on << a->text();
            return on;
        };
        // The clipboard is shared with the desktop, and text left in it from before would enable
        // the paste entry.
        QApplication::clipboard()->clear();
        QCOMPARE(enabled(), QStringList{Q(u8"모두 선택")});
        Text(w)->selectAll();
        Text(w)->copy();
        QCOMPARE(enabled(), (QStringList{Q(u8"잘라내기"), Q(u8"복사"), Q(u8"붙여넣기"), Q(u8"삭제"),
                                         Q(u8"모두 선택")}));
        // The insertion replaces the selected text and is the first edit of the user's kind, so
        // undo becomes available. Loading the day had not made it so.
        Text(w)->textCursor().insertText("x");
        QVERIFY(enabled().contains(Q(u8"실행 취소")));
        Text(w)->clear();
        QVERIFY(!enabled().contains(Q(u8"모두 선택")));
    }

    void progressDialog_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("bar");
        // A total of 0 means the count is unknown: the label carries no numbers and the bar stays
        // at 0, without a division by the total.
        QTest::newRow("no total") << 3 << 0 << Q(u8"읽습니다") << 0;
        QTest::newRow("a third") << 1 << 3 << Q(u8"읽습니다(1/3)") << 33;
        // 2 of 3 is 66.7 percent and is rounded to 67, while 1 of 3 is 33.3 and gives 33.
        QTest::newRow("rounded up") << 2 << 3 << Q(u8"읽습니다(2/3)") << 67;
        QTest::newRow("all") << 7 << 7 << Q(u8"읽습니다(7/7)") << 100;
    }
    void progressDialog() {
        QFETCH(int, n);
        QFETCH(int, total);
        QFETCH(QString, label);
        QFETCH(int, bar);
        QWidget owner;
        owner.setGeometry(100, 100, 600, 400);
        ShowProgress(&owner, Q(u8"읽습니다"), n, total);
        TFrmProgress* p = ProgressDialog();
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->size(), QSize(227, 87));
        QVERIFY(p->windowFlags() & Qt::WindowStaysOnTopHint);
        // The dialog is centred on its owner by frame geometry, which works although the owner is
        // not shown here.
        QCOMPARE(p->frameGeometry().center(), owner.frameGeometry().center());
        QCOMPARE(p->Text(), label);
        QCOMPARE(p->Position(), bar);
        // A drag moves it and leaves it open; a click closes it for the rest of the run.
        const QPoint before = p->pos();
        QTest::mousePress(p, Qt::LeftButton, {}, QPoint(20, 20));
        // A move is not caused by a button, so the button is NoButton and the held left button
        // goes into the buttons argument, which is how a drag is recognised. From (20, 20) to (60,
        // 50) the dialog must shift by 40 and 30.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), p->mapToGlobal(QPointF(60, 50)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(p, &move);
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(60, 50));
        QCOMPARE(p->pos(), before + QPoint(40, 30));
        QVERIFY(p->isVisible());
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!p->isVisible());
        // After the user has closed it, further steps of the same run must not bring the dialog
        // back.
        ShowProgress(&owner, Q(u8"읽습니다"), n, total);
        QVERIFY(!ProgressDialog() || !ProgressDialog()->isVisible());
        // CloseProgress marks the end of the run and so clears the user's choice: the next
        // ShowProgress opens the dialog again.
        CloseProgress();
        ShowProgress(&owner, Q(u8"다시"), 0, 0);
        QVERIFY(ProgressDialog() && ProgressDialog()->isVisible());
        CloseProgress();
        QVERIFY(!ProgressDialog());
    }
};

QTEST_MAIN(MgrDiaryTest)
#include "mgrdiary_test.moc"
