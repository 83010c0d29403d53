/*
 * Puts the buttons, the two-view grid and the status bar over one TradeStore, which the panel
 * holds by reference. A user action changes the store's rows first and then redraws one line with
 * FillRow or the whole grid with FillGrid. busy_ is raised while the user selects, edits or
 * answers a question, and unsaved_ stays set until CommitAndSave succeeds. Slow reads go through
 * RunRequest; their callbacks compare store_.generation with the value taken at the start before
 * they use a row pointer. Poll passes are requested by signal and bracketed by PassStarted and
 * PassEnded.
 */
#include "diary/ui/trade_panel.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/paths.h"
#include "calc/ui/calchope.h"
#include "diary/ui/trade_grid.h"
#include "diary/watch_export.h"
#include "directory/code_directory.h"
#include "directory/ui/company.h"
#include "gui/async.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/focus_colour.h"
#include "gui/grid.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "quotes/quote_reader.h"

namespace tolvan {

namespace {

QString Caption() {
    return Q(u8"주식일기");
}

// Text that does not parse as a whole number counts as 1 minute: "" and "abc" give 1, " 5 " gives
// 5. Numbers that do parse are passed on as they are, zero and negative ones included.
int PeriodOf(const QString& text) {
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    return ok ? minutes : 1;
}

}  // namespace

// The store must outlive the panel. The model has to exist before the grid and the delegates that
// take it, and the grid before its frozen twin.
TradeBankPanel::TradeBankPanel(QWidget* parent, TradeStore& store)
    : QWidget(parent), store_(store) {
    setObjectName("PnlBank");
    setFont(ProgramFont(12));
    links_ = new RowLinks(this);

    auto makeButton = [this](const QString& text, const char* name, const char* picture,
                             const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog an auto-default button would be pressed by Enter, a key that has its own
        // meaning here: EnterPressed moves to the next editable cell.
        b->setAutoDefault(false);
        if (picture) b->setIcon(QIcon(ResourcePixmap(picture)));
        b->setToolTip(hint);
        return b;
    };
    BtnAdd = makeButton(Q(u8"행추가"), "BtnAdd", "IMAGE_ADD", Q(u8"관심 주식 추가"));
    BtnDel = makeButton(Q(u8"삭제"), "BtnDel", "IMAGE_DELETE", Q(u8"관심 주식 삭제"));
    CbSort = new QComboBox(this);
    CbSort->setObjectName("CbSort");
    // The items must stand in the order of the TradeOrder values, because the handler below casts
    // the item number straight to TradeOrder.
    for (const char* caption : TradeOrderCaptions()) CbSort->addItem(QString::fromUtf8(caption));
    EdCount = new QLineEdit(QStringLiteral("1"), this);
    EdCount->setObjectName("EdCount");
    EdCount->setFixedWidth(36);
    EdCount->setAlignment(Qt::AlignRight);
    AddFocusColour(EdCount);
    ChkQuery = new QCheckBox(Q(u8"분마다 현재가검사"), this);
    ChkQuery->setObjectName("ChkQuery");
    ChkQuery->setChecked(true);
    BtnRead =
        makeButton(Q(u8"실시간 현재가 ▶"), "BtnRead", nullptr, Q(u8"실시간 종목 정보 읽어오기"));
    BtnExcel = makeButton(Q(u8"엑셀"), "BtnExcel", "IMAGE_EXCEL", Q(u8"엑셀로 저장"));

    model_ = new TradeModel(this, store_);
    grid_ = new TradeGrid(this, this);
    grid_->setModel(model_);
    grid_->setItemDelegate(new TradeDelegate(this, model_, grid_));
    for (int c = 0; c < TradeCol::Count; ++c) grid_->setColumnWidth(c, TradeColumnAt(c).width);
    auto* fixed = new TradeGrid(this, grid_, true);
    // A delegate of its own: a shared one would send each view the other's editors.
    fixed->setItemDelegate(new TradeDelegate(this, model_, fixed));
    grid_->AttachFrozen(fixed);
    // Each view has a header of its own, so both are connected; otherwise clicks on the frozen
    // columns would not sort.
    for (TradeGrid* g : {grid_, grid_->Frozen()})
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &TradeBankPanel::HeaderClicked);
    // setModel gives the view a new selection model, so this connection has to be made after it.
    // An invalid index, meaning no current cell, is passed over.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) CurrentCellChanged(current.row(), current.column());
            });

    // Over the mark column of the fixed view, which covers the main one there.
    CheckAll = new QCheckBox(grid_->Frozen()->horizontalHeader());
    CheckAll->setObjectName("CheckAll");
    CheckAll->setGeometry(7, kTradeHeaderHeight / 2 + 2, 18, 18);

    status_ = new StatusPanels(3, this);
    status_->setObjectName("StatusBar");

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addWidget(BtnAdd);
    tools->addWidget(BtnDel);
    tools->addWidget(CbSort);
    tools->addStretch(1);
    tools->addWidget(EdCount);
    tools->addWidget(ChkQuery);
    tools->addWidget(BtnRead);
    tools->addWidget(BtnExcel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(4);
    main->addLayout(tools);
    main->addWidget(grid_, 1);
    main->addWidget(status_);

    connect(BtnAdd, &QPushButton::clicked, this, &TradeBankPanel::AddRow);
    connect(BtnDel, &QPushButton::clicked, this, &TradeBankPanel::DeleteRows);
    connect(BtnExcel, &QPushButton::clicked, this, &TradeBankPanel::ExportWorkbook);
    connect(BtnRead, &QPushButton::clicked, this, &TradeBankPanel::pollPassRequested);
    // clicked is sent for the user's clicks and not for setChecked, so ticking the box in code
    // starts no pass. A tick by the user asks for a pass at once.
    connect(ChkQuery, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked)
            emit pollPassRequested();
        else
            emit autoRefreshOff();
    });
    connect(EdCount, &QLineEdit::textChanged, this,
            [this](const QString& text) { emit refreshPeriodChanged(PeriodOf(text)); });
    // activated is sent for the user's choice alone, which lets HeaderClicked show item 0 without
    // sorting the store here. Choosing the same item again sorts again. FillGrid lowers busy_
    // afterwards.
    connect(CbSort, &QComboBox::activated, this, [this](int item) {
        busy_ = true;
        ApplyTradeOrder(store_, static_cast<TradeOrder>(item));
        FillGrid();
    });
    connect(CheckAll, &QCheckBox::clicked, this,
            [this](bool ticked) { model_->SetAllMarked(ticked); });

    // Comes last because it writes to the status bar and switches BtnDel and BtnExcel, which must
    // exist by then.
    FillGrid();
}

QWidget* TradeBankPanel::Grid() const {
    return grid_;
}

void TradeBankPanel::FillRow(int viewIndex) {
    model_->FillRow(viewIndex);
}

// Besides redrawing, this ends the busy state, and callers such as the sort handlers rely on that.
// Deleting and exporting need at least one row, so both buttons follow the view; this is also what
// turns BtnExcel on again after a failed export.
void TradeBankPanel::FillGrid() {
    model_->FillAll();
    const bool rows = !store_.tradeView.empty();
    const TradeStatusTexts texts = TradeStatus(store_.tradeView);
    SetStatusPanel(status_, 0, QString::fromStdString(texts.count));
    SetStatusPanel(status_, 1, QString::fromStdString(texts.cost));
    SetStatusPanel(status_, 2, QString::fromStdString(texts.valuation));
    BtnDel->setEnabled(rows);
    BtnExcel->setEnabled(rows);
    busy_ = false;
}

void TradeBankPanel::WindowHidden() {
    grid_->CommitEditing();
    busy_ = false;
}

void TradeBankPanel::PassStarted() {
    setEnabled(false);
}

bool TradeBankPanel::PassEnded(double now) {
    FillGrid();
    // Must follow FillGrid, which writes the plain count into the same panel 0 and would overwrite
    // this text.
    SetStatusPanel(status_, 0,
                   QString::fromStdString(TradeCountAfterPoll(store_.tradeView.size(), now)));
    setEnabled(true);
    busy_ = false;
    return ChkQuery->isChecked();
}

// A failed save leaves unsaved_ as it was, so the changes still count as pending. The message
// tells a list that could not be read, and was therefore not written over, from a write that
// failed.
bool TradeBankPanel::CommitAndSave() {
    grid_->CommitEditing();
    if (!SaveTradeStore(store_, ToCp949(EdCount->text()))) {
        WarnBox(this,
                store_.unreadable
                    ? Q(u8"주식 목록 파일을 읽지 못해 저장하지 않았습니다.")
                    : Q(u8"주식 목록을 저장하지 못했습니다.\n폴더에 쓸 수 있는지 확인하세요."),
                Caption());
        return false;
    }
    unsaved_ = false;
    const std::string notice = TakeKeptUnreadNotice(store_);
    if (!notice.empty()) InfoBox(this, FromCp949(notice), Caption());
    return true;
}

void TradeBankPanel::SetRefreshPeriodText(const QString& minutes) {
    // Without the blocker setText would send textChanged, and the panel would report the period
    // through refreshPeriodChanged as if the user had typed it.
    QSignalBlocker block(EdCount);
    EdCount->setText(minutes);
}

void TradeBankPanel::FollowBookRow(std::size_t bookPosition) {
    if (bookPosition >= store_.tradeBook.size()) return;
    const TradeRow* row = store_.tradeBook[bookPosition].get();
    const auto it = std::find(store_.tradeView.begin(), store_.tradeView.end(), row);
    if (it == store_.tradeView.end()) return;
    // setCurrentIndex reaches CurrentCellChanged before it returns; the flag keeps that call from
    // raising busy_ for a move the user did not make.
    followingBook_ = true;
    const int line = int(it - store_.tradeView.begin());
    // The column is -1 when there is no current cell; max lifts that, and columns left of Name, to
    // Name. Action columns are replaced by Name too, and any other column is kept.
    const int col = std::max(grid_->currentIndex().column(), int(TradeCol::Name));
    SetCursor(line, IsTradeActionColumn(col) ? int(TradeCol::Name) : col);
    followingBook_ = false;
}

void TradeBankPanel::SetCursor(int row, int col) {
    const QModelIndex i = model_->index(row, col);
    grid_->setCurrentIndex(i);
    grid_->scrollTo(i);
}

// Selecting an ordinary cell of an existing row raises busy_, which then stays up until an edit,
// an action or a refill lowers it. Action columns are left out, as ActionCellClicked deals with
// them.
void TradeBankPanel::CurrentCellChanged(int row, int col) {
    if (followingBook_ || !model_->HasRow(row) || IsTradeActionColumn(col)) return;
    busy_ = true;
}

void TradeBankPanel::MarkClicked(int row) {
    model_->SetMarked(row, !model_->Marked(row));
}

void TradeBankPanel::EmptyGridClicked() {
    if (store_.tradeView.empty()) AddRow();
}

void TradeBankPanel::AddRow() {
    // Keeps a second call from opening another chooser while ChooseStock is still waiting for an
    // answer. The flag is lowered before the answer is looked at, so cancelling leaves nothing
    // locked.
    if (adding_) return;
    adding_ = true;
    busy_ = true;
    std::string name, code;
    const bool chosen = ChooseStock("", this, name, code);
    adding_ = false;
    if (!chosen) {
        busy_ = false;
        return;
    }
    // Read before AddTradeRow, since afterwards the view has at least the new row.
    const bool hadRows = !store_.tradeView.empty();
    TradeRow* row = AddTradeRow(store_, code, name);
    if (!row) {
        WarnBox(this, Q(u8"더 이상 종목을 추가할 수 없습니다."), Caption());
        busy_ = false;
        return;
    }
    const int line = int(store_.tradeView.size()) - 1;
    if (hadRows) {
        model_->FillAll();  // the appended line
    } else {
        model_->FillRow(0);
    }
    SetCursor(line, TradeCol::HopePrice1);
    // The quote comes later through a callback, so the line is drawn now without it and once more
    // when the reading has been applied.
    ReadNewRowQuote(row);
    FillRow(line);
    grid_->setFocus();
    grid_->edit(model_->index(line, TradeCol::HopePrice1));
    unsaved_ = true;
    rowAdded_ = true;
    BtnDel->setEnabled(true);
    BtnExcel->setEnabled(true);
    busy_ = false;
}

// The worker gets a copy of the code and does not touch the row. In the callback the generation is
// tested before row is dereferenced, and that order matters: after a change of the book the
// pointer may dangle. The code is compared as well, so a reading is applied only to the stock it
// was fetched for.
void TradeBankPanel::ReadNewRowQuote(TradeRow* row) {
    const uint64_t generation = store_.generation;
    const std::string code = row->stock ? row->stock->code : row->code;
    RunRequest(
        this, [code] { return ReadQuotePage(code); },
        [this, row, generation, code](QuoteReading reading) {
            // Rows added, deleted or moved meanwhile: the row may be gone.
            if (store_.generation != generation || !row->stock || row->stock->code != code) return;
            const QuoteStatus status = ApplyQuoteReading(reading, *row->stock);
            // The callback keeps no line number; it finds the line from the pointer at the time of
            // drawing. The redraw comes before the status test, so it happens for failed readings
            // too.
            const auto it = std::find(store_.tradeView.begin(), store_.tradeView.end(), row);
            if (it != store_.tradeView.end()) FillRow(int(it - store_.tradeView.begin()));
            if (status != QuoteStatus::Ok)
                WarnBox(this, FromCp949(QuoteStatusMessage(status)), Caption());
        });
}

void TradeBankPanel::RebuildYears(const std::vector<int>& years) {
    if (!years.empty()) BuildTradeYearCaches(store_.tradeBook, years);
}

// A bad date ends with a warning and a lowered busy_. An edit that was not applied returns
// silently and leaves busy_ as it is. An applied one is redrawn, but sets unsaved_ only if it
// changed something.
void TradeBankPanel::CellEdited(int row, int col, const QString& text) {
    TradeRow* r = model_->Row(row);
    if (!r) return;
    const TradeCellEdit edit = ApplyTradeCellEdit(*r, col, ToCp949(text), AppClock().Now());
    if (edit.badDate) {
        WarnBox(this, Q(u8"'%1'은(는) 올바른 날짜가 아닙니다.").arg(text.trimmed()), Caption());
        busy_ = false;
        return;
    }
    if (!edit.applied) return;
    FillRow(row);
    if (!edit.years.empty()) {
        // The caches are rebuilt before the signal, so its receivers find them up to date.
        RebuildYears(edit.years);
        emit tradeDatesChanged();
    }
    if (edit.changed) unsaved_ = true;
    busy_ = false;
    // The page is opened last, when the site picked or typed in the cell is already stored in the
    // row.
    if (col == TradeCol::News) links_->Open(RowLink::News, *r);
    if (col == TradeCol::Board) links_->Open(RowLink::Board, *r);
}

void TradeBankPanel::ActionCellClicked(int row, int col) {
    TradeRow* r = model_->Row(row);
    if (!r) return;
    switch (col) {
        case TradeCol::CalcHope1:
        case TradeCol::CalcHope2:
            HopePriceDialog(row, col);
            break;
        case TradeCol::Disclosure:
            links_->Open(RowLink::Disclosure, *r);
            break;
        case TradeCol::Company:
            links_->Open(RowLink::Company, *r);
            break;
        case TradeCol::News:
        case TradeCol::Board: {
            // The site list first; the choice (or typed name) then opens the page.
            const QModelIndex i = model_->index(row, col);
            grid_->edit(i);
            // The zero timer lets the current click finish before the list drops down. The combo
            // box is looked up only then, so nothing happens if the editor has closed again.
            QTimer::singleShot(0, this, [this] {
                if (auto* box = grid_->viewport()->findChild<QComboBox*>()) box->showPopup();
            });
            break;
        }
        default:
            break;
    }
    busy_ = false;
}

// Looks up the market in the background, then asks for the price and stores it in hopePrice1 or
// hopePrice2 depending on the column. askingHope_ blocks further clicks while the lookup runs. The
// generation is tested twice, after the lookup and after the dialog, because the row may have gone
// during either wait.
void TradeBankPanel::HopePriceDialog(int row, int col) {
    if (askingHope_) return;
    TradeRow* r = model_->Row(row);
    if (!r || !r->stock) return;
    askingHope_ = true;
    const uint64_t generation = store_.generation;
    const std::string code = r->stock->code;
    // The directory may have to be downloaded: not on the UI thread.
    RunRequest(
        this, [code] { return TryMarketOfCode(code); },
        [this, r, generation, code, col](std::optional<int> market) {
            askingHope_ = false;
            // An empty market means the directory could not be loaded, -1 that the code is not
            // listed; no dialog opens for either.
            if (store_.generation != generation || !market || *market < 0) return;
            const WatchStock& s = *r->stock;
            // The current price is the dialog's starting value, and the same variable brings the
            // chosen price back.
            int32_t target = s.price;
            if (!AskHopePrice(this, *market == 0, s.prevClose, target, s.changeRate)) return;
            // The dialog is modal: the book may have changed behind it.
            if (store_.generation != generation) return;
            (col == TradeCol::CalcHope1 ? r->hopePrice1 : r->hopePrice2) = target;
            const auto it = std::find(store_.tradeView.begin(), store_.tradeView.end(), r);
            if (it != store_.tradeView.end()) FillRow(int(it - store_.tradeView.begin()));
            unsaved_ = true;
        });
}

void TradeBankPanel::HeaderClicked(int col) {
    if (TradeColumnAt(col).sortKey == TradeSortKey::None) return;
    busy_ = true;
    // An open editor is committed before the sort, so its text goes to the row it was typed for
    // and not to the one that lands on that line.
    grid_->CommitEditing();
    CbSort->setCurrentIndex(0);  // no reordering: the item is only shown
    headerSort_.Click(store_, col);
    FillGrid();
}

// Moves along the same row. A negative next column means there is none left, and the cursor then
// stays put.
void TradeBankPanel::EnterPressed() {
    const QModelIndex current = grid_->currentIndex();
    const int next = NextEditColumn(current.column());
    if (next < 0 || !model_->HasRow(current.row())) return;
    SetCursor(current.row(), next);
    grid_->edit(model_->index(current.row(), next));
}

void TradeBankPanel::DragStarted() {
    busy_ = true;
}

void TradeBankPanel::DroppedOn(int fromRow, int toRow) {
    if (!model_->HasRow(fromRow) || !model_->HasRow(toRow) || fromRow == toRow) {
        busy_ = false;
        return;
    }
    std::swap(store_.tradeView[std::size_t(fromRow)], store_.tradeView[std::size_t(toRow)]);
    FillGrid();
    // The swap touches the view alone. CopyViewToBook passes it on to the book and returns the
    // years whose caches have to be rebuilt.
    RebuildYears(CopyViewToBook(store_));
    unsaved_ = true;
    SetCursor(toRow, std::max(grid_->currentIndex().column(), int(TradeCol::Name)));
    busy_ = false;
}

void TradeBankPanel::DeleteRows() {
    if (store_.tradeView.empty()) return;
    busy_ = true;
    grid_->CommitEditing();
    int count = model_->MarkedCount();
    if (count == 0) {
        // With no mark set, the current row is marked and then handled like any other. Without a
        // current cell the row number is -1, and max makes that the first line.
        const int current = std::max(0, grid_->currentIndex().row());
        model_->SetMarked(current, true);
        count = model_->MarkedCount();
    }
    QString question;
    if (count == 1) {
        // The search below has no upper bound; it ends because a count of 1 guarantees a marked
        // row.
        int only = 0;
        while (!model_->Marked(only)) ++only;
        const TradeRow* r = model_->Row(only);
        question = Q(u8"'%1' 종목을 삭제하시겠습니까?")
                       .arg(FromCp949(r && r->stock ? r->stock->name : std::string()));
    } else {
        question = Q(u8"'종목 %1개'를 삭제하시겠습니까?").arg(count);
    }
    if (AskBox(this, question, Caption()) == BoxAnswer::Yes) {
        std::vector<int> years;
        for (int i = int(store_.tradeView.size()) - 1; i >= 0; --i) {
            if (!model_->Marked(i)) continue;
            const std::vector<int> touched = DeleteTradeRow(store_, std::size_t(i));
            years.insert(years.end(), touched.begin(), touched.end());
        }
        // unique removes only neighbouring duplicates, hence the sort: 2, 1, 2 becomes 1, 2, and
        // each year is rebuilt once.
        std::sort(years.begin(), years.end());
        years.erase(std::unique(years.begin(), years.end()), years.end());
        RebuildYears(years);
        FillGrid();
        if (!years.empty()) emit tradeDatesChanged();
    }
    // The marks go whatever the answer was, including one set above for the current row.
    // setChecked sends no clicked signal, so CheckAll does not call SetAllMarked again.
    model_->SetAllMarked(false);
    CheckAll->setChecked(false);
    unsaved_ = true;
    busy_ = false;
}

void TradeBankPanel::ExportWorkbook() {
    BtnExcel->setEnabled(false);
    // One reading of the clock serves both path and sheet, so the two names carry the same day
    // even around midnight.
    const double now = AppClock().Now();
    const std::string path = WatchWorkbookPath(GetDocumentsFolder(), now);
    const WorkbookResult written = WriteWatchWorkbook(path, store_.tradeView, now);
    if (written != WorkbookResult::Written) {
        // The button stays off until the grid is filled again.
        QString text = Q(u8"Excel과 연결되지 않습니다.");
        if (written == WorkbookResult::NoWriter)
            text += Q(u8"\n엑셀 저장 모듈을 불러올 수 없습니다.");
        WarnBox(this, text, Caption());
        return;
    }
    const QString file = QString::fromStdString(path);
    NoticeBox(this, Q(u8"'%1' 파일로 저장되었습니다.").arg(file));
    BtnExcel->setEnabled(true);
    // The timer hangs on qApp and holds its own copy of the name, so the file is opened even if
    // the panel is destroyed within those 100 ms.
    QTimer::singleShot(100, qApp, [file] { desktop::OpenFile(file); });
}

}  // namespace tolvan
