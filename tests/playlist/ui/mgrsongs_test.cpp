// The playlist window: editing rules and new entries, marks and deleting, sorting and
// swapping, the check and the save, the list chooser, the close question, the play,
// search and save cells.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "base/files.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/resources.h"
#include "gui/services.h"
#include "gui/web.h"
#include "playlist/ui/mgrsongs.h"
#include "playlist/ui/video_player.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

// QString has to be given the bytes as char; the cast changes the type and not the UTF-8 content.
QString U(const char8_t* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

// The keys leave a gap, so numbering after the highest key differs from numbering by count.
// Capital "Zed" and small "alpha" come in the wrong order for a sort without regard to case, and
// the durations are out of order too.
std::vector<TSongRecord> TwoSongs() {
    return {ParseSongLine(K(u8"mv00001=Zed|beta|codeB|4:00")),
            ParseSongLine(K(u8"mv00004=alpha|Alpha song|codeA|0:30"))};
}

}  // namespace

// The tests share one server, one scratch program folder and one desktop recorder. Each opens its
// own window, mostly through Open(), and works on it by model edits, real mouse clicks or direct
// calls to handlers.
class SongsWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    std::unique_ptr<test::SandboxServer> server_;
    std::unique_ptr<DesktopRecorder> desktop_;

    // Clicks are aimed at cell positions, so the window has to be on screen first. A window that
    // never appears gives null, which the callers check, since QVERIFY cannot be used in a
    // function that returns a value.
    std::unique_ptr<TFrmSongs> Open(const std::vector<TSongRecord>& songs,
                                    const std::string& list = {}) {
        auto w = std::make_unique<TFrmSongs>(nullptr, songs, list);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }
    // Writes through the model with the edit role, the way a cell editor hands over its text, so
    // the window's own editing rules apply.
    static void Edit(TFrmSongs& w, int row, int col, const QString& text) {
        w.Grid()->model()->setData(w.Grid()->model()->index(row, col), text, Qt::EditRole);
    }
    static QString Cell(TFrmSongs& w, int row, int col) {
        return w.Grid()->model()->index(row, col).data().toString();
    }
    static void Click(TFrmSongs& w, int row, int col) {
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the grid itself.
        const QRect r = w.Grid()->visualRect(w.Grid()->model()->index(row, col));
        QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    static QStringList Shown(const BoxScript& boxes) {
        QStringList texts;
        for (const auto& b : boxes.Shown()) texts << b.text;
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // The folder ends in a slash because file names are appended to it directly, as in init().
        SetProgramFolder(home_.path().toStdString() + "/");
        OpenResourceLibrary();
        server_ = std::make_unique<test::SandboxServer>();
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = server_->BaseUrl();
        config.videoHost = server_->BaseUrl();
        config.chromePage = server_->BaseUrl() + "/";
        config.httpTimeout = 5;
        SetInstall(config);
        desktop_ = std::make_unique<DesktopRecorder>();
    }
    void cleanupTestCase() {
        // Requests under way still use the server, so they are waited for before it is destroyed.
        WaitForRequests(10000);
        desktop_.reset();
        server_.reset();
    }
    // Runs before each test. Leftover list files would change both the proposed save name and the
    // number of items in the chooser, and the save name chooser is static, so one set by an
    // earlier test would stay in force.
    void init() {
        for (const char* name : {"mylist.lst", "mylist2.lst", "mylist3.lst", "other.lst"})
            RemoveFile(ProgramFolder() + name);
        TFrmSongs::SetSaveNameChooser({});
    }

    void editingMakesEntries() {
        BoxScript boxes;
        auto w = Open(TwoSongs());
        QVERIFY(w);
        // Two entries, seven rows: the grid is filled up with blank rows that can be typed into.
        QCOMPARE(w->Grid()->model()->rowCount(), 7);
        QCOMPARE(w->Grid()->model()->columnCount(), 7);
        QCOMPARE(Cell(*w, 1, TFrmSongs::ColTitle), QString("Alpha song"));

        // Far below the entries: one new entry at the end, keyed after the highest.
        Edit(*w, 5, TFrmSongs::ColArtist, U(u8"가수"));
        QCOMPARE(w->SongRows().size(), 3u);
        // The highest key is mv00004, so the new one is 5, although it is the third entry.
        QCOMPARE(w->SongRows()[2].Key, std::string("mv00005"));
        QCOMPARE(w->SongRows()[2].Artist, K(u8"가수"));
        // The text was typed in row 5 but shows in row 2, right after the existing entries, so no
        // gap appears in the list.
        QCOMPARE(Cell(*w, 2, TFrmSongs::ColArtist), U(u8"가수"));
        QVERIFY(w->Changed());
        // Only a title: the artist is "그사람".
        Edit(*w, 6, TFrmSongs::ColTitle, "Only title");
        QCOMPARE(w->SongRows().size(), 4u);
        QCOMPARE(w->SongRows()[3].Artist, K(u8"그사람"));
        QCOMPARE(w->Grid()->model()->rowCount(), 7);
        Edit(*w, 3, TFrmSongs::ColDuration, "3:45");
        // 3 * 60 + 45 + 1; the seconds are worked out again when the duration is edited.
        QCOMPARE(w->SongRows()[3].PlaySeconds, 226);
        // A blank text changes nothing; the separator cannot break the line.
        Edit(*w, 3, TFrmSongs::ColDuration, "   ");
        QCOMPARE(w->SongRows()[3].Duration, std::string("3:45"));
        Edit(*w, 0, TFrmSongs::ColTitle, "a|b");
        QCOMPARE(w->SongRows()[0].Title, std::string("a b"));
        // Cut at the field's limit.
        Edit(*w, 0, TFrmSongs::ColArtist, QString(150, 'x'));
        QCOMPARE(w->SongRows()[0].Artist.size(), 100u);
        // Blank texts, separators and overlong texts are put right without a message box, unlike
        // the codes further down.
        QVERIFY(Shown(boxes).isEmpty());

        // Typed through the editor that BtnAdd opens, past the seventh row.
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(w->BtnAdd, Qt::LeftButton);
            QLineEdit* editor = nullptr;
            // The editor gets the focus through the event loop, so the test retries. The next
            // check makes sure that the focused line edit belongs to the grid and not to some
            // other part of the window.
            QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())));
            QVERIFY(w->Grid()->isAncestorOf(editor));
            QTest::keyClicks(editor, QString("typed %1").arg(i));
            QTest::keyClick(editor, Qt::Key_Return);
            // Four entries exist before the loop, so pass i ends with 5 + i, and the last pass
            // with eight.
            QTRY_COMPARE(w->SongRows().size(), std::size_t(5 + i));
        }
        QCOMPARE(w->SongRows().size(), 8u);
        QCOMPARE(w->SongRows()[7].Artist, std::string("typed 3"));
        // Eight entries no longer fit into seven rows; the grid has grown to nine, so one blank
        // row is still there.
        QCOMPARE(w->Grid()->model()->rowCount(), 9);
        QCOMPARE(Cell(*w, 7, TFrmSongs::ColArtist), QString("typed 3"));

        // A code with other characters is refused and never kept.
        Edit(*w, 0, TFrmSongs::ColCode, "abc\"><b>x");
        QCOMPARE(w->SongRows()[0].VideoCode, std::string("codeB"));
        // Row 8 is the blank row. The refused code must not create an entry there, so the count
        // stays at eight while a second message is shown.
        Edit(*w, 8, TFrmSongs::ColCode, "a b");
        QCOMPARE(w->SongRows().size(), 8u);
        QCOMPARE(boxes.Shown().size(), 2);
        Edit(*w, 0, TFrmSongs::ColCode, "good-Code_1");
        QCOMPARE(w->SongRows()[0].VideoCode, std::string("good-Code_1"));

        // A window that goes with a cell still being typed into.
        QTest::mouseClick(w->BtnAdd, Qt::LeftButton);
        QLineEdit* open = nullptr;
        QTRY_VERIFY((open = qobject_cast<QLineEdit*>(QApplication::focusWidget())));
        QTest::keyClicks(open, "half typed");
        // Destroys the window while its cell editor is open and has the focus. The test passes if
        // this goes through without touching objects that are already gone.
        w.reset();
    }

    void marksAndDelete() {
        BoxScript boxes;
        auto w = Open(TwoSongs());
        QVERIFY(w);
        Click(*w, 0, TFrmSongs::ColMark);
        QVERIFY(w->RowMarked(0));
        // The answer is queued before the click, because the question comes up while the click is
        // being handled.
        boxes.Answer(BoxAnswer::No);
        QTest::mouseClick(w->BtnDel, Qt::LeftButton);
        // With one marked entry the question names its title; with several, as further down, it
        // gives their number.
        QCOMPARE(Shown(boxes), QStringList{U(u8"'beta' 목록을 삭제하시겠습니까?")});
        QCOMPARE(w->SongRows().size(), 2u);
        // No keeps the entry but clears its mark, so a later delete does not pick it up by
        // surprise.
        QVERIFY(!w->RowMarked(0));
        QVERIFY(!w->Changed());

        // Mark all, clear one: the box unticks and the other mark stays.
        w->CheckAll->click();
        QVERIFY(w->RowMarked(0) && w->RowMarked(1));
        Click(*w, 1, TFrmSongs::ColMark);
        // The box has to untick without running its own "clear all" action, or the mark on row 0
        // would go too.
        QVERIFY(!w->CheckAll->isChecked());
        QVERIFY(w->RowMarked(0) && !w->RowMarked(1));
        Click(*w, 1, TFrmSongs::ColMark);
        boxes.Answer(BoxAnswer::Yes);
        QTest::mouseClick(w->BtnDel, Qt::LeftButton);
        QCOMPARE(Shown(boxes).last(), U(u8"'목록 2개'를 삭제하시겠습니까?"));
        QVERIFY(w->SongRows().empty());
        QVERIFY(w->Changed());
        // With no entries left there is nothing to delete, so the button is disabled.
        QVERIFY(!w->BtnDel->isEnabled());
    }

    void sortingAndSwappingAskNothing() {
        BoxScript boxes;
        auto w = Open(TwoSongs());
        QVERIFY(w);
        auto* header = w->Grid()->horizontalHeader();
        auto click = [&](int col) {
            // The middle of the header section, well away from its edges, where a press would
            // start resizing the column.
            const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        };
        auto titles = [&] {
            QStringList t;
            for (const auto& s : w->SongRows()) t << QString::fromStdString(s.Title);
            return t;
        };
        click(TFrmSongs::ColArtist);  // without regard to case: alpha before Zed
        QCOMPARE(titles(), (QStringList{"Alpha song", "beta"}));
        // A second click on the same column turns the order round; the next click, on another
        // column, starts ascending again.
        click(TFrmSongs::ColArtist);
        QCOMPARE(titles(), (QStringList{"beta", "Alpha song"}));
        click(TFrmSongs::ColDuration);  // by running time
        QCOMPARE(titles(), (QStringList{"Alpha song", "beta"}));
        click(TFrmSongs::ColCode);  // not sortable
        QCOMPARE(titles(), (QStringList{"Alpha song", "beta"}));

        // Dragged by the mouse from one entry onto the other: the two swap.
        auto* view = w->Grid()->viewport();
        const QPoint from = w->Grid()->visualRect(w->Grid()->model()->index(0, 2)).center();
        const QPoint to = w->Grid()->visualRect(w->Grid()->model()->index(1, 2)).center();
        // The press, a small first move and then the move to the target make up the drag step by
        // step; press and release alone would be two separate events without any movement between.
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, 2));
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        QCOMPARE(titles(), (QStringList{"beta", "Alpha song"}));
        w->HygSongsDragDrop(0, 5);  // an empty row: nothing
        QCOMPARE(titles(), (QStringList{"beta", "Alpha song"}));
        // A new order does not count as a change, which is why closing right after it brings up no
        // question.
        QVERIFY(!w->Changed());
        w->BtnCloseClick();
        QVERIFY(boxes.Shown().isEmpty());
        QVERIFY(!w->ClosedWithOk());
    }

    void checkSaveAndChooser() {
        BoxScript boxes;
        QVERIFY(WriteLines(ProgramFolder() + "mylist.lst", {"k=a|b|c|1"}));
        QVERIFY(WriteLines(ProgramFolder() + "mylist2.lst", {"k=a|b|c|1"}));
        std::vector<TSongRecord> songs = TwoSongs();
        songs[1].VideoCode.clear();
        auto w = Open(songs, "mylist2.lst");
        QVERIFY(w);
        // The default list plus the two files written above.
        QCOMPARE(w->CbSongList->count(), 3);
        QCOMPARE(w->CbSongList->itemText(0), U(u8"원래 리스트"));
        QCOMPARE(w->CbSongList->currentText(), QString("mylist2.lst"));

        QString proposed, folder;
        // Stands in for the file dialog. It records what the window proposed and answers with a
        // path in another folder.
        TFrmSongs::SetSaveNameChooser([&](QWidget*, const QString& f, const QString& p) {
            folder = f;
            proposed = p;
            return QString("/somewhere/else/other.lst");
        });
        // The check for missing codes comes before the file dialog: the chooser is not called, so
        // proposed stays empty, and the current cell moves to the missing code in row 1.
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QCOMPARE(Shown(boxes), QStringList{U(u8"유듀브 코드를 입력하세요.")});
        QCOMPARE(w->Grid()->currentIndex().row(), 1);
        QCOMPARE(w->Grid()->currentIndex().column(), int(TFrmSongs::ColCode));
        QVERIFY(proposed.isEmpty());

        Edit(*w, 1, TFrmSongs::ColCode, "codeA");
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        // mylist.lst and mylist2.lst exist, so the next free number is 3, even though the open
        // list is mylist2.lst.
        QCOMPARE(proposed, QString("mylist3.lst"));
        QCOMPARE(folder, QString::fromStdString(ProgramFolder()));
        std::string bytes;
        // Just the file name of the chosen path is used: the list lands in the program folder, and
        // nothing is written to the folder that was picked.
        QVERIFY(ReadFileBytes(ProgramFolder() + "other.lst", bytes));
        QCOMPARE(bytes, std::string("mv00001=Zed|beta|codeB|4:00\r\n"
                                    "mv00004=alpha|Alpha song|codeA|0:30\r\n"));
        QVERIFY(!FileExists("/somewhere/else/other.lst"));
        // The new file joins the chooser and becomes the chosen list, and the changed state is
        // cleared.
        QCOMPARE(w->CbSongList->currentText(), QString("other.lst"));
        QCOMPARE(w->ChosenList(), std::string("other.lst"));
        QVERIFY(!w->Changed());

        // The default list comes from the service host.
        w->CbSongList->setCurrentIndex(0);
        w->CbSongListChange();
        QTRY_VERIFY_WITH_TIMEOUT(w->ListSettled(), 10000);
        QCOMPARE(w->SongRows().size(), 3u);
        // The default list is known by an empty name, the same value that EditPlaylist() hands
        // back for it.
        QCOMPARE(w->ChosenList(), std::string());
        w->CbSongList->setCurrentIndex(1);
        w->CbSongListChange();
        QTRY_VERIFY_WITH_TIMEOUT(w->ListSettled(), 10000);
        QCOMPARE(w->SongRows().size(), 1u);
    }

    void closeQuestionAndOk() {
        {
            // Changed, No: OK hands the list back with the chosen list.
            BoxScript boxes;
            boxes.Answer(BoxAnswer::No);
            // EditPlaylist() does not return until its window closes. The timer is set beforehand
            // and fires inside the window's event loop, where the lambda finds the window and
            // works on it.
            QTimer::singleShot(0, [] {
                auto* w = qobject_cast<TFrmSongs*>(QApplication::activeModalWidget());
                if (!w) return;
                Edit(*w, 2, TFrmSongs::ColArtist, "new one");
                w->BtnOkClick();
            });
            std::vector<TSongRecord> playlist = TwoSongs();
            std::string list = "gone.lst";
            QVERIFY(EditPlaylist(nullptr, playlist, list));
            QCOMPARE(Shown(boxes), QStringList{U(u8"바뀐 내용을 저장하시겠습니까?")});
            QCOMPARE(playlist.size(), 3u);
            // The file gone.lst does not exist, so the window falls back to the default list and
            // returns an empty name.
            QCOMPARE(list, std::string());
        }
        {
            // Yes with a failing check: the message, then the close button closes without OK.
            BoxScript boxes;
            boxes.Answer(BoxAnswer::Yes);
            QTimer::singleShot(0, [] {
                auto* w = qobject_cast<TFrmSongs*>(QApplication::activeModalWidget());
                if (!w) return;
                // The new entry has a title but no code, which makes the check fail once Yes has
                // asked for a save.
                Edit(*w, 2, TFrmSongs::ColTitle, "no code");
                QSignalSpy closing(w, &TFrmSongs::closing);
                QTest::keyClick(w->Grid(), Qt::Key_Escape);
                // If Escape has not closed the window once, reject() ends the modal loop, so that
                // the test gets on to its checks and does not hang.
                if (closing.count() != 1) w->reject();
            });
            std::vector<TSongRecord> playlist = TwoSongs();
            std::string list;
            QVERIFY(!EditPlaylist(nullptr, playlist, list));
            QCOMPARE(Shown(boxes), (QStringList{U(u8"바뀐 내용을 저장하시겠습니까?"),
                                                U(u8"유듀브 코드를 입력하세요.")}));
            // The window edits its own copy, so without OK the caller still has the two songs it
            // passed in.
            QCOMPARE(playlist.size(), 2u);
        }
    }

    void playSearchAndSaveCells() {
        BoxScript boxes;
        std::vector<TSongRecord> songs = TwoSongs();
        songs[1].VideoCode.clear();
        songs[1].Title = K(u8"봄 노래");
        auto w = Open(songs);
        QVERIFY(w);
        QSignalSpy saves(w.get(), &TFrmSongs::saveRequested);

        Click(*w, 0, TFrmSongs::ColPlay);
        QCOMPARE(w->Preview()->ShownCode(), QString("codeB"));
        // The action cells never become the current cell.
        QVERIFY(w->Grid()->currentIndex().column() != TFrmSongs::ColPlay);

        // Without a code the video site is searched instead.
        QCOMPARE(TFrmSongs::SearchAddress(w->SongRows()[1]),
                 QString::fromStdString(server_->BaseUrl()) +
                     "/results?search_query=%eb%b4%84%20%eb%85%b8%eb%9e%98%20alpha");
        Click(*w, 1, TFrmSongs::ColPlay);
        // The preview still shows the first song, since a search opens elsewhere and leaves the
        // player alone.
        QCOMPARE(w->Preview()->ShownCode(), QString("codeB"));
        // The outcome depends on the machine: with Chrome installed a program start is recorded,
        // without it the message asks the user to install it. Either one is accepted.
        const bool chrome = !desktop_->Targets(DesktopRecorder::Request::Program).isEmpty();
        QVERIFY(chrome || Shown(boxes).contains(U(u8"크롬을 설치하세요.")));

        // Save cells wait until saving is wired in; an entry without a code does nothing.
        Click(*w, 0, TFrmSongs::ColSave);
        // Before saving is available the click is swallowed without a signal, so nobody receives a
        // request that cannot be served.
        QCOMPARE(saves.count(), 0);
        w->SetSavesAvailable(true);
        Click(*w, 1, TFrmSongs::ColSave);
        QCOMPARE(saves.count(), 0);
        Click(*w, 0, TFrmSongs::ColSave);
        QCOMPARE(saves.count(), 1);
        // The signal carries code, artist and title in this order, all as text.
        QCOMPARE(saves[0][0].toString(), QString("codeB"));
        QCOMPARE(saves[0][1].toString(), QString("Zed"));
        QCOMPARE(saves[0][2].toString(), QString("beta"));
        w->ShowSaveStatus("converting");
        QCOMPARE(w->StatusText(), QString("converting"));
        // Browser windows opened by the play cells outlive this window, so they are told to quit
        // before the next test runs.
        for (auto* b : BrowserWindow::OpenWindows()) b->Quit();
    }

    void saveCellsWorkWithTheSaveServices() {
        // The window as the main window opens it: the save cell asks the Mp3 question of
        // its list of saves, and the busy state goes with the window.
        struct Busy : BusyState {
            void SetBusy(bool busy, const QString&, bool) override { calls << busy; }
            QList<bool> calls;
        } busy;
        BoxScript boxes;
        // Cancel ends the save at its first question, so the test sees that the question is asked
        // without starting a conversion.
        boxes.Answer(BoxAnswer::Cancel);
        std::vector<TSongRecord> songs = TwoSongs();
        std::string songList;
        QWidget owner;
        bool clicked = false;
        // The half second gives the window time to appear inside EditPlaylist(). If it is not the
        // active modal window, it is looked for among the children of the owner.
        QTimer::singleShot(500, [&] {
            auto* w = qobject_cast<TFrmSongs*>(QApplication::activeModalWidget());
            if (!w) w = owner.findChild<TFrmSongs*>();
            QVERIFY(w);
            Click(*w, 0, TFrmSongs::ColSave);
            // Set after the cell was clicked. If the lambda returns early because no window was
            // found, the flag stays false and the check below reports it.
            clicked = true;
            w->BtnCloseClick();
        });
        // Closing with the close button and no change returns false. The services refer to the
        // local busy object, which is declared first and so outlives the call.
        QVERIFY(!EditPlaylist(&owner, songs, songList, VideoSaveServices{&busy, nullptr, {}}));
        QVERIFY(clicked);
        QVERIFY(Shown(boxes).contains(U(u8"음성 파일 형식 Mp3로 저장하시겠습니까?")));
        for (auto* b : BrowserWindow::OpenWindows()) b->Quit();
    }
};

QTEST_MAIN(SongsWindowTest)
#include "mgrsongs_test.moc"
