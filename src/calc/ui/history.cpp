/*
 * Lets the user edit, compute, mark, delete, sort and export calculation records in a modal
 * window. Edits go to rows_, a working copy of the caller's list, and reach the stored history
 * through Save, which compares the two first. HygDataSelectCell runs the action columns and
 * HygDataCellEdited stores typed text; both refresh through RedisplayRow, while sorting and
 * deleting go through Redisplay. Marks are addressed by row number, so rows_ and the model must
 * change together. OK, closing, Escape and program exit check for changes before the window goes.
 * Current tracks the one open window.
 */
#include "calc/ui/history.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "calc/history_export.h"
#include "calc/history_store.h"
#include "calc/ui/history_grid.h"
#include "directory/ui/company.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/services.h"

namespace tolvan {

namespace {

QString Caption() {
    return Q(u8"계산기록");
}

// Returned by reference so that ShowHistoryWindow can set and clear it. The QPointer also turns
// null by itself if the window is destroyed.
QPointer<TFrmHistory>& Current() {
    static QPointer<TFrmHistory> window;
    return window;
}

// The history line has no escape for its separator, nor for line ends.
std::string CleanField(const QString& text, std::size_t maxBytes) {
    // Each separator or line end becomes one space, so "A|B" is kept as "A B". The cut comes after
    // the conversion because the limit counts CP949 bytes, where a Hangul syllable takes two.
    QString s = text;
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return CutBytes(ToCp949(s), maxBytes);
}

// Stable, so that records with the same CalcTime keep the order in which they were stored.
void SortByTime(CalcHistory& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const TCalcRecord& a, const TCalcRecord& b) {
        return a.CalcTime < b.CalcTime;
    });
}

// A total order, so that two lists holding the same records compare equal whatever
// order records of one time came in: by time, then field by field.
bool SortsBefore(const TCalcRecord& a, const TCalcRecord& b) {
    if (a.CalcTime != b.CalcTime) return a.CalcTime < b.CalcTime;
    for (const CalcFieldInfo& f : kCalcFields) {
        if (f.member.text) {
            // Equal texts give 0 and fall through to the next field; the first field that differs
            // decides the order.
            if (int c = (a.*f.member.text).compare(b.*f.member.text)) return c < 0;
        } else if (double x = f.member.Value(a), y = f.member.Value(b); x != y) {
            return x < y;
        }
    }
    // Equal records must give false both ways round, as std::sort demands of its comparison.
    return false;
}

// Needs no stable sort: records that tie here agree in the time and in each field of kCalcFields.
// It rearranges its argument, so Changed hands it copies and not the rows on show.
void SortFully(CalcHistory& rows) {
    std::sort(rows.begin(), rows.end(), SortsBefore);
}

// The columns the window's rules name.
constexpr int kNameCol = HistoryColumnOf(CalcField::Name);
constexpr int kHopeCol = HistoryColumnOf(CalcField::HopePrice);
constexpr int kYieldCol = HistoryColumnOf(CalcField::YieldRate);
constexpr int kBuyPriceCol = HistoryColumnOf(CalcField::BuyPrice);
constexpr int kQuantityCol = HistoryColumnOf(CalcField::Quantity);
constexpr int kTaxPctCol = HistoryColumnOf(CalcField::TaxPct);

// A chosen stock's name and code, cut as the record keeps them.
std::string NameField(const std::string& cp949) {
    return CleanField(FromCp949(cp949), FieldOf(CalcField::Name).maxBytes);
}
std::string CodeField(const std::string& cp949) {
    return CleanField(FromCp949(cp949), FieldOf(CalcField::Code).maxBytes);
}

}  // namespace

// FitColumns measures this text and HygDataCellEdited compares the editor's text with it to tell
// an untouched cell, so it has to match what the editor starts with. ColumnText has to return
// UTF-8, which fromStdString expects.
QString TFrmHistory::CellText(const TCalcRecord& r, int col) {
    return QString::fromStdString(ColumnText(HistoryColumn(col), r));
}

TFrmHistory::TFrmHistory(QWidget* owner, CalcHistory& history, BrokerChooser* brokers)
    : BorderlessWindow(owner,
                       [] {
                           TitleStyle s;
                           s.caption = Caption();
                           s.iconName = "IMAGE_HISTORY";
                           s.minimizeButton = true;
                           s.maximizeButton = true;
                           return s;
                       }()),
      history_(history),
      brokers_(brokers) {
    setObjectName("FrmHistory");
    setWindowTitle(Caption());
    // Enter and Tab belong to the grid here; Escape is the dialog's own (the close button).
    SetTakesKeys(false);
    SetDoubleClickMaximizes(true);
    setFont(ProgramFont(12));

    auto makeButton = [this](const QString& text, const char* name, const char* picture) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one while the user is working in the grid.
        b->setAutoDefault(false);
        if (picture) b->setIcon(QIcon(ResourcePixmap(picture)));
        return b;
    };
    BtnAdd = makeButton(Q(u8"행추가(&A)"), "BtnAdd", "IMAGE_ADD");
    BtnDel = makeButton(Q(u8"삭제(&D)"), "BtnDel", "IMAGE_DELETE");
    BtnFee = makeButton(Q(u8"증권회사 수수료(&F)"), "BtnFee", "IMAGE_SITE");
    BtnSave = makeButton(Q(u8"엑셀저장"), "BtnSave", "IMAGE_EXCEL");
    BtnOk = makeButton(Q(u8"확인"), "BtnOk", "IMAGE_OK");
    CbSite = new QComboBox(this);
    CbSite->setObjectName("CbSite");
    CbSite->setMinimumWidth(160);

    HygData = new HistoryGrid(this, this);
    Header = new HistoryHeader(this, HygData);
    HygData->setHorizontalHeader(Header);
    model_ = new HistoryModel(this, rows_);
    HygData->setModel(model_);
    HygData->setItemDelegate(new HistoryDelegate(this, HygData));
    // Comes after setModel because the header has no sections to size until it knows the model's
    // columns. FitColumns replaces the widths of the field columns later.
    for (int c = 0; c < HistoryCol::Count; ++c) HygData->setColumnWidth(c, HistoryColumn(c).width);

    // A child of the header, so it is drawn over the caption of the mark column and moves with the
    // header.
    CheckAll = new QCheckBox(Header);
    CheckAll->setObjectName("CheckAll");
    CheckAll->setGeometry(6, 16, 18, 18);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("LblStatus");
    lblStatus_->setTextFormat(Qt::PlainText);  // it quotes what was typed

    auto* tools = new QHBoxLayout;
    tools->addWidget(BtnAdd);
    tools->addWidget(BtnDel);
    tools->addSpacing(16);
    tools->addWidget(CbSite);
    tools->addWidget(BtnFee);
    tools->addStretch(1);
    tools->addWidget(BtnSave);
    tools->addWidget(BtnOk);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 36, 8, 6);
    main->addLayout(tools);
    main->addWidget(HygData, 1);
    main->addWidget(lblStatus_);

    connect(BtnAdd, &QPushButton::clicked, this, &TFrmHistory::BtnAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmHistory::BtnDelClick);
    connect(BtnFee, &QPushButton::clicked, this, &TFrmHistory::CbSiteChange);
    // activated reports the user's choice, even of the entry already shown, and stays silent when
    // FormCreate sets the index. So filling the box opens no fee page.
    connect(CbSite, &QComboBox::activated, this, &TFrmHistory::CbSiteChange);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmHistory::BtnSaveClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmHistory::BtnOkClick);
    // clicked, unlike toggled, is not sent by setChecked. Redisplay and ClearMarks can therefore
    // untick the box without running CheckAllClick.
    connect(CheckAll, &QCheckBox::clicked, this, &TFrmHistory::CheckAllClick);

    // Needs the buttons, the model and CheckAll to exist, since Redisplay touches them. It also
    // has to precede the size computed below, which adds up the widths that FitColumns sets.
    FormCreate();

    int total = 0;
    for (int c = 0; c < HistoryCol::Count; ++c) total += HygData->columnWidth(c);
    QScreen* screen = owner && owner->screen() ? owner->screen() : QApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // Wide enough for the columns plus 40, but at least 40 short of the screen: columns of 1300 on
    // a screen 1280 wide give min(1340, 1240) = 1240.
    resize(std::min(total + 40, area.width() - 40), std::min(600, area.height() - 40));
    move(area.center() - rect().center());
}

// Gives a field column the largest of its preset width, its bold caption plus 14 and its widest
// text plus 12. Action and mark columns keep their preset width, and the name column stops at 240
// so that one long name cannot push the numbers out of view.
void TFrmHistory::FitColumns() {
    // The widest text of a number column is that of its largest value, so one record
    // per column is measured instead of every cell.
    QFontMetrics cells(HygData->font());
    QFont bold = Header->font();
    bold.setBold(true);
    QFontMetrics captions(bold);
    for (int c = 1; c < HistoryCol::Count; ++c) {
        const GridColumn<TCalcRecord>& column = HistoryColumn(c);
        if (column.kind != CellKind::Field) continue;
        int width = std::max(column.width,
                             captions.horizontalAdvance(QString::fromUtf8(column.caption)) + 14);
        const TCalcRecord* widest = nullptr;
        for (const TCalcRecord& r : rows_) {
            if (!widest) {
                widest = &r;
            } else if (column.field.text) {
                if ((r.*column.field.text).size() > (widest->*column.field.text).size())
                    widest = &r;
            } else if (column.field.Value(r) > column.field.Value(*widest)) {
                widest = &r;
            }
        }
        if (widest) width = std::max(width, cells.horizontalAdvance(CellText(*widest, c)) + 12);
        if (c == kNameCol) width = std::min(width, 240);
        HygData->setColumnWidth(c, width);
    }
}

void TFrmHistory::FormCreate() {
    if (brokers_) {
        CbSite->addItems(brokers_->BrokerNames());
        CbSite->setCurrentIndex(brokers_->BrokerIndex());
    }
    CbSite->setEnabled(brokers_ != nullptr);
    BtnFee->setEnabled(brokers_ != nullptr);
    sortDirection_.fill(1);
    // From here the window works on this copy. history_ stays as the state to compare with in
    // Changed and is handed to SaveCalcHistory, so leaving by reject drops the edits.
    rows_ = history_;
    SortByTime(rows_);
    Redisplay();
    FitColumns();
    HygData->setCurrentIndex(model_->index(0, kNameCol));
    HygData->setFocus();
}

bool TFrmHistory::RowMarked(int row) const {
    return model_->Marked(row);
}

void TFrmHistory::SetRowMarked(int row, bool marked) {
    if (HasRecord(row)) model_->SetMarked(row, marked);
}

QString TFrmHistory::StatusText() const {
    return lblStatus_->text();
}
void TFrmHistory::SetStatus(const QString& text) {
    lblStatus_->setText(text);
}

// For changes to the number or order of rows. Sorting and deleting call it after rows_ has its new
// content, because the model is reset and the buttons follow whether any record is left.
void TFrmHistory::Redisplay() {
    model_->Reset();
    CheckAll->setChecked(false);
    BtnDel->setEnabled(!rows_.empty());
    BtnSave->setEnabled(!rows_.empty());
}

// Refreshes one row and widens its columns where needed, without narrowing any. In a column 80
// wide, a text of 90 makes it 102; a name that would need more than 240 leaves its column as it
// is.
void TFrmHistory::RedisplayRow(int row) {
    model_->RowChanged(row);
    if (!HasRecord(row)) return;
    // A new result may be wider than its column.
    QFontMetrics cells(HygData->font());
    for (int c = 1; c < HistoryCol::Count; ++c) {
        int width = cells.horizontalAdvance(CellText(rows_[static_cast<std::size_t>(row)], c)) + 12;
        if (!IsActionColumn(c) && width > HygData->columnWidth(c) &&
            (c != kNameCol || width <= 240))
            HygData->setColumnWidth(c, width);
    }
}

void TFrmHistory::ClearMarks() {
    CheckAll->setChecked(false);
    model_->ClearMarks();
}

// Both ways to add a row, BtnAddClick and typing into the empty grid, start from this record and
// so share its defaults. With Quantity at 1, RowCheck finds only prices or the rate missing at
// first.
TCalcRecord TFrmHistory::NewRecord() const {
    TCalcRecord r;
    r.BuyFeePct = 0.015;
    r.SellFeePct = 0.015;
    r.TaxPct = 0.3;
    r.Quantity = 1;
    r.CalcTime = AppClock().Now();
    return r;
}

// Tells whether the action in this column can run on the record. The yield needs a hope price, the
// hope price needs a rate above zero, and both need a buy price and a quantity. The message is
// filled only for a missing value, so false with an empty message means there is nothing to tell
// the user. HygDataMouseMove passes null to test quietly.
bool TFrmHistory::RowCheck(int col, int row, QString* message) const {
    if (!HasRecord(row)) return false;
    const TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
    const QString text = Q(u8"희망가 또는 수익률값 또는 단가와 갯수를 입력하세요.");
    bool ok;
    switch (col) {
        case HistoryCol::Search:
            return true;
        case HistoryCol::CalcYield:
            ok = r.HopePrice > 0 && r.BuyPrice > 0 && r.Quantity > 0;
            break;
        case HistoryCol::CalcHope:
            ok = r.YieldRate > 0 && r.BuyPrice > 0 && r.Quantity > 0;
            break;
        default:
            return false;
    }
    if (!ok && message) *message = text;
    return ok;
}

// True lets the cell become the current one. An action column runs its action instead and returns
// false, so the selection stays put; ActionTabExecute relies on the same answer.
bool TFrmHistory::HygDataSelectCell(int col, int row) {
    if (!HasRecord(row) || !IsActionColumn(col)) return true;
    QString message;
    if (!RowCheck(col, row, &message)) {
        if (message.isEmpty()) return false;
        WarnBox(this, message, Caption());
        const TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
        bool hopeText = !CellText(r, kHopeCol).isEmpty();
        bool yieldText = !CellText(r, kYieldCol).isEmpty();
        bool buyEmpty = CellText(r, kBuyPriceCol).isEmpty();
        // Sends the user to a cell that still lacks its value. With a hope price typed and no buy
        // price it is the buy price; with a buy price alone it is the hope price; with both of
        // those but no rate it is the yield.
        int target = (hopeText || yieldText) && buyEmpty ? kBuyPriceCol
                     : !hopeText                         ? kHopeCol
                                                         : kYieldCol;
        HygData->setCurrentIndex(model_->index(row, target));
        HygData->setFocus();
        return false;
    }

    TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
    if (col == HistoryCol::Search) {
        std::string name, code;
        // A copy, because rows_ can change while the search runs its own loop, and a reference
        // into it could then point at nothing.
        std::string current = r.Name;
        if (!ChooseStock(current, this, name, code)) return false;
        // The search ran its own loop: the row may be gone by now.
        if (!HasRecord(row)) return false;
        // Looked up again by index; r may no longer be valid after the search.
        TCalcRecord& chosen = rows_[static_cast<std::size_t>(row)];
        chosen.Name = NameField(name);
        chosen.Code = CodeField(code);
    } else {
        // A calculation without a value (a division by zero) computes nothing.
        std::string problem = col == HistoryCol::CalcYield ? YieldProblem(r) : HopePriceProblem(r);
        // Checked before computing, so a refused calculation leaves the record's values as they
        // were.
        if (!problem.empty()) {
            WarnBox(this, FromCp949(problem));
            return false;
        }
        if (col == HistoryCol::CalcYield)
            ComputeYield(r);
        else
            ComputeHopePrice(r);
    }
    RedisplayRow(row);
    return false;
}

void TFrmHistory::HygDataClick() {
    if (rows_.empty()) BtnAddClick();
}

void TFrmHistory::HygDataCellEdited(int col, int row, const QString& text) {
    // Clearing a cell does not erase its value: blank text is ignored and the old value stays.
    if (text.trimmed().isEmpty() || !IsEditableColumn(col)) return;
    // Leaving a cell as it was changes nothing (a yield shown rounded stays exact).
    if (HasRecord(row) && text == CellText(rows_[static_cast<std::size_t>(row)], col)) return;
    bool created = false;
    // The grid shows an empty row while there are no records. Typing in it creates the first
    // record, which the typed value then goes into.
    if (rows_.empty() && row == 0) {
        rows_.push_back(NewRecord());
        created = true;
    }
    if (!HasRecord(row)) return;
    // Removes the message of an earlier edit, so that the status line speaks only of this one.
    SetStatus({});

    // Taken after the push_back above, which may move the records in memory.
    TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
    const GridColumn<TCalcRecord>& column = HistoryColumn(col);
    std::string value = ToCp949(text);
    if (column.field.text) {
        r.*column.field.text = CleanField(text, column.maxBytes);
    } else if (column.field.whole) {
        // A count that is no whole number is one piece; any other amount is none.
        int32_t fallback = col == kQuantityCol ? 1 : 0;
        r.*column.field.whole = ParseInt32(CleanMoneyText(value)).value_or(fallback);
    } else if (column.field.real) {
        // Text that is no number leaves the old value standing and says so in the status line,
        // unlike the whole-number fields, which fall back to a fixed value.
        std::optional<double> v = ParseDecimal(CleanMoneyText(value));
        if (v)
            r.*column.field.real = *v;
        else
            SetStatus(Q(u8"'%1'은(는) 숫자가 아니어서 %2 값을 그대로 두었습니다.")
                          .arg(text.trimmed(), QString::fromUtf8(column.caption)));
    }

    if (created) {
        // The whole grid anew; the empty row is the record's row, so no reset is needed
        // under the editor that is being closed.
        ClearMarks();
        BtnDel->setEnabled(true);
        BtnSave->setEnabled(true);
    }
    RedisplayRow(row);
}

// A negative row means the header. A click there sorts by that column, and a click in the mark
// column of a record flips its mark.
void TFrmHistory::HygDataFixedCellClick(int col, int row) {
    if (row >= 0) {
        if (col == HistoryCol::Mark && HasRecord(row)) model_->SetMarked(row, !model_->Marked(row));
        return;
    }
    const GridColumn<TCalcRecord>& column = HistoryColumn(col);
    if (!column.sortable) return;
    // Each column remembers its own direction, starting at 1. The first click sorts with 1, the
    // next on the same column with -1, whatever other columns were clicked in between.
    int& dir = sortDirection_[static_cast<std::size_t>(col)];
    SortByColumn(rows_, column, dir);
    dir = -dir;
    Redisplay();
}

void TFrmHistory::HygDataMouseMove(const QPoint& viewportPos) {
    QModelIndex i = HygData->indexAt(viewportPos);
    // Shows the hand only where RowCheck would let the action run, so the cursor tells beforehand
    // which calculations still lack a value.
    bool hand = i.isValid() && IsActionColumn(i.column()) && RowCheck(i.column(), i.row(), nullptr);
    HygData->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Field columns are left to the normal text painting; mark and action columns are drawn here as
// pictures. The pictures are static, so they are loaded at the first painting and not again for
// each cell.
void TFrmHistory::HygDataDrawCell(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index,
                                  const std::function<void()>& paintText) {
    int col = index.column(), row = index.row();
    const GridColumn<TCalcRecord>& column = HistoryColumn(col);
    if (column.kind == CellKind::Field) return paintText();
    static const QPixmap checked = ResourcePixmap("IMAGE_CHECKCLICK");
    const QRect& rc = option.rect;
    p->fillRect(rc, option.palette.base());
    // The background is already filled, so the empty row shows blank cells without a check box or
    // buttons.
    if (!HasRecord(row)) return;
    if (column.kind == CellKind::Mark) {
        static const QPixmap check = ResourcePixmap(column.image);
        const QPixmap& pic = model_->Marked(row) ? checked : check;
        p->drawPixmap(rc.left() + 9, rc.top() + rc.height() / 2 - 5, pic);
        return;
    }
    static const QPixmap search = ResourcePixmap(HistoryColumn(HistoryCol::Search).image);
    static const QPixmap calculator = ResourcePixmap(HistoryColumn(HistoryCol::CalcYield).image);
    const QPixmap& pic = col == HistoryCol::Search ? search : calculator;
    // Centring needs the size in logical units, in which the painter works; QPixmap::size counts
    // device pixels and would misplace the picture on a scaled screen.
    const QSize size = LogicalSize(pic);
    p->drawPixmap(rc.left() + (rc.width() - size.width()) / 2,
                  rc.top() + (rc.height() - size.height()) / 2, pic);
}

// Moves on in typing order. Hope price and yield both lead to the buy price, since a calculation
// needs just one of them, then comes the quantity. Other columns step one to the right, and from
// the tax column on the selection stays.
void TFrmHistory::ActionTabExecute() {
    QModelIndex cur = HygData->currentIndex();
    if (!cur.isValid()) return;
    int col = cur.column(), next;
    if (col == kHopeCol || col == kYieldCol)
        next = kBuyPriceCol;
    else if (col == kBuyPriceCol)
        next = kQuantityCol;
    else if (col < kTaxPctCol)
        next = col + 1;
    else
        return;
    if (HygDataSelectCell(next, cur.row()))
        HygData->setCurrentIndex(model_->index(cur.row(), next));
}

void TFrmHistory::CheckAllClick() {
    bool on = CheckAll->isChecked();
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) model_->SetMarked(r, on);
}

// Nothing is added when the search is cancelled. The record is made after the search, so CalcTime
// is the moment the stock was chosen. It goes to the end whatever the current sort, with the hope
// price cell open for typing.
void TFrmHistory::BtnAddClick() {
    std::string name, code;
    if (!ChooseStock("", this, name, code)) return;
    TCalcRecord r = NewRecord();
    r.Name = NameField(name);
    r.Code = CodeField(code);
    rows_.push_back(r);
    model_->RowAppended();
    QModelIndex cell = model_->index(static_cast<int>(rows_.size()) - 1, kHopeCol);
    HygData->scrollTo(cell);
    HygData->setCurrentIndex(cell);
    HygData->setFocus();
    HygData->edit(cell);  // after the focus, which would otherwise leave the editor
    BtnDel->setEnabled(true);
    BtnSave->setEnabled(true);
}

// Asks before deleting, by name for one record and by number for several. Any answer but Yes also
// removes the marks, so a later press does not offer the same rows again.
void TFrmHistory::BtnDelClick() {
    std::vector<int> marked;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (model_->Marked(r)) marked.push_back(r);
    if (marked.empty()) return ClearMarks();

    QString question = marked.size() == 1
                           ? Q(u8"'%1' 종목을 삭제하시겠습니까?")
                                 .arg(FromCp949(rows_[static_cast<std::size_t>(marked[0])].Name))
                           : Q(u8"'%1개' 기록을 삭제하시겠습니까?").arg(marked.size());
    if (AskBox(this, question, Caption()) != BoxAnswer::Yes) return ClearMarks();

    // The remaining rows are collected in a new list because the marks go by row number: erasing
    // in place would shift later rows away from their marks. With rows 0 to 3 and marks on 1 and
    // 2, rows 0 and 3 are kept.
    CalcHistory kept;
    kept.reserve(rows_.size() - marked.size());
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (!model_->Marked(r)) kept.push_back(rows_[static_cast<std::size_t>(r)]);
    rows_ = std::move(kept);
    Redisplay();
}

void TFrmHistory::CbSiteChange() {
    if (brokers_ && CbSite->currentIndex() >= 0) brokers_->OpenFeePage(CbSite->currentIndex());
}

// Compares sorted copies, so sorting by a column does not count as a change and the order on
// screen is left alone. Different sizes settle it without the copying.
bool TFrmHistory::Changed() const {
    if (rows_.size() != history_.size()) return true;
    CalcHistory a = rows_, b = history_;
    SortFully(a);
    SortFully(b);
    return a != b;
}

bool TFrmHistory::Save() {
    // Without a change the file stays as it is, byte for byte: the lines the reader had
    // to mend, blank lines and the order are the user's.
    if (!Changed()) return true;
    if (!SaveCalcHistory(history_, rows_)) {
        // Closing now would lose the edits without a word.
        WarnBox(this, Q(u8"계산기록을 저장하지 못했습니다."), Caption());
        return false;
    }
    // Set only after a real write. OK without changes closes the window too, but Saved then stays
    // false.
    saved_ = true;
    return true;
}

// When writing fails the window stays open with the edits still in it.
void TFrmHistory::BtnOkClick() {
    if (Save()) accept();
}

// Behind Escape and the window's close event as well. Yes goes through BtnOkClick, so a failed
// save keeps the window open here too.
void TFrmHistory::BtnCloseClick() {
    if (Changed() &&
        AskBox(this, Q(u8"바뀐 내용을 저장하시겠습니까?"), Caption()) == BoxAnswer::Yes)
        return BtnOkClick();
    reject();
}

// True means the window has closed and the program may exit. False, after a failed save or an
// answer that is neither Yes nor No, keeps the window and its edits.
bool TFrmHistory::CloseForExit() {
    // A dialog of this window still open (the company search, a question) ends first.
    for (QDialog* d : findChildren<QDialog*>())
        if (d->isVisible()) d->reject();
    if (!Changed()) {
        reject();
        return true;
    }
    switch (AskBox(this, Q(u8"바뀐 내용을 저장하시겠습니까?"), Caption())) {
        case BoxAnswer::Yes:
            if (!Save()) return false;
            accept();
            return true;
        case BoxAnswer::No:
            reject();
            return true;
        default:
            return false;
    }
}

// Exports rows_ in its current order, with edits not yet saved, and leaves the stored history
// alone. The button is off until the message box closes, so a second press cannot start another
// export meanwhile.
void TFrmHistory::BtnSaveClick() {
    BtnSave->setEnabled(false);
    // Read once, so that the file name and the workbook's content are given the same time.
    double now = AppClock().Now();
    std::string path = HistoryWorkbookPath(GetDocumentsFolder(), now);
    WorkbookResult written = WriteHistoryWorkbook(path, rows_, now);
    if (written != WorkbookResult::Written) {
        BtnSave->setEnabled(true);
        QString text = Q(u8"Excel과 연결되지 않습니다.");
        if (written == WorkbookResult::NoWriter)
            text += Q(u8"\n엑셀 저장 모듈을 불러올 수 없습니다.");
        WarnBox(this, text, Caption());
        return;
    }
    QString file = QString::fromStdString(path);
    NoticeBox(this, Q(u8"'%1' 파일로 저장되었습니다.").arg(file));
    BtnSave->setEnabled(true);
    // Tied to the application and holding its own copy of the path, so the file still opens if
    // this window is closed within the 100 ms.
    QTimer::singleShot(100, qApp, [file] { desktop::OpenFile(file); });
}

void TFrmHistory::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // As the close button: a typed row is not lost to one key.
        BtnCloseClick();
        return;
    }
    BorderlessWindow::keyPressEvent(e);
}

void TFrmHistory::closeEvent(QCloseEvent* e) {
    // Refused first in every case: the window goes only through accept or reject, which
    // BtnCloseClick reaches after asking about changes. Once the window is hidden, a further close
    // event asks nothing.
    e->ignore();
    if (isVisible()) BtnCloseClick();
}

// Blocks until the window closes and returns true only if the history was written. Called while a
// window is open, it brings that one to the front and returns false.
bool ShowHistoryWindow(QWidget* owner, CalcHistory& history, BrokerChooser* brokers) {
    if (TFrmHistory* open = Current()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return false;
    }
    TFrmHistory window(owner, history, brokers);
    window.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // Set before exec, whose event loop may bring a second call here or an exit request through
    // CloseHistoryWindowForExit.
    Current() = &window;
    window.exec();
    Current() = nullptr;
    return window.Saved();
}

// With no window open there is nothing to ask, and the exit may go on.
bool CloseHistoryWindowForExit() {
    TFrmHistory* open = Current();
    return !open || open->CloseForExit();
}

// Null when no history window is open. The window lives on the stack of ShowHistoryWindow, so the
// pointer must not be kept.
TFrmHistory* OpenHistoryWindow() {
    return Current();
}

}  // namespace tolvan
