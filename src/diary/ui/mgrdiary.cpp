/*
 * Runs the modal window in which diary days are listed, searched, edited and deleted. days_ holds
 * the days, shown_ maps each grid row to an index in days_, and selected_ is a grid row, so a
 * row's day is days_[shown_[row]]. Opening either reads the index or scans the files step by step
 * and then writes the index; both paths end in RunSearch, which sets shown_ and calls Refresh.
 * While Working() is true, searching, saving and deleting are refused, because the worker's steps
 * index into days_. Closing goes through StopWorker first.
 */
#include "diary/ui/mgrdiary.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"
#include "diary/ui/progress.h"
#include "gui/async.h"
#include "gui/dialogs.h"
#include "gui/focus_colour.h"
#include "gui/grid.h"
#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/services.h"
#include "quotes/ui/countthread.h"

namespace tolvan {

namespace {

// kColumns is the number of columns and not a column itself.
enum Col { kColMark = 0, kColDate = 1, kColText = 2, kColumns = 3 };

QString Caption() {
    return Q(u8"다이어리 관리");
}

QString DateText(double date) {
    return QString::fromStdString(FormatDateTime("yyyy.mm.dd", date));
}

// The file a kept copy was made of ("<name>.unread-yyyymmdd-hhnnss").
QString KeptNotice(const std::string& kept) {
    const std::size_t at = kept.rfind(".unread-");
    const QString original = QString::fromStdString(kept.substr(0, at));
    return Q(u8"읽을 수 없던 내용이 있어 '%1' 파일을 '%2'(으)로 보관했습니다.")
        .arg(original, QString::fromStdString(kept));
}

}  // namespace

std::optional<double> OpenDiaryManager(QWidget* owner, const QString& searchText, BusyState& busy) {
    // The window lives on the stack and exec() returns once it is closed, so the result is read
    // before it goes. Only BtnOkClick sets that result; any other way of closing leaves it empty.
    TFrmMgrDiary window(owner, searchText, busy);
    window.exec();
    return window.Result();
}

TFrmMgrDiary::TFrmMgrDiary(QWidget* owner, const QString& searchText, BusyState& busy)
    : BorderlessWindow(owner,
                       [] {
                           TitleStyle s;
                           s.caption = Caption();
                           s.iconName = "IMAGE_DIARY";
                           // Red is in the low byte: 136 * 65536 + 216 * 256 + 78 = 8968270.
                           s.titleColor = 8968270;  // RGB(78, 216, 136)
                           return s;
                       }()),
      busy_(busy) {
    setObjectName("FrmMgrDiary");
    // Enter belongs to the search field and the text here; the keys stay this window's.
    SetTakesKeys(false);
    setFont(ProgramFont(12));

    auto makeButton = [this](const QString& text, const char* name, const char* picture,
                             const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setToolTip(hint);
        if (picture) b->setIcon(QIcon(ResourcePixmap(picture)));
        return b;
    };

    EdText = new QLineEdit(this);
    EdText->setObjectName("EdText");
    EdText->setText(searchText);
    AddFocusColour(EdText);
    BtnSearch = makeButton(QString(), "BtnSearch", "IMAGE_SEARCH", Q(u8"다이어리 검색"));
    BtnSearch->setFixedWidth(28);

    HygDiary = new QTableWidget(0, kColumns, this);
    HygDiary->setObjectName("HygDiary");
    HygDiary->setHorizontalHeaderLabels({QString(), Q(u8"날짜"), Q(u8"다이어리")});
    HygDiary->verticalHeader()->hide();
    HygDiary->verticalHeader()->setDefaultSectionSize(22);
    HygDiary->setSelectionBehavior(QAbstractItemView::SelectRows);
    HygDiary->setSelectionMode(QAbstractItemView::SingleSelection);
    HygDiary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HygDiary->setWordWrap(true);
    HygDiary->setItemDelegateForColumn(kColMark, new MarkColumnDelegate(HygDiary));
    HygDiary->setColumnWidth(kColMark, 29);
    HygDiary->setColumnWidth(kColDate, 68);
    HygDiary->horizontalHeader()->setStretchLastSection(true);
    HygDiary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A child of the header, so it lies over the first column's empty label; 7 + 18 pixels fit
    // into that column's 29.
    CheckAll = new QCheckBox(HygDiary->horizontalHeader());
    CheckAll->setObjectName("CheckAll");
    CheckAll->setGeometry(7, 3, 18, 18);

    MmDiary = new QTextEdit(this);
    MmDiary->setObjectName("MmDiary");
    // Pasted text loses its formatting: the days are saved as plain lines, and character formats
    // serve only to mark search words here.
    MmDiary->setAcceptRichText(false);
    MmDiary->setContextMenuPolicy(Qt::CustomContextMenu);

    BtnDel = makeButton(Q(u8"삭제"), "BtnDel", "IMAGE_DELETE", Q(u8"다이어리 삭제"));
    BtnSave = makeButton(Q(u8"저장"), "BtnSave", "IMAGE_SAVE", Q(u8"다이어리 저장"));
    BtnOk = makeButton(Q(u8"확인"), "BtnOk", "IMAGE_OK", Q(u8"닫기"));

    auto* search = new QHBoxLayout;
    search->addWidget(EdText, 1);
    search->addWidget(BtnSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnDel);
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnOk);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 36, 8, 8);
    main->addLayout(search);
    main->addWidget(HygDiary, 3);
    main->addWidget(MmDiary, 2);
    main->addLayout(buttons);

    connect(BtnSearch, &QPushButton::clicked, this, &TFrmMgrDiary::BtnSearchClick);
    connect(EdText, &QLineEdit::returnPressed, this, &TFrmMgrDiary::BtnSearchClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmMgrDiary::BtnDelClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmMgrDiary::BtnSaveClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmMgrDiary::BtnOkClick);
    // clicked and not toggled: the setChecked calls in this code must not run CheckAllClick, or
    // unmarking one row, which clears this box, would unmark all the others.
    connect(CheckAll, &QCheckBox::clicked, this, &TFrmMgrDiary::CheckAllClick);
    connect(HygDiary, &QTableWidget::cellClicked, this, &TFrmMgrDiary::HygDiaryClick);
    connect(HygDiary, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { HygDiaryDoubleClick(row); });
    connect(MmDiary, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = CreateTextMenu();
        // Each request builds a new menu with MmDiary as its parent; without this attribute the
        // closed ones would pile up until the window goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(MmDiary->viewport()->mapToGlobal(at));
    });

    resize(585, 488);
    SetResizable(true, QSize(585, 296));
    if (owner) move(owner->window()->frameGeometry().center() - rect().center());
    KeepInsideAvailableArea(this);

    // Comes last because it may show a message, fill the grid or start the worker, all of which
    // need the widgets above.
    FormCreate();
}

TFrmMgrDiary::~TFrmMgrDiary() {
    // Needed when the window is destroyed without done() having run; the worker's callbacks hold
    // this window's pointer.
    StopWorker();
}

void TFrmMgrDiary::FormCreate() {
    std::vector<DiaryDay> days;
    switch (LoadDiaryIndex(days)) {
        case DiaryIndexState::Missing:
            // The days get into the list through StartScan here, and ScanFinished calls RunSearch
            // later, so the code below must be skipped.
            StartScan();
            return;
        case DiaryIndexState::Damaged:
            Warn(Q(u8"다이어리 목록(header.dat)의 일부를 읽지 못해 읽은 날만 보여줍니다."));
            break;
        case DiaryIndexState::Unreadable:
            Warn(Q(u8"다이어리 목록(header.dat)을 읽을 수 없습니다."));
            break;
        case DiaryIndexState::Loaded:
            break;
    }
    days_ = std::move(days);
    RunSearch();
}

void TFrmMgrDiary::Warn(const QString& text) {
    WarnBox(this, text, Caption());
}

// Gathers the kept copies and a failure into one box, so the user is not stopped twice. A write
// that succeeded and kept nothing shows no box.
void TFrmMgrDiary::TellWrite(const DiaryWrite& w, const QString& failed) {
    QStringList notes;
    for (const auto& kept : w.kept) notes << KeptNotice(kept);
    if (!w.ok) notes << failed + "\n" + QString::fromStdString(w.error);
    if (!notes.isEmpty()) Warn(notes.join('\n'));
}

// ---- the scan and the search ----

void TFrmMgrDiary::SetWorking(bool on) {
    // The list and the files stay as the worker's steps see them until it ends.
    BtnSearch->setEnabled(!on);
    BtnSave->setEnabled(!on);
    // Delete needs a day in the list as well; Refresh applies the same condition whenever the rows
    // change.
    BtnDel->setEnabled(!on && !shown_.empty());
}

void TFrmMgrDiary::StartScan() {
    // The rebuild knows the days before their files are read, so the list appears at once and
    // ScanStep fills in the rows one by one.
    rebuild_ = std::make_unique<DiaryIndexRebuild>();
    days_ = rebuild_->Days();
    shown_.resize(days_.size());
    // During the scan row i stands for day i. ScanStep relies on this when it passes a day's index
    // to FillRow as a row.
    for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i] = i;
    Refresh();
    if (days_.empty()) {
        ScanDone(false);  // nothing to read: no files to wait for
        return;
    }
    busy_.SetBusy(true, Q(u8"다이어리를 읽습니다..."), false);
    SetWorking(true);
    // worker_ is assigned before Begin, so Working() is already true when the first step runs.
    worker_ = new TCountThread(
        this, int(days_.size()), [this](int n) { ScanStep(n); }, [this] { ScanDone(true); });
    worker_->Begin();
}

void TFrmMgrDiary::ScanStep(int n) {
    const int total = int(days_.size());
    const QString text = Q(u8"기록을 읽습니다...");
    // n counts from zero and the user sees it from one: the first of 120 days reads (1/120).
    ShowProgress(this, text, n + 1, total);
    busy_.SetBusy(true, QStringLiteral("%1(%2/%3)").arg(text).arg(n + 1).arg(total), false);
    rebuild_->Step(std::size_t(n));
    // Step changes the rebuild's own list, so the finished day is copied over before its row is
    // drawn.
    days_[n] = rebuild_->Days()[n];
    FillRow(n);
}

void TFrmMgrDiary::ScanDone(bool onWorker) {
    worker_ = nullptr;
    busy_.SetBusy(false, QString(), false);
    CloseProgress();
    // Shared ownership lets the lambda be copied and keeps the rebuild alive until the index is
    // written, even if this window is gone by then.
    std::shared_ptr<DiaryIndexRebuild> rebuild = std::move(rebuild_);
    auto finish = [rebuild] {
        // Finish has to run before Days() is read, since it may still add or drop days; two
        // statements fix that order.
        DiaryWrite w = rebuild->Finish();
        return std::make_pair(std::move(w), rebuild->Days());
    };
    if (!onWorker) {
        ScanFinished(finish());
        return;
    }
    // Listing and stamping ten years of files and writing the index take longer than
    // the window may keep input waiting; the list stays as it is meanwhile.
    finishing_ = true;
    // worker_ is null by now, so finishing_ alone keeps Working() true until the result arrives.
    // StopWorker clears it, and a late result is then dropped.
    RunRequest(this, std::move(finish), [this](std::pair<DiaryWrite, std::vector<DiaryDay>> r) {
        if (!finishing_) return;  // closed meanwhile
        finishing_ = false;
        ScanFinished(std::move(r));
    });
}

void TFrmMgrDiary::ScanFinished(std::pair<DiaryWrite, std::vector<DiaryDay>> result) {
    // Unlocks the buttons before RunSearch, which locks them again if there are words to look for.
    SetWorking(false);
    days_ = std::move(result.second);
    // The finish may have found days added or gone; until the search shows its rows,
    // a row still stands for a day that is there.
    shown_.resize(std::min(shown_.size(), days_.size()));
    // With 120 rows shown and 118 days left, 118 rows remain valid; with 125 days, 120 rows stay
    // until RunSearch shows the rest. This must be right before TellWrite, whose box can come up
    // while the old rows are still on screen.
    for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i] = i;
    TellWrite(result.first, Q(u8"다이어리 목록(header.dat)을 저장하지 못했습니다."));
    RunSearch();
}

// Without search words all days are shown at once. Otherwise the worker checks one day per step,
// and the new rows appear only when it has been through them all.
void TFrmMgrDiary::RunSearch() {
    words_ = SplitDiarySearchWords(ToCp949(EdText->text()));
    if (words_.empty()) {
        shown_.resize(days_.size());
        for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i] = i;
        Refresh();
        return;
    }
    busy_.SetBusy(true, Q(u8"검색을 시작합니다..."), false);
    // Matches are gathered apart from shown_, so the grid keeps valid rows during the search, and
    // a search that is stopped leaves them as they were.
    found_.clear();
    auto done = [this] {
        worker_ = nullptr;
        busy_.SetBusy(false, QString(), false);
        CloseProgress();
        SetWorking(false);
        shown_ = std::move(found_);
        found_.clear();
        Refresh();
    };
    // With no days there is nothing to count through, so the end handler is called directly and
    // the grid is still refreshed.
    if (days_.empty()) {
        done();
        return;
    }
    SetWorking(true);
    worker_ = new TCountThread(
        this, int(days_.size()),
        [this](int n) {
            const int total = int(days_.size());
            const QString text = Q(u8"검색중 입니다...");
            ShowProgress(this, text, n + 1, total);
            busy_.SetBusy(true, QStringLiteral("%1(%2/%3)").arg(text).arg(n + 1).arg(total), false);
            // Days are tested in the order of days_, so the matches keep that order without
            // sorting.
            if (DiaryDayMatches(days_[n].date, words_)) found_.push_back(std::size_t(n));
        },
        done);
    worker_->Begin();
}

void TFrmMgrDiary::StopWorker() {
    if (finishing_) {
        // The index of a scan that read every day is written all the same.
        finishing_ = false;
        SetWorking(false);
    }
    // done() and the destructor both come here; the second call finds worker_ null and stops. What
    // the end handlers do to busy_ and the progress window is done below for a cancelled run.
    if (!worker_) return;
    worker_->Cancel();
    worker_ = nullptr;
    rebuild_.reset();  // a stopped scan writes no index
    busy_.SetBusy(false, QString(), false);
    CloseProgress();
}

// accept() and reject() both end in done(), so each of them stops the worker before exec()
// returns.
void TFrmMgrDiary::done(int r) {
    StopWorker();
    BorderlessWindow::done(r);
}

// ---- the grid ----

void TFrmMgrDiary::FillRow(int row) {
    if (row < 0 || row >= HygDiary->rowCount()) return;
    // Refresh keeps one row even when no day is shown; that row has no entry in shown_ and is left
    // blank.
    const bool day = row < int(shown_.size());
    HygDiary->item(row, kColDate)->setText(day ? DateText(days_[shown_[row]].date) : QString());
    HygDiary->item(row, kColText)->setText(day ? FromCp949(days_[shown_[row]].summary) : QString());
}

void TFrmMgrDiary::Refresh() {
    HygDiary->setUpdatesEnabled(false);
    // At least one row, so an empty result shows a blank line. Handlers therefore check a row
    // against shown_ and not against the grid's row count.
    const int rows = std::max<int>(1, int(shown_.size()));
    const int had = HygDiary->rowCount();
    HygDiary->setRowCount(rows);
    // Rows kept from before are only filled again: ten years of days are refreshed in
    // the time the window may take to answer input.
    for (int r = 0; r < rows; ++r) {
        // Going from 1 row to 3, row 0 keeps its items and only loses its mark, while rows 1 and 2
        // get new ones. FillRow needs the items to exist.
        if (r >= had) {
            HygDiary->setItem(r, kColMark, new QTableWidgetItem);
            auto* date = new QTableWidgetItem;
            date->setTextAlignment(Qt::AlignCenter);
            HygDiary->setItem(r, kColDate, date);
            HygDiary->setItem(r, kColText, new QTableWidgetItem);
        } else {
            SetRowMarked(HygDiary, r, false);
        }
        FillRow(r);
    }
    HygDiary->setUpdatesEnabled(true);
    CheckAll->setChecked(false);
    BtnDel->setEnabled(!Working() && !shown_.empty());
    if (shown_.empty()) {
        // Without a selected row BtnSaveClick does nothing and BtnOkClick leaves the result empty.
        selected_ = -1;
        MmDiary->clear();
        return;
    }
    // Setting the current cell from code does not emit cellClicked, so the day's text has to be
    // loaded by the call that follows.
    HygDiary->setCurrentCell(0, kColDate);
    ShowDay(0);
}

// Reads the day from its file each time, so text changed in the box but not saved is replaced.
// Then every match of the search words is marked and the view moves to one of them.
void TFrmMgrDiary::ShowDay(int row) {
    if (row < 0 || row >= int(shown_.size())) return;
    selected_ = row;
    const double date = days_[shown_[row]].date;
    std::vector<std::string> lines;
    const DiaryRead read = LoadDiaryText(date, lines);
    QStringList text;
    for (const auto& line : lines) text << FromCp949(line);
    MmDiary->setPlainText(text.join('\n'));
    if (read != DiaryRead::Ok)
        Warn(Q(u8"%1 일기의 일부를 읽지 못했습니다. 저장하면 원래 파일은 따로 보관됩니다.")
                 .arg(DateText(date)));

    QTextDocument* doc = MmDiary->document();
    QTextCursor scrollTo;
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setForeground(QColor(255, 9, 132));
    for (const auto& word : words_) {
        const QString w = FromCp949(word);
        QTextCursor first;
        // Each find starts after the previous match and a null cursor ends the loop.
        // QTextDocument::find ignores case unless told otherwise.
        for (QTextCursor at = doc->find(w); !at.isNull(); at = doc->find(w, at)) {
            if (first.isNull()) first = at;
            at.mergeCharFormat(mark);
        }
        // Overwritten for each word, so a last word that does not occur leaves it null and the
        // text is shown from the top.
        scrollTo = first;  // the last word's first place
    }
    // The marks are no edit of the user's: Undo must not take them away.
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    QTextCursor cursor(doc);
    // Only the position is taken over, not the selection; otherwise the next key typed would
    // replace the word found.
    if (!scrollTo.isNull()) cursor.setPosition(scrollTo.selectionStart());
    MmDiary->setTextCursor(cursor);
    if (scrollTo.isNull())
        MmDiary->verticalScrollBar()->setValue(0);
    else
        MmDiary->ensureCursorVisible();
}

void TFrmMgrDiary::HygDiaryClick(int row, int col) {
    if (row < 0 || row >= int(shown_.size())) return;
    // A click in the mark column switches the mark and then shows the day like any other click.
    if (col == kColMark) {
        const bool on = !RowMarked(HygDiary, row);
        SetRowMarked(HygDiary, row, on);
        // Unmarking one row means not all are marked any more. Marking the last one by hand does
        // not tick the box.
        if (!on) CheckAll->setChecked(false);
        HygDiary->viewport()->update();
    }
    ShowDay(row);
}

void TFrmMgrDiary::HygDiaryDoubleClick(int row) {
    if (row < 0 || row >= int(shown_.size())) return;
    // The row is selected without loading its text, as the window closes right away with that day
    // as the result.
    selected_ = row;
    BtnOkClick();
}

void TFrmMgrDiary::CheckAllClick() {
    // Runs over shown_ and not the grid's rows, so the blank row of an empty list is never marked.
    for (int r = 0; r < int(shown_.size()); ++r) SetRowMarked(HygDiary, r, CheckAll->isChecked());
    HygDiary->viewport()->update();
}

// ---- the buttons ----

void TFrmMgrDiary::BtnSearchClick() {
    // Enter in the search field gets here even while the button is disabled.
    if (Working()) return;
    RunSearch();
}

void TFrmMgrDiary::BtnSaveClick() {
    if (Working() || selected_ < 0 || selected_ >= int(shown_.size())) return;
    DiaryDay& day = days_[shown_[selected_]];
    std::vector<std::string> lines;
    // As in ShowDay, lines are separated by '\n' and kept in CP949; blank lines are kept as well.
    for (const QString& line : MmDiary->toPlainText().split('\n')) lines.push_back(ToCp949(line));
    const DiarySave s = SaveDiaryText(lines, day.date);
    TellWrite(s, Q(u8"%1 일기를 저장하지 못했습니다.").arg(DateText(day.date)));
    // After a failure the text stays in the box and the row keeps its old summary, so the save can
    // be repeated.
    if (!s.ok) return;
    if (s.summary != day.summary) {
        // The list holds the summary cut to kDiarySummaryBytes. A longer one therefore differs
        // from it at each save, which only fills the row again.
        day.summary = CutBytes(s.summary, kDiarySummaryBytes);
        FillRow(selected_);
    }
}

void TFrmMgrDiary::BtnDelClick() {
    if (Working() || shown_.empty()) return;
    std::vector<int> marked;
    for (int r = 0; r < int(shown_.size()); ++r)
        if (RowMarked(HygDiary, r)) marked.push_back(r);
    if (marked.empty()) {
        // With nothing marked the current row is meant. The clamp turns a missing current row (-1)
        // into row 0, which exists because shown_ is not empty.
        const int current = std::clamp(HygDiary->currentRow(), 0, int(shown_.size()) - 1);
        SetRowMarked(HygDiary, current, true);
        marked.push_back(current);
    }
    const QString question =
        marked.size() == 1
            ? Q(u8"'%1' 기록을 삭제하시겠습니까?").arg(DateText(days_[shown_[marked[0]]].date))
            : Q(u8"'%1개' 기록을 삭제하시겠습니까?").arg(marked.size());
    if (AskBox(this, question, Caption()) != BoxAnswer::Yes) {
        // Answering no clears all marks, including the one set above for the current row.
        for (int r = 0; r < int(shown_.size()); ++r) SetRowMarked(HygDiary, r, false);
        CheckAll->setChecked(false);
        HygDiary->viewport()->update();
        return;
    }
    std::vector<double> dates;
    for (int r : marked) dates.push_back(days_[shown_[r]].date);
    const DiaryDelete d = DeleteDiaryDays(dates);
    TellWrite(d, Q(u8"기록을 삭제하지 못했습니다."));
    // Only the days whose files are gone leave the lists.
    std::vector<bool> gone(days_.size(), false);
    for (int r : marked)
        if (std::find(d.deleted.begin(), d.deleted.end(), days_[shown_[r]].date) != d.deleted.end())
            gone[shown_[r]] = true;
    // renumber[i] is the number of days kept before i. With five days and 1 and 3 gone it is 0, 1,
    // 1, 2, 2, so shown rows 1, 2, 4 become 1, 2.
    std::vector<std::size_t> renumber(days_.size());
    std::vector<DiaryDay> kept;
    for (std::size_t i = 0; i < days_.size(); ++i) {
        renumber[i] = kept.size();
        if (!gone[i]) kept.push_back(std::move(days_[i]));
    }
    std::vector<std::size_t> shown;
    // Days the search had hidden stay hidden: shown_ only loses the deleted ones and the search is
    // not run again.
    for (std::size_t i : shown_)
        if (!gone[i]) shown.push_back(renumber[i]);
    days_ = std::move(kept);
    shown_ = std::move(shown);
    Refresh();
}

void TFrmMgrDiary::BtnOkClick() {
    // May be called during a scan or search, as shown_ is valid throughout; accept() then stops
    // the worker through done().
    if (selected_ >= 0 && selected_ < int(shown_.size())) result_ = days_[shown_[selected_]].date;
    accept();
}

void TFrmMgrDiary::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The search field has searched already (returnPressed).
            if (EdText->hasFocus()) return;
            // Enter in the text box is used there for a line break, so this is reached from
            // elsewhere, such as the grid.
            BtnOkClick();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            BorderlessWindow::keyPressEvent(e);
    }
}

QMenu* TFrmMgrDiary::CreateTextMenu() {
    auto* menu = new QMenu(MmDiary);
    menu->setObjectName("MenuDiary");
    // The states are read once, when the menu is built, which is why each opening needs a new one.
    const bool selection = MmDiary->textCursor().hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool writable = !MmDiary->isReadOnly();
    auto add = [menu](const QString& text, bool enabled, auto action) {
        QAction* a = menu->addAction(text, action);
        a->setEnabled(enabled);
        return a;
    };
    add(Q(u8"실행 취소"), writable && MmDiary->document()->isUndoAvailable(),
        [this] { MmDiary->undo(); });
    menu->addSeparator();
    add(Q(u8"잘라내기"), writable && selection, [this] { MmDiary->cut(); });
    add(Q(u8"복사"), selection, [this] { MmDiary->copy(); });
    // The clipboard may hand out no data at all, so clip is tested before it is asked for text.
    add(Q(u8"붙여넣기"), writable && clip && clip->hasText(), [this] { MmDiary->paste(); });
    // textCursor() returns a copy, but removing its selection changes the document itself.
    add(Q(u8"삭제"), writable && selection, [this] { MmDiary->textCursor().removeSelectedText(); });
    menu->addSeparator();
    add(Q(u8"모두 선택"), !MmDiary->document()->isEmpty(), [this] { MmDiary->selectAll(); });
    return menu;
}

}  // namespace tolvan
