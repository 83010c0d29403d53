#include "calc/ui/history.h"
#include "gui/services.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "calc/history_export.h"
#include "calc/history_store.h"
#include "calc/ui/fee_pages.h"
#include "calc/ui/history_grid.h"
#include "directory/ui/company.h"
#include "gui/hi.h"
#include "gui/painting.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

std::function<void(const QString&)>& FileOpener() {
    static std::function<void(const QString&)> opener = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

QString Caption() {
    return QStringLiteral("계산기록");
}

QString Num(double v, const char* picture) {
    return v > 0 ? QString::fromUtf8(FormatNumber(v, picture)) : QString();
}

std::string ToCp949(const QString& s) {
    return FromUtf8(s.toStdString());
}

// The history line has no escape for its separator, nor for line ends.
std::string CleanField(const QString& text, std::size_t maxBytes) {
    QString s = text;
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return CutBytes(ToCp949(s), maxBytes);
}

void SortByTime(CalcHistory& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const TCalcRecord& a, const TCalcRecord& b) {
        return a.CalcTime < b.CalcTime;
    });
}

// The narrowest each column gets; text columns grow to their contents.
const int kColumnWidths[TFrmHistory::ColCount] = {26, 90, 58, 24, 70, 24, 64, 24, 70, 76, 70, 70,
                                                  76, 70, 70, 60, 60, 44, 64, 70, 64, 70, 56};

double ColumnValue(const TCalcRecord& r, int col) {
    switch (col) {
        case 4:
            return r.HopePrice;
        case 6:
            return r.YieldRate;
        case 8:
            return r.Profit;
        case 9:
            return r.NetBuyAmount;
        case 10:
            return r.BuyAmount;
        case 11:
            return r.BuyFeeAmount;
        case 12:
            return r.NetSellAmount;
        case 13:
            return r.SellAmount;
        case 14:
            return r.SellFeeAmount;
        case 15:
            return r.TaxAmount;
        case 16:
            return r.BuyPrice;
        case 17:
            return r.Quantity;
        case 18:
            return r.BuyFeePct;
        case 19:
            return r.BuyFeeWon;
        case 20:
            return r.SellFeePct;
        case 21:
            return r.SellFeeWon;
        case 22:
            return r.TaxPct;
        default:
            return 0;
    }
}

}  // namespace

void SetHistoryFileOpener(std::function<void(const QString&)> opener) {
    FileOpener() = std::move(opener);
}

QString TFrmHistory::CellText(const TCalcRecord& r, int col) {
    switch (col) {
        case 1:
            return QString::fromStdString(ToUtf8(r.Name));
        case 2:
            return QString::fromStdString(ToUtf8(r.Code));
        case 4:
            return Num(r.HopePrice, "#,##0원");
        case 6:
            return Num(r.YieldRate, "#,##0.##%");
        case 8:
            return Num(r.Profit, "#,##0원");
        case 9:
            return Num(r.NetBuyAmount, "#,##0원");
        case 10:
            return Num(r.BuyAmount, "#,##0원");
        case 11:
            return Num(r.BuyFeeAmount, "#,##0원");
        case 12:
            return Num(r.NetSellAmount, "#,##0원");
        case 13:
            return Num(r.SellAmount, "#,##0원");
        case 14:
            return Num(r.SellFeeAmount, "#,##0원");
        case 15:
            return Num(r.TaxAmount, "#,##0원");
        case 16:
            return Num(r.BuyPrice, "#,##0");
        case 17:
            return Num(r.Quantity, "#,##0");
        case 18:
            return Num(r.BuyFeePct, "#,##0.####%");
        case 19:
            return Num(r.BuyFeeWon, "#,##0원");
        case 20:
            return Num(r.SellFeePct, "#,##0.####%");
        case 21:
            return Num(r.SellFeeWon, "#,##0.#원");
        case 22:
            return Num(r.TaxPct, "#,##0.####%");
        default:
            return {};
    }
}

TFrmHistory::TFrmHistory(QWidget* owner, CalcHistory& history, BrokerChooser* host)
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
      host_(host) {
    setObjectName("FrmHistory");
    setWindowTitle(Caption());
    setModal(true);
    // Enter and Tab belong to the grid here; Escape is the dialog's own (closes at once).
    SetTakesKeys(false);
    SetDoubleClickMaximizes(true);
    setFont(ProgramFont(12));

    auto makeButton = [this](const QString& text, const char* name, const char* picture) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (picture) b->setIcon(QIcon(ResourcePixmap(picture)));
        return b;
    };
    BtnAdd = makeButton(QStringLiteral("행추가(&A)"), "BtnAdd", "IMAGE_ADD");
    BtnDel = makeButton(QStringLiteral("삭제(&D)"), "BtnDel", "IMAGE_DELETE");
    BtnFee = makeButton(QStringLiteral("증권회사 수수료(&F)"), "BtnFee", "IMAGE_SITE");
    BtnSave = makeButton(QStringLiteral("엑셀저장"), "BtnSave", "IMAGE_EXCEL");
    BtnOk = makeButton(QStringLiteral("확인"), "BtnOk", "IMAGE_OK");
    CbSite = new QComboBox(this);
    CbSite->setObjectName("CbSite");
    CbSite->setMinimumWidth(160);

    HygData = new HistoryGrid(this, this);
    Header = new HistoryHeader(this, HygData);
    HygData->setHorizontalHeader(Header);
    model_ = new HistoryModel(this, rows_);
    HygData->setModel(model_);
    HygData->setItemDelegate(new HistoryDelegate(this, HygData));
    for (int c = 0; c < ColCount; ++c) HygData->setColumnWidth(c, kColumnWidths[c]);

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
    connect(CbSite, &QComboBox::activated, this, &TFrmHistory::CbSiteChange);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmHistory::BtnSaveClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmHistory::BtnOkClick);
    connect(CheckAll, &QCheckBox::clicked, this, &TFrmHistory::CheckAllClick);

    FormCreate();

    int total = 0;
    for (int c = 0; c < ColCount; ++c) total += HygData->columnWidth(c);
    QScreen* screen = owner && owner->screen() ? owner->screen() : QApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::min(total + 40, area.width() - 40), std::min(600, area.height() - 40));
    move(area.center() - rect().center());
}

void TFrmHistory::FitColumns() {
    // The widest text of a number column is that of its largest value, so one record
    // per column is measured instead of every cell.
    QFontMetrics cells(HygData->font());
    QFont bold = Header->font();
    bold.setBold(true);
    QFontMetrics captions(bold);
    for (int c = 1; c < ColCount; ++c) {
        if (IsActionColumn(c)) continue;
        int width = std::max(kColumnWidths[c], captions.horizontalAdvance(ColumnCaption(c)) + 14);
        const TCalcRecord* widest = nullptr;
        for (const TCalcRecord& r : rows_) {
            if (!widest) {
                widest = &r;
            } else if (c == ColName || c == ColCode) {
                const std::string& a = c == ColName ? r.Name : r.Code;
                const std::string& b = c == ColName ? widest->Name : widest->Code;
                if (a.size() > b.size()) widest = &r;
            } else if (ColumnValue(r, c) > ColumnValue(*widest, c)) {
                widest = &r;
            }
        }
        if (widest) width = std::max(width, cells.horizontalAdvance(CellText(*widest, c)) + 12);
        if (c == ColName) width = std::min(width, 240);
        HygData->setColumnWidth(c, width);
    }
}

void TFrmHistory::FormCreate() {
    if (host_) {
        CbSite->addItems(host_->BrokerNames());
        CbSite->setCurrentIndex(host_->BrokerIndex());
    }
    CbSite->setEnabled(host_ != nullptr);
    BtnFee->setEnabled(host_ != nullptr);
    sortDirection_.fill(1);
    rows_ = history_;
    SortByTime(rows_);
    Redisplay();
    FitColumns();
    HygData->setCurrentIndex(model_->index(0, ColName));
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

void TFrmHistory::Redisplay() {
    model_->Reset();
    CheckAll->setChecked(false);
    BtnDel->setEnabled(!rows_.empty());
    BtnSave->setEnabled(!rows_.empty());
}

void TFrmHistory::RedisplayRow(int row) {
    model_->RowChanged(row);
    if (!HasRecord(row)) return;
    // A new result may be wider than its column.
    QFontMetrics cells(HygData->font());
    for (int c = 1; c < ColCount; ++c) {
        int width = cells.horizontalAdvance(CellText(rows_[static_cast<std::size_t>(row)], c)) + 12;
        if (!IsActionColumn(c) && width > HygData->columnWidth(c) && (c != ColName || width <= 240))
            HygData->setColumnWidth(c, width);
    }
}

void TFrmHistory::ClearMarks() {
    CheckAll->setChecked(false);
    model_->ClearMarks();
}

TCalcRecord TFrmHistory::NewRecord() const {
    TCalcRecord r;
    r.BuyFeePct = 0.015;
    r.SellFeePct = 0.015;
    r.TaxPct = 0.3;
    r.Quantity = 1;
    r.CalcTime = AppClock().Now();
    return r;
}

void TFrmHistory::Warn(const QString& text, const QString& caption) {
    QMessageBox::warning(this, caption, text);
}

int TFrmHistory::AskYesNoCancel(const QString& text) {
    QMessageBox box(QMessageBox::Information, Caption(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // A stock name comes from the directory or the user: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

bool TFrmHistory::RowCheck(int col, int row, QString* message) const {
    if (!HasRecord(row)) return false;
    const TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
    const QString text = QStringLiteral("희망가 또는 수익률값 또는 단가와 갯수를 입력하세요.");
    bool ok;
    switch (col) {
        case ColSearch:
            return true;
        case ColCalcYield:
            ok = r.HopePrice > 0 && r.BuyPrice > 0 && r.Quantity > 0;
            break;
        case ColCalcHope:
            ok = r.YieldRate > 0 && r.BuyPrice > 0 && r.Quantity > 0;
            break;
        default:
            return false;
    }
    if (!ok && message) *message = text;
    return ok;
}

bool TFrmHistory::HygDataSelectCell(int col, int row) {
    if (!HasRecord(row) || !IsActionColumn(col)) return true;
    QString message;
    if (!RowCheck(col, row, &message)) {
        if (message.isEmpty()) return false;
        Warn(message, Caption());
        const TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
        bool hopeText = !CellText(r, ColHope).isEmpty();
        bool yieldText = !CellText(r, ColYield).isEmpty();
        bool buyEmpty = CellText(r, ColBuyPrice).isEmpty();
        int target = (hopeText || yieldText) && buyEmpty ? ColBuyPrice
                     : !hopeText                         ? ColHope
                                                         : ColYield;
        HygData->setCurrentIndex(model_->index(row, target));
        HygData->setFocus();
        return false;
    }

    TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
    if (col == ColSearch) {
        std::string name, code;
        if (ChooseStock(r.Name, this, name, code)) {
            r.Name = CleanField(QString::fromStdString(ToUtf8(name)), 80);
            r.Code = CleanField(QString::fromStdString(ToUtf8(code)), 10);
        }
    } else {
        // A calculation without a value (a division by zero) computes nothing.
        std::string problem = col == ColCalcYield ? YieldProblem(r) : HopePriceProblem(r);
        if (!problem.empty()) {
            Warn(QString::fromStdString(ToUtf8(problem)), QStringLiteral("Tolvan"));
            return false;
        }
        if (col == ColCalcYield)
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
    if (text.trimmed().isEmpty() || !IsEditableColumn(col)) return;
    // Leaving a cell as it was changes nothing (a yield shown rounded stays exact).
    if (HasRecord(row) && text == CellText(rows_[static_cast<std::size_t>(row)], col)) return;
    bool created = false;
    if (rows_.empty() && row == 0) {
        rows_.push_back(NewRecord());
        created = true;
    }
    if (!HasRecord(row)) return;
    SetStatus({});

    TCalcRecord& r = rows_[static_cast<std::size_t>(row)];
    std::string value = ToCp949(text);
    switch (col) {
        case 1:
            r.Name = CleanField(text, 80);
            break;
        case 2:
            r.Code = CleanField(text, 10);
            break;
        case 4:
        case 16:
        case 19:
        case 21: {
            int32_t& field = col == 4    ? r.HopePrice
                             : col == 16 ? r.BuyPrice
                             : col == 19 ? r.BuyFeeWon
                                         : r.SellFeeWon;
            field = ParseWon(value);
            break;
        }
        case 17:
            r.Quantity = ParseInt32(CleanMoneyText(value)).value_or(1);
            break;
        case 6:
        case 18:
        case 20:
        case 22: {
            std::optional<double> v = ParseDecimal(CleanMoneyText(value));
            if (!v) {
                SetStatus(QStringLiteral("'%1'은(는) 숫자가 아니어서 %2 값을 그대로 두었습니다.")
                              .arg(text.trimmed(), ColumnCaption(col)));
                break;
            }
            double& field = col == 6    ? r.YieldRate
                            : col == 18 ? r.BuyFeePct
                            : col == 20 ? r.SellFeePct
                                        : r.TaxPct;
            field = *v;
            break;
        }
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

void TFrmHistory::HygDataFixedCellClick(int col, int row) {
    if (row >= 0) {
        if (col == ColMark && HasRecord(row)) model_->SetMarked(row, !model_->Marked(row));
        return;
    }
    if (col < 0 || col >= ColCount || !(kSortableColumns & (1u << col))) return;
    int dir = sortDirection_[static_cast<std::size_t>(col)];
    if (col == ColName) {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [dir](const TCalcRecord& a, const TCalcRecord& b) {
                             return CompareTextNoCase(a.Name, b.Name) * dir < 0;
                         });
    } else {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [col, dir](const TCalcRecord& a, const TCalcRecord& b) {
                             return ColumnValue(a, col) * dir < ColumnValue(b, col) * dir;
                         });
    }
    sortDirection_[static_cast<std::size_t>(col)] = -dir;
    Redisplay();
}

void TFrmHistory::HygDataMouseMove(const QPoint& viewportPos) {
    QModelIndex i = HygData->indexAt(viewportPos);
    bool hand = i.isValid() && IsActionColumn(i.column()) && RowCheck(i.column(), i.row(), nullptr);
    HygData->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFrmHistory::HygDataDrawCell(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index,
                                  const std::function<void()>& paintText) {
    int col = index.column(), row = index.row();
    if (col != ColMark && !IsActionColumn(col)) return paintText();
    static const QPixmap check = ResourcePixmap("IMAGE_CHECK");
    static const QPixmap checked = ResourcePixmap("IMAGE_CHECKCLICK");
    static const QPixmap search = ResourcePixmap("IMAGE_SEARCH");
    static const QPixmap calculator = ResourcePixmap("IMAGE_CALCULATOR");
    const QRect& rc = option.rect;
    p->fillRect(rc, option.palette.base());
    if (!HasRecord(row)) return;
    if (col == ColMark) {
        const QPixmap& pic = model_->Marked(row) ? checked : check;
        p->drawPixmap(rc.left() + 9, rc.top() + rc.height() / 2 - 5, pic);
        return;
    }
    const QPixmap& pic = col == ColSearch ? search : calculator;
    p->drawPixmap(rc.left() + (rc.width() - pic.width()) / 2,
                  rc.top() + (rc.height() - pic.height()) / 2, pic);
}

void TFrmHistory::ActionTabExecute() {
    QModelIndex cur = HygData->currentIndex();
    if (!cur.isValid()) return;
    int col = cur.column(), next;
    if (col == ColHope || col == ColYield)
        next = ColBuyPrice;
    else if (col == ColBuyPrice)
        next = ColQuantity;
    else if (col < ColTax)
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

void TFrmHistory::BtnAddClick() {
    std::string name, code;
    if (!ChooseStock("", this, name, code)) return;
    TCalcRecord r = NewRecord();
    r.Name = CleanField(QString::fromStdString(ToUtf8(name)), 80);
    r.Code = CleanField(QString::fromStdString(ToUtf8(code)), 10);
    rows_.push_back(r);
    model_->RowAppended();
    QModelIndex cell = model_->index(static_cast<int>(rows_.size()) - 1, ColHope);
    HygData->scrollTo(cell);
    HygData->setCurrentIndex(cell);
    HygData->setFocus();
    HygData->edit(cell);  // after the focus, which would otherwise leave the editor
    BtnDel->setEnabled(true);
    BtnSave->setEnabled(true);
}

void TFrmHistory::BtnDelClick() {
    std::vector<int> marked;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (model_->Marked(r)) marked.push_back(r);
    if (marked.empty()) return ClearMarks();

    QString question = marked.size() == 1
                           ? QStringLiteral("'%1' 종목을 삭제하시겠습니까?")
                                 .arg(QString::fromStdString(
                                     ToUtf8(rows_[static_cast<std::size_t>(marked[0])].Name)))
                           : QStringLiteral("'%1개' 기록을 삭제하시겠습니까?").arg(marked.size());
    if (AskYesNoCancel(question) != QMessageBox::Yes) return ClearMarks();

    CalcHistory kept;
    kept.reserve(rows_.size() - marked.size());
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (!model_->Marked(r)) kept.push_back(rows_[static_cast<std::size_t>(r)]);
    rows_ = std::move(kept);
    Redisplay();
}

void TFrmHistory::CbSiteChange() {
    if (host_ && CbSite->currentIndex() >= 0) host_->OpenFeePage(CbSite->currentIndex());
}

bool TFrmHistory::Changed() const {
    if (rows_.size() != history_.size()) return true;
    CalcHistory a = rows_, b = history_;
    SortByTime(a);
    SortByTime(b);
    return a != b;
}

void TFrmHistory::BtnOkClick() {
    if (!SaveCalcHistory(history_, rows_)) {
        // Closing now would lose the edits without a word.
        Warn(QStringLiteral("계산기록을 저장하지 못했습니다."), Caption());
        return;
    }
    saved_ = true;
    accept();
}

void TFrmHistory::BtnCloseClick() {
    if (Changed() &&
        AskYesNoCancel(QStringLiteral("바뀐 내용을 저장하시겠습니까?")) == QMessageBox::Yes)
        return BtnOkClick();
    reject();
}

void TFrmHistory::BtnSaveClick() {
    BtnSave->setEnabled(false);
    double now = AppClock().Now();
    std::string path = HistoryWorkbookPath(GetDocumentsFolder(), now);
    if (!WriteHistoryWorkbook(path, rows_, now)) {
        BtnSave->setEnabled(true);
        Warn(QStringLiteral("Excel과 연결되지 않습니다."), Caption());
        return;
    }
    QString file = QString::fromStdString(path);
    ShowNotice(this, QStringLiteral("'%1' 파일로 저장되었습니다.").arg(file));
    BtnSave->setEnabled(true);
    QTimer::singleShot(100, [file] { FileOpener()(file); });
}

void TFrmHistory::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();  // at once, without the save question
        return;
    }
    BorderlessWindow::keyPressEvent(e);
}

bool ShowHistoryWindow(QWidget* owner, CalcHistory& history, BrokerChooser* host) {
    TFrmHistory window(owner, history, host);
    window.exec();
    return window.Saved();
}

}  // namespace tolvan
